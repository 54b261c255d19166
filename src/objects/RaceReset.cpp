/*
 * Passes only an arrival of the player on to the race rules; playerVisit also arms the marker, and
 * a rearm under him is ignored here.
 */
#include "objects/RaceReset.h"

#include "core/world/TouchInfo.h"
#include "gameplay/DefaultGameplay.h"

RaceReset::RaceReset()
{
    type = "racereset";
}

RaceReset::RaceReset(const std::string& typeName) : RaceReset()
{
    type = typeName;
}

RaceReset::~RaceReset() = default;

Body* RaceReset::newInstance() const
{
    return new RaceReset();
}

void RaceReset::onTouch(TouchInfo* info)
{
    if (playerVisit(info) != Visit::Arrives)
        return;
    if (DefaultGameplay* rules = raceRules())
        rules->resetRace();
}
