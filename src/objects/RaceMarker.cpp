/*
 * Common base of the race markers, joining the arming, the stay tracking and the checkers
 * pictures. Derived markers choose between playerVisit, which tests the toucher and arms in one
 * go, and readyFor, which only tests and leaves the arming to its caller. The think turns the
 * picture red while armed and puts the plain one back on disarming.
 */
#include "objects/RaceMarker.h"

#include "core/world/TouchInfo.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"

const char* const kCheckersImage = "data/images/checkers.png";
const char* const kCheckersRedImage = "data/images/checkersred.png";

RaceMarker::RaceMarker()
{
    thinks = true;
    thinkInterval = 200.0f;
    textured = false;
    clampTexture = false;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

RaceMarker::~RaceMarker() = default;

void RaceMarker::init()
{
    GameBody::init();
    reportTargetsNeverFired(this);
}

bool RaceMarker::showArmedAndDisarm()
{
    if (!triggered)
        return false;
    setTexture(kCheckersRedImage);
    if (!disarmIfDue())
        return false;
    setTexture(kCheckersImage);
    return true;
}

void RaceMarker::think(float)
{
    showArmedAndDisarm();
}

bool RaceMarker::readyFor(TouchInfo* info) const
{
    return !triggered && info && isPlayerBody(info->other);
}

RaceMarker::Visit RaceMarker::playerVisit(TouchInfo* info)
{
    if (!info || !isPlayerBody(info->other))
        return Visit::None;
    // Asked before the armed test, so that touches made while armed reach it too; otherwise a
    // player who stood here all along could pass for a new arrival.
    const bool stays = playerStays();
    if (triggered)
        return Visit::None;
    arm();
    return stays ? Visit::Rearms : Visit::Arrives;
}

void RaceMarker::setParams(const std::map<std::string, std::string>& params)
{
    GameBody::setParams(params);
    readArmingParams(params);
}

void RaceMarker::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    readArmingState(custom);
    readStayState(custom);
}

void RaceMarker::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    writeArmingState(custom);
    writeStayState(custom);
}

DefaultGameplay* raceRules()
{
    return defaultGameplay();
}
