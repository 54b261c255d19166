/*
 * Launches bodies that touch it while its switch is on, and lets a trigger reverse that switch for
 * a time. trigger flips ison, sets triggered and stores a deadline; think watches the deadline and
 * flips ison back, after which the pad answers triggers again. onTouch decides by ison alone, so a
 * pad that starts on is turned off by its trigger and comes on again later.
 */
#include "objects/TriggeredJumpPad.h"

#include <tinyxml.h>

#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/JumpPad.h"
#include "objects/LevelObjectValues.h"

namespace {
const float kPadThinkInterval = 200.0f;
}

TriggeredJumpPad::TriggeredJumpPad()
    : additive(false),
      starton(false),
      ison(false),
      triggered(false),
      triggeronce(false),
      untriggertimer(0.0f),
      untriggertime(0.0f)
{
    type = "triggeredjumppad";
    hitFlags.set(kHitFlagShotsPass);
    thinks = true;
    thinkInterval = kPadThinkInterval;
    showdamage = false;
}

TriggeredJumpPad::TriggeredJumpPad(const std::string& typeName) : TriggeredJumpPad()
{
    type = typeName;
}

TriggeredJumpPad::~TriggeredJumpPad() = default;

Body* TriggeredJumpPad::newInstance() const
{
    return new TriggeredJumpPad();
}

void TriggeredJumpPad::onTouch(TouchInfo* info)
{
    if (ison)
        launchToucher(this, info, speed, additive);
}

void TriggeredJumpPad::think(float dt)
{
    GameBody::think(dt);
    // The comparison is strict and made only at a think: triggered at 1000 with a timer of 500,
    // the pad has its deadline at 1500 and flips back at the first think later than that. With
    // triggeronce the flag stays set, so trigger ignores later calls.
    if (triggered && untriggertime < gameTime() && !triggeronce) {
        triggered = false;
        ison = !ison;
    }
}

void TriggeredJumpPad::setParams(const std::map<std::string, std::string>& levelParams)
{
    GameBody::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (readLaunchParam(entry.first, entry.second, speed, additive))
            continue;
        if (compareNoCase(entry.first, "starton") == 0)
            starton = parseBool(entry.second.c_str());
        else if (compareNoCase(entry.first, "untriggertimer") == 0)
            untriggertimer = boundedLevelFloat(entry.second, kLevelTimeLimit);
        else if (compareNoCase(entry.first, "triggeronce") == 0)
            triggeronce = parseBool(entry.second.c_str());
    }
}

void TriggeredJumpPad::applyStartState()
{
    GameBody::applyStartState();
    ison = starton;
}

void TriggeredJumpPad::trigger(GameBody*)
{
    if (triggered)
        return;
    triggered = true;
    ison = !ison;
    untriggertime = gameTime() + untriggertimer;
}

void TriggeredJumpPad::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    if (!custom)
        return;
    ison = getSavedBool(custom, "ison");
    triggered = getSavedBool(custom, "triggered");
    // A point on the game clock, not a time left, so it fits only a clock that is restored with
    // it.
    untriggertime = getSavedFloat(custom, "untriggertime", kLevelTimeLimit);
}

void TriggeredJumpPad::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    if (!custom)
        return;
    setBoolAttribute(custom, "ison", ison);
    setBoolAttribute(custom, "triggered", triggered);
    setSavedFloat(custom, "untriggertime", untriggertime);
}
