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

    bool triggered = false;
    bool triggeronce = false;
    float untriggertimer = 0.0f;
    float untriggertime = 0.0f;
};

// Body kind of the player: only its touch arms most of the family.
constexpr int kPlayerBodyKind = 1;

// True for the player's body (body kind 1).
bool isPlayerBody(const Body* body);
