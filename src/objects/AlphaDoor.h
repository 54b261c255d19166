#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"

class TiXmlElement;

// A door that does not move: a trigger makes it vanish (invisible and not solid), or appear
// when it starts open, and it switches back `timeopen` ms later unless `triggeronce`.
// Visible and solid always equal !isopen.
class AlphaDoor : public GameBody {
public:
    AlphaDoor();
    // Only for the factory's prototype.
    explicit AlphaDoor(const std::string& typeName);

    // Overrides, in slot order.
    ~AlphaDoor() override;
    Body* newInstance() const override;
    // Switches back at the first think after reverttime.
    void think(float dt) override;
    // GameBody's names, then "timeopen", "startopen" and "triggeronce".
    void setParams(const std::map<std::string, std::string>& params) override;
    // Fresh level start: open or shut as the level says.
    void applyStartState() override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    // Switches a disarmed door; every trigger, armed or not, moves the switch back later.
    void trigger(GameBody* activator) override;
    bool answersTriggers() const override { return true; }

    float reverttime;
    float timeopen;
    bool startopen;
    bool isopen;
    // Switched by a trigger and not yet switched back.
    bool triggered;
    bool triggeronce;

private:
    void setOpen(bool open);
};
