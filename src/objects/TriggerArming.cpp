#include "objects/TriggerArming.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <tinyxml.h>

#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "core/world/Body.h"
#include "gameplay/GameplaySingleton.h"

namespace {

// Longer than any level runs (about eleven days); keeps now + timer a finite number.
const float kMaxArmedMilliseconds = 1.0e9f;

float boundedMilliseconds(double value)
{
    if (!std::isfinite(value) || value < 0.0)
        return 0.0f;
    if (value > kMaxArmedMilliseconds)
        return kMaxArmedMilliseconds;
    return static_cast<float>(value);
}

} // namespace

bool isPlayerBody(const Body* body)
{
    return body && body->bodyKind == kPlayerBodyKind;
}

void TriggerArming::readArmingParams(const std::map<std::string, std::string>& params)
{
    for (const auto& param : params) {
        if (compareNoCase(param.first, "untriggertimer") == 0)
            untriggertimer = boundedMilliseconds(std::atof(param.second.c_str()));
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
    triggered = parseBool(custom->Attribute("triggered"));
    const float saved = getFloatAttribute(custom, "untriggertime");
    // A save edited by hand must not leave the object armed for ever.
    untriggertime = std::isfinite(saved) ? saved : 0.0f;
}

void TriggerArming::writeArmingState(TiXmlElement* custom) const
{
    if (!custom)
        return;
    setBoolAttribute(custom, "triggered", triggered);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", untriggertime);
    setStringAttribute(custom, "untriggertime", buffer);
}
