/*
 * Turns the outcomes of playerVisit into calls on the race rules: an arrival starts the race, a
 * rearm under a waiting player restarts it quietly.
 */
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
    // Asked before the rules check, so the marker arms even without race rules.
    const Visit visit = playerVisit(info);
    DefaultGameplay* rules = raceRules();
    if (!rules)
        return;
    if (visit == Visit::Arrives)
        rules->startRace();
    else if (visit == Visit::Rearms)
        rules->restartRaceQuietly();
}
