/*
 * Ends the race when the player touches the line while it is disarmed. Whether to arm is decided
 * before finishRace(), because raceActive describes the race that this call ends.
 */
#include "objects/RaceEnd.h"

#include "core/world/TouchInfo.h"
#include "gameplay/DefaultGameplay.h"

RaceEnd::RaceEnd()
{
    type = "raceend";
}

RaceEnd::RaceEnd(const std::string& typeName) : RaceEnd()
{
    type = typeName;
}

RaceEnd::~RaceEnd() = default;

Body* RaceEnd::newInstance() const
{
    return new RaceEnd();
}

void RaceEnd::onTouch(TouchInfo* info)
{
    if (!readyFor(info))
        return;
    DefaultGameplay* rules = raceRules();
    if (!rules)
        return;
    // Outside a race the line stays disarmed.
    if (rules->raceActive)
        arm();
    rules->finishRace();
}
