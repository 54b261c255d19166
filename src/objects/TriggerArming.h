#pragma once
#include <map>
#include <string>

class TiXmlElement;
class Body;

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
    // within kStayGapMs before), false when he arrives. Kinds whose arrival announces or saves
    // something act once per stay, not again at every disarm while he stands there.
    bool playerStays();
    // "lasttouch", so a save made while he stands on the object does not count as an arrival
    // when it is loaded.
    void readStayState(const TiXmlElement* custom);
    void writeStayState(TiXmlElement* custom) const;

    bool triggered = false;
    bool triggeronce = false;
    float untriggertimer = 0.0f;
    float untriggertime = 0.0f;
    // Game time of the player's last touch; 0 for none yet.
    float lastPlayerTouch = 0.0f;
    // Touches closer together than this are one stay (a slow frame runs several world steps at
    // one game time, a long one jumps it by up to 250 ms).
    static constexpr float kStayGapMs = 500.0f;
};

// Body kind of the player: only its touch arms most of the family.
constexpr int kPlayerBodyKind = 1;

// True for the player's body (body kind 1).
bool isPlayerBody(const Body* body);
