#include "objects/RaceMarker.h"

#include "core/world/TouchInfo.h"
#include "gameplay/GameplaySingleton.h"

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

void RaceMarker::setParams(const std::map<std::string, std::string>& params)
{
    GameBody::setParams(params);
    readArmingParams(params);
}

void RaceMarker::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    readArmingState(custom);
}

void RaceMarker::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    writeArmingState(custom);
}

DefaultGameplay* raceRules()
{
    return defaultGameplay();
}
