#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"
#include "objects/TriggerArming.h"

class TiXmlElement;

// A button the player touches: it clicks, fires its targets and shows its pressed picture
// until it disarms. Being triggered does nothing.
class Switch : public GameBody, public TriggerArming {
public:
    Switch();
    // Only for the factory's prototype.
    explicit Switch(const std::string& typeName);
    ~Switch() override;

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // Tells the level's author of targets that a trigger does nothing to.
    void init() override;
    // Disarms once untriggertime has passed and shows the released picture again.
    void think(float dt) override;
    // GameBody's names, the arming names, "untriggeredimage" (shown at once) and "triggeredimage".
    void setParams(const std::map<std::string, std::string>& params) override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;

    std::string triggeredimage;
    std::string untriggeredimage;
};
