/*
 * A text relay: each trigger arms the body and puts its message on the HUD, without first testing
 * whether it is armed. Level parameters fill the arming settings and the message, and the periodic
 * think only lets the arming run out. The saved state written here covers the arming but not the
 * message.
 */
#include "objects/MessengerBody.h"

#include "objects/LevelObjectValues.h"
#include "objects/MessageBody.h"

MessengerBody::MessengerBody()
{
    type = "messengerbody";
    thinks = true;
    thinkInterval = 200.0f;
    textured = false;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

MessengerBody::MessengerBody(const std::string& typeName) : MessengerBody()
{
    type = typeName;
}

MessengerBody::~MessengerBody() = default;

Body* MessengerBody::newInstance() const
{
    return new MessengerBody();
}

void MessengerBody::init()
{
    GameBody::init();
    reportTargetsNeverFired(this);
}

void MessengerBody::think(float)
{
    disarmIfDue();
}

void MessengerBody::setParams(const std::map<std::string, std::string>& params)
{
    GameBody::setParams(params);
    readArmingParams(params);
    readMessageParam(params, message);
}

void MessengerBody::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    readArmingState(custom);
}

void MessengerBody::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    writeArmingState(custom);
}

void MessengerBody::trigger(GameBody*)
{
    arm();
    announceAtCentre(message);
}
