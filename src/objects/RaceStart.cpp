#include "objects/RaceStart.h"

#include "core/world/TouchInfo.h"
#include "gameplay/DefaultGameplay.h"

RaceStart::RaceStart()
{
    type = "racestart";
}

RaceStart::RaceStart(const std::string& typeName) : RaceStart()
{
    type = typeName;
}

RaceStart::~RaceStart() = default;

Body* RaceStart::newInstance() const
{
    return new RaceStart();
}

void RaceStart::onTouch(TouchInfo* info)
{
    if (!readyFor(info))
        return;
    arm();
    if (DefaultGameplay* rules = raceRules())
        rules->startRace();
}
