/*
 * Keeps a switch that a trigger flips and a deadline flips back. toggle() stores the deadline as
 * an absolute game time and locks out further triggers; revertIfDue() releases that lock, but only
 * when the owner polls it.
 */
#include "objects/EffectToggle.h"

#include <tinyxml.h>

#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"

void EffectToggle::readToggleParams(const std::map<std::string, std::string>& params)
{
    for (const auto& param : params) {
        if (compareNoCase(param.first, "on") == 0)
            on = parseBool(param.second.c_str());
        else if (compareNoCase(param.first, "reverttimer") == 0)
            reverttimer = boundedLevelFloat(param.second, kLevelTimeLimit);
    }
}

bool EffectToggle::toggle()
{
    if (wastriggered)
        return false;
    wastriggered = true;
    on = !on;
    // With reverttimer 3000 at game time 10000 the deadline is 13000.
    reverttime = gameTime() + reverttimer;
    return true;
}

bool EffectToggle::revertIfDue()
{
    // The comparison is strict, so at exactly 13000 the toggle still holds. A reverttimer of 0
    // leaves wastriggered set, which blocks later triggers.
    if (!wastriggered || !(reverttime < gameTime()) || !(reverttimer > 0.0f))
        return false;
    wastriggered = false;
    on = !on;
    return true;
}

void EffectToggle::readToggleState(const TiXmlElement* custom)
{
    if (!custom)
        return;
    on = getSavedBool(custom, "on");
    wastriggered = getSavedBool(custom, "wastriggered");
    reverttime = getSavedFloat(custom, "reverttime", kLevelTimeLimit);
}

void EffectToggle::writeToggleState(TiXmlElement* custom) const
{
    if (!custom)
        return;
    setBoolAttribute(custom, "on", on);
    setBoolAttribute(custom, "wastriggered", wastriggered);
    setSavedFloat(custom, "reverttime", reverttime);
}
