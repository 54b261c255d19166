/*
 * Turns a player's touch into one firing of the targets and shows by texture whether the switch is
 * armed. A touch arms it through TriggerArming and swaps the picture; a later think disarms it
 * once the deadline has passed and swaps the picture back. Both directions hang on the shared
 * triggered flag, which is saved with the body.
 */
#include "objects/Switch.h"

#include "core/util/StringUtil.h"
#include "core/world/TouchInfo.h"
#include "objects/LevelObjectValues.h"

namespace {

const int kSoundSwitch = 33;

} // namespace

Switch::Switch()
{
    type = "switch";
    thinks = true;
    thinkInterval = 200.0f;
    textured = true;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

Switch::Switch(const std::string& typeName) : Switch()
{
    type = typeName;
}

Switch::~Switch() = default;

Body* Switch::newInstance() const
{
    return new Switch();
}

void Switch::onTouch(TouchInfo* info)
{
    // Touches while armed are dropped, so standing on the switch does not fire it at each contact.
    // Touched at 10000 with a timer of 3000, it can fire again after the first think past 13000.
    if (triggered || !info || !isPlayerBody(info->other))
        return;
    arm();
    playLevelSound(kSoundSwitch, renderpos);
    triggerTargets();
    setTexture(triggeredimage);
}

void Switch::init()
{
    GameBody::init();
    reportTargetsThatIgnoreTriggers(this);
}

void Switch::think(float)
{
    // With "triggeronce" this stays false, so the pressed picture remains.
    if (disarmIfDue())
        setTexture(untriggeredimage);
}

void Switch::setParams(const std::map<std::string, std::string>& params)
{
    GameBody::setParams(params);
    readArmingParams(params);
    for (const auto& param : params) {
        if (compareNoCase(param.first, "untriggeredimage") == 0) {
            untriggeredimage = param.second;
            setTexture(untriggeredimage);
        } else if (compareNoCase(param.first, "triggeredimage") == 0) {
            triggeredimage = param.second;
        }
    }
}

void Switch::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    readArmingState(custom);
    // A switch saved while pressed (for good, with "triggeronce") still looks pressed.
    if (triggered)
        setTexture(triggeredimage);
}

void Switch::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    writeArmingState(custom);
}
