#pragma once
#include <map>
#include <string>

class TiXmlElement;
class Body;

// The game's count of world steps run; it never goes back, across level and save loads too.
long worldStep();

// Whether a body touching an object is still on it: touches at most `gapSteps` world steps
// apart are one stay. Counted in world steps, not in game time: on a slow frame the world runs
// a quarter of a second of steps while the game clock leaps the whole frame, so a body standing
// still would seem to have stepped off and on again.
class StepStay {
public:
    explicit StepStay(long gapSteps) : gapSteps(gapSteps) {}
    // At each touch: true when the body touched within the gap before, false when it arrives.
    bool touch();
    // As if it had never been touched.
    void forget() { touched = false; }
    // The world steps from the last touch to now; -1 when there was none.
    long stepsSinceTouch() const;
    // Continues a stay that was this many steps old when it was saved.
    void resume(long stepsAgo);
    // "lasttouch" (the game time of the last touch) and "lasttouchsteps" (the world steps from
    // it to the save; written only after a touch). A "lasttouchsteps" that is no count from 0
    // to a million reads as no touch.
    void readState(const TiXmlElement* custom);
    void writeState(TiXmlElement* custom) const;

    // Game time of the last touch; 0 for none yet. Saves from before the step count hold only
    // this: the first touch after loading one goes by it (kLegacyGapMs) instead of by steps.
    float lastTouchTime = 0.0f;
    bool legacyTime = false;
    static constexpr float kLegacyGapMs = 500.0f;

private:
    long gapSteps;
    bool touched = false;
    long lastStep = 0;
};

// The arming rule shared by triggers, switches, messages, checkpoints, sky transitions and
// race markers: an object fires only while disarmed, arms itself when it fires, and disarms
// again "untriggertimer" ms later unless "triggeronce" is set. Kinds that are not Triggers
// mix this in next to GameBody, so every member keeps the same field and attribute names.
// Times are game times in milliseconds (gameTime()).
class TriggerArming {
public:
    // Reads "untriggertimer" and "triggeronce" (names without case); other names are left alone.
    void readArmingParams(const std::map<std::string, std::string>& params);
    // triggered, and untriggertime = now + untriggertimer.
    void arm();
    // At the first call strictly after untriggertime, and never with triggeronce: disarms and
    // says so.
    bool disarmIfDue();
    // "triggered" (true only for "true") and "untriggertime"; missing ones read false and 0.
    void readArmingState(const TiXmlElement* custom);
    void writeArmingState(TiXmlElement* custom) const;

    // Called at each touch of the player: true while he stays on the object (he touched it
    // at most kStaySteps world steps before), false when he arrives. Kinds whose arrival
    // announces or saves something act once per stay, not again at every disarm while he
    // stands there.
    bool playerStays();
    // "lasttouch" and "lasttouchsteps", so a save made while he stands on the object does not
    // count as an arrival when it is loaded.
    void readStayState(const TiXmlElement* custom);
    void writeStayState(TiXmlElement* custom) const;

    bool triggered = false;
    bool triggeronce = false;
    float untriggertimer = 0.0f;
    float untriggertime = 0.0f;
    // Half a second at the normal step.
    static constexpr long kStaySteps = 20;
    StepStay playerStay{kStaySteps};
};

// Body kind of the player: only its touch arms most of the family.
constexpr int kPlayerBodyKind = 1;

// True for the player's body (body kind 1).
bool isPlayerBody(const Body* body);
