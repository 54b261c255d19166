/*
 * Holds two separate pieces of timing that touchable objects share: an arming deadline in game
 * time and a record of the player's stay in world steps. arm sets the deadline and disarmIfDue has
 * to be polled to clear it, as nothing here runs by itself. StepStay compares each touch with the
 * one before and then replaces it, so it should be asked once per touch. Both write themselves to
 * a save, with the stay stored as an age, not as an absolute step.
 */
#include "objects/TriggerArming.h"

#include <algorithm>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "core/world/Body.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"

namespace {

// A stay saved as older than this is no stay; it also keeps the subtraction far from the ends
// of a long.
constexpr long kLongestSavedStay = 1000000;

} // namespace

long worldStep()
{
    const Game* game = gameplayGame();
    return game ? game->worldSteps : 0;
}

bool StepStay::touch()
{
    bool stays;
    if (legacyTime) {
        // A save from before the step count: the stay goes by the game time of its last touch.
        const float now = gameTime();
        // The time must not lie in the future either, which would give a negative gap and pass as
        // a stay.
        stays = lastTouchTime > 0.0f && now >= lastTouchTime && now - lastTouchTime <= kLegacyGapMs;
        // The rule by game time serves one touch; from here on the step recorded below is used.
        legacyTime = false;
    } else {
        const long since = stepsSinceTouch();
        // With a gap of 20 and the last touch at step 100, a touch at 120 continues the stay and
        // one at 121 is an arrival. The -1 for no earlier touch fails the first test.
        stays = since >= 0 && since <= gapSteps;
    }
    touched = true;
    lastStep = worldStep();
    lastTouchTime = gameTime();
    return stays;
}

long StepStay::stepsSinceTouch() const
{
    return touched ? worldStep() - lastStep : -1;
}

void StepStay::resume(long stepsAgo)
{
    touched = true;
    // Rebuilt against the current count: 12 steps ago at step 500 gives 488. The result may be
    // negative early on, which is why a separate flag tells whether there was a touch.
    lastStep = worldStep() - stepsAgo;
    legacyTime = false;
}

void StepStay::readState(const TiXmlElement* custom)
{
    if (!custom)
        return;
    lastTouchTime = getSavedFloat(custom, "lasttouch", kLevelTimeLimit);
    touched = false;
    legacyTime = false;
    // A missing count means either an older save or no touch yet; a touch time above 0 tells them
    // apart.
    if (custom->Attribute("lasttouchsteps") == nullptr) {
        legacyTime = lastTouchTime > 0.0f;
        return;
    }
    int stepsAgo = -1;
    if (custom->QueryIntAttribute("lasttouchsteps", &stepsAgo) == TIXML_SUCCESS && stepsAgo >= 0 &&
        stepsAgo <= kLongestSavedStay)
        resume(stepsAgo);
    else
        lastTouchTime = 0.0f;
}

void StepStay::writeState(TiXmlElement* custom) const
{
    if (!custom)
        return;
    setSavedFloat(custom, "lasttouch", lastTouchTime);
    const long since = stepsSinceTouch();
    // Longer stays are written as 1000001, which fits an int and which readState rejects, so they
    // load as no touch.
    if (since >= 0)
        custom->SetAttribute("lasttouchsteps", static_cast<int>(std::min(since, kLongestSavedStay + 1)));
}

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
    // The comparison is strict: armed at 5000 with a timer of 0, the object is still armed at 5000
    // and disarms at the first call after it.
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
    // The timer's length and "triggeronce" are not written here; readArmingParams supplies them.
    setBoolAttribute(custom, "triggered", triggered);
    setSavedFloat(custom, "untriggertime", untriggertime);
}

bool TriggerArming::playerStays()
{
    return playerStay.touch();
}

void TriggerArming::readStayState(const TiXmlElement* custom)
{
    playerStay.readState(custom);
}

void TriggerArming::writeStayState(TiXmlElement* custom) const
{
    playerStay.writeState(custom);
}
