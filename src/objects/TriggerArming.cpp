#include "objects/TriggerArming.h"

#include <tinyxml.h>

#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "core/world/Body.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"

bool isPlayerBody(const Body* body)
{
    return body && body->bodyKind == kPlayerBodyKind;
}

void TriggerArming::readArmingParams(const std::map<std::string, std::string>& params)
{
    for (const auto& param : params) {
        if (compareNoCase(param.first, "untriggertimer") == 0)
            untriggertimer = boundedLevelFloat(param.second, kLevelTimeLimit);
        else if (compareNoCase(param.first, "triggeronce") == 0)
            triggeronce = parseBool(param.second.c_str());
    }
}

void TriggerArming::arm()
{
    triggered = true;
    untriggertime = gameTime() + untriggertimer;
}

bool TriggerArming::disarmIfDue()
{
    if (!triggered || triggeronce || !(untriggertime < gameTime()))
        return false;
    triggered = false;
    return true;
}

void TriggerArming::readArmingState(const TiXmlElement* custom)
{
    if (!custom)
        return;
    triggered = getSavedBool(custom, "triggered");
    // A save edited by hand must not leave the object armed for ever.
    untriggertime = getSavedFloat(custom, "untriggertime", kLevelTimeLimit);
}

void TriggerArming::writeArmingState(TiXmlElement* custom) const
{
    if (!custom)
        return;
    setBoolAttribute(custom, "triggered", triggered);
    setSavedFloat(custom, "untriggertime", untriggertime);
}

bool TriggerArming::playerStays()
{
    const float now = gameTime();
    const bool stays = lastPlayerTouch > 0.0f && now >= lastPlayerTouch && now - lastPlayerTouch <= kStayGapMs;
    lastPlayerTouch = now;
    return stays;
}

void TriggerArming::readStayState(const TiXmlElement* custom)
{
    if (custom)
        lastPlayerTouch = getSavedFloat(custom, "lasttouch", kLevelTimeLimit);
}

void TriggerArming::writeStayState(TiXmlElement* custom) const
{
    if (custom)
        setSavedFloat(custom, "lasttouch", lastPlayerTouch);
}
