/*
 * Fires the targets when the player touches the volume while it is disarmed. Each player touch
 * first updates the stay record, then the arming state decides whether to fire; think disarms
 * later. Both states are saved, so a loaded game goes on with the same stay and deadline.
 */
#include "objects/Trigger.h"

#include "core/world/TouchInfo.h"
#include "objects/LevelObjectValues.h"

Trigger::Trigger()
{
    type = "trigger";
    thinks = true;
    thinkInterval = 200.0f;
    textured = false;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

Trigger::Trigger(const std::string& typeName) : Trigger()
{
    type = typeName;
}

Trigger::~Trigger() = default;

Body* Trigger::newInstance() const
{
    return new Trigger();
}

void Trigger::onTouch(TouchInfo* info)
{
    if (!info || !isPlayerBody(info->other))
        return;
    // Must come before the armed test: it also records the touch. Otherwise touches while armed
    // would go uncounted, and a player who never left would seem to arrive anew at the next
    // firing.
    const bool stayed = playerStays();
    if (triggered)
        return;
    // Armed before firing, so a chain that leads back here finds it armed.
    arm();
    repeatFiring = stayed;
    triggerTargets();
}

void Trigger::init()
{
    GameBody::init();
    if (firesTargets())
        reportTargetsThatIgnoreTriggers(this);
    else
        reportTargetsNeverFired(this);
}

void Trigger::think(float)
{
    disarmIfDue();
}

void Trigger::setParams(const std::map<std::string, std::string>& params)
{
    GameBody::setParams(params);
    readArmingParams(params);
}

void Trigger::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    readArmingState(custom);
    readStayState(custom);
}

void Trigger::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    writeArmingState(custom);
    writeStayState(custom);
}
