#pragma once
#include <map>
#include <string>

#include "core/util/Vector.h"
#include "gameplay/GameBody.h"

class TiXmlElement;
class TouchInfo;

// A jump pad that launches only while on. A trigger switches it (on to off or off to on) and
// it switches back `untriggertimer` ms later, unless `triggeronce`.
class TriggeredJumpPad : public GameBody {
public:
    TriggeredJumpPad();
    // Only for the factory's prototype.
    explicit TriggeredJumpPad(const std::string& typeName);

    // Overrides, in slot order.
    ~TriggeredJumpPad() override;
    Body* newInstance() const override;
    // Launches like a JumpPad while on; an inert volume while off.
    void onTouch(TouchInfo* info) override;
    // Switches back at the first think after untriggertime.
    void think(float dt) override;
    // GameBody's names, then "speed", "additive", "starton", "untriggertimer", "triggeronce".
    void setParams(const std::map<std::string, std::string>& params) override;
    // Fresh level start: on as the level says.
    void applyStartState() override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    // Switches a disarmed pad; ignored while armed.
    void trigger(GameBody* activator) override;
    bool answersTriggers() const override { return true; }

    Vector speed;
    bool additive;
    bool starton;
    bool ison;
    bool triggered;
    bool triggeronce;
    float untriggertimer;
    float untriggertime;
};
