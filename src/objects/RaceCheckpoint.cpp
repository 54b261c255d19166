/*
 * Reports a crossing to the race rules when playerVisit calls it an arrival; a player who stays on
 * the marker while it arms again is not reported twice. The arming happens inside playerVisit,
 * whether or not there are rules to tell.
 */
#include "objects/RaceCheckpoint.h"

#include "core/world/TouchInfo.h"
#include "gameplay/DefaultGameplay.h"

RaceCheckpoint::RaceCheckpoint()
{
    type = "racecheckpoint";
}

RaceCheckpoint::RaceCheckpoint(const std::string& typeName) : RaceCheckpoint()
{
    type = typeName;
}

RaceCheckpoint::~RaceCheckpoint() = default;

Body* RaceCheckpoint::newInstance() const
{
    return new RaceCheckpoint();
}

void RaceCheckpoint::onTouch(TouchInfo* info)
{
    if (playerVisit(info) != Visit::Arrives)
        return;
    if (DefaultGameplay* rules = raceRules())
        rules->passRaceCheckpoint();
}

void RaceCheckpoint::think(float)
{
    disarmIfDue();
}
