#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"
#include "objects/TriggerArming.h"

class TiXmlElement;

// An invisible volume that shows its message in the middle of the screen when the player
// enters it and fires its targets. Triggering it from elsewhere arms it silently, so it stays
// quiet until it disarms.
class MessageBody : public GameBody, public TriggerArming {
public:
    MessageBody();
    // Only for the factory's prototype.
    explicit MessageBody(const std::string& typeName);
    ~MessageBody() override;

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // Tells the level's author of targets that a trigger does nothing to.
    void init() override;
    void think(float dt) override;
    // GameBody's names, the arming names and "message".
    void setParams(const std::map<std::string, std::string>& params) override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    void trigger(GameBody* activator) override;
    bool answersTriggers() const override { return true; }

    std::string message;
};

// Anchor of announcements in the middle of the screen.
constexpr int kAnnounceCentre = 8;

// "message" (name without case) into `message`; other names are left alone.
void readMessageParam(const std::map<std::string, std::string>& params, std::string& message);
// The HUD shows the text in the middle of the screen.
void announceAtCentre(const std::string& text);
