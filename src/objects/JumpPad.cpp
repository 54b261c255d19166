/*
 * Throws whatever touches the pad, by replacing its velocity or adding to it. The launching and
 * the parameter reading are free functions, so other pads can share them without deriving from
 * JumpPad.
 */
#include "objects/JumpPad.h"

#include "core/util/StringUtil.h"
#include "core/world/TouchInfo.h"
#include "objects/LevelObjectValues.h"

namespace {
const int kSoundJumpPad = 28;
}

void launchToucher(Body* pad, TouchInfo* info, const Vector& speed, bool additive)
{
    if (!pad || !info || !info->other)
        return;
    Body* toucher = info->other;
    if (additive) {
        // Touched at every step while the body stays on it.
        addBoundedSpeed(toucher->vel, speed);
    } else {
        // Earlier motion is lost entirely: a body moving at (5, 0, 0) on a pad with speed (0, 9,
        // 0) leaves at (0, 9, 0).
        toucher->vel = speed;
    }
    playLevelSound(kSoundJumpPad, pad->renderpos);
}

// Returns true when the name belongs to the launch settings, so a caller can go on to try its own
// names otherwise.
bool readLaunchParam(const std::string& name, const std::string& value, Vector& speed, bool& additive)
{
    if (compareNoCase(name, "speed") == 0)
        readBoundedVector(value, speed, kLevelSpeedLimit);
    else if (compareNoCase(name, "additive") == 0)
        additive = parseBool(value.c_str());
    else
        return false;
    return true;
}

JumpPad::JumpPad() : additive(false)
{
    type = "jumppad";
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

JumpPad::JumpPad(const std::string& typeName) : JumpPad()
{
    type = typeName;
}

JumpPad::~JumpPad() = default;

Body* JumpPad::newInstance() const
{
    return new JumpPad();
}

void JumpPad::onTouch(TouchInfo* info)
{
    launchToucher(this, info, speed, additive);
}

void JumpPad::setParams(const std::map<std::string, std::string>& levelParams)
{
    GameBody::setParams(levelParams);
    for (const auto& entry : levelParams)
        readLaunchParam(entry.first, entry.second, speed, additive);
}

void JumpPad::init()
{
    GameBody::init();
    burstEffectAt("jumppad", pos);
    bodyKind = kLauncherBodyKind;
}
