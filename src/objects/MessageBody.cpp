/*
 * Shows a message at the centre of the screen when the player touches the body, and fires its
 * targets. A touch arms the body, further touches are ignored while it is triggered, and think
 * later disarms it. The arming state is saved and restored along with the base state.
 */
#include "objects/MessageBody.h"

#include "core/util/StringUtil.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"

void readMessageParam(const std::map<std::string, std::string>& params, std::string& message)
{
    // The map's keys are case-sensitive but this match is not. If both "Message" and "message" are
    // given, the latter sorts later and wins.
    for (const auto& param : params) {
        if (compareNoCase(param.first, "message") == 0)
            message = param.second;
    }
}

void announceAtCentre(const std::string& text)
{
    // Without a HUD the text is dropped, but a touch still fires the targets.
    if (GameHUD* hud = gameplayHud())
        hud->announce(kAnnounceCentre, text);
}

MessageBody::MessageBody()
{
    type = "messagebody";
    thinks = true;
    thinkInterval = 200.0f;
    textured = false;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

MessageBody::MessageBody(const std::string& typeName) : MessageBody()
{
    type = typeName;
}

MessageBody::~MessageBody() = default;

Body* MessageBody::newInstance() const
{
    return new MessageBody();
}

void MessageBody::onTouch(TouchInfo* info)
{
    if (triggered || !info || !isPlayerBody(info->other))
        return;
    arm();
    announceAtCentre(message);
    triggerTargets();
}

void MessageBody::init()
{
    GameBody::init();
    reportTargetsThatIgnoreTriggers(this);
}

void MessageBody::think(float)
{
    // Disarming is only checked when the body thinks, so it can come up to one think interval
    // after it is due.
    disarmIfDue();
}

void MessageBody::setParams(const std::map<std::string, std::string>& params)
{
    GameBody::setParams(params);
    readArmingParams(params);
    readMessageParam(params, message);
}

void MessageBody::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    readArmingState(custom);
}

void MessageBody::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    writeArmingState(custom);
}

// Being fired by another object arms the body as a touch does, but shows no message and fires no
// targets.
void MessageBody::trigger(GameBody*)
{
    arm();
}
