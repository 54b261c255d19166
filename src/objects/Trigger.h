#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"
#include "objects/TriggerArming.h"

class TiXmlElement;

// An invisible volume that fires its targets when the player enters it, then waits
// "untriggertimer" ms (for good with "triggeronce") before it can fire again. Being
// triggered itself does nothing. The base of the battery slot, checkpoint and sky transition.
class Trigger : public GameBody, public TriggerArming {
public:
    Trigger();
    // Only for the factory's prototype.
    explicit Trigger(const std::string& typeName);
    ~Trigger() override;

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // Tells the level's author of targets that a trigger does nothing to.
    void init() override;
    // Disarms once untriggertime has passed.
    void think(float dt) override;
    // GameBody's names, then "untriggertimer" and "triggeronce".
    void setParams(const std::map<std::string, std::string>& params) override;
    // GameBody's attributes, then "triggered", "untriggertime", "lasttouch" and "lasttouchsteps".
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;

    // Whether the last firing came while the player stood on from the firing before it (a
    // disarm with him still there) rather than on his arrival: targets that act once per
    // visit, as a checkpoint's save, skip such firings.
    bool firedDuringStay() const { return repeatFiring; }

protected:
    bool repeatFiring = false;

    // Whether a touch fires the targets; kinds that only use the arming rule do something else.
    virtual bool firesTargets() const { return true; }
};
