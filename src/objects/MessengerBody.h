#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"
#include "objects/TriggerArming.h"

class TiXmlElement;

// Shows its message in the middle of the screen every time something triggers it; the player
// walking through it does nothing.
class MessengerBody : public GameBody, public TriggerArming {
public:
    MessengerBody();
    // Only for the factory's prototype.
    explicit MessengerBody(const std::string& typeName);
    ~MessengerBody() override;

    Body* newInstance() const override;

    // Tells the level's author of "targets" given to it: it never fires them.

    void init() override;
    void think(float dt) override;
    // GameBody's names, the arming names and "message".
    void setParams(const std::map<std::string, std::string>& params) override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    // Arms and shows the message, armed or not.
    void trigger(GameBody* activator) override;
    bool answersTriggers() const override { return true; }

    std::string message;
};
