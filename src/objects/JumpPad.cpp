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
        toucher->vel += speed;
    } else {
        toucher->vel = speed;
    }
    playLevelSound(kSoundJumpPad, pad->renderpos);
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
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "speed") == 0)
            readBoundedVector(entry.second, speed, kLevelSpeedLimit);
        else if (compareNoCase(entry.first, "additive") == 0)
            additive = parseBool(entry.second.c_str());
    }
}

void JumpPad::init()
{
    GameBody::init();
    burstEffectAt("jumppad", pos);
    bodyKind = kLauncherBodyKind;
}
