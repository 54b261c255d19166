#include "objects/Water.h"

#include <cmath>

#include "core/world/TouchInfo.h"
#include "objects/LevelObjectValues.h"

namespace {
const int kSplashSound = 11;
} // namespace

LiquidAnimation Water::animation;

Water::Water()
{
    type = "water";
    bodyKind = kWaterBodyKind;
    hitFlags.set(kHitFlagShotsPass);
    bHasGlow = true;
    showdamage = false;
    clampTexture = false;
    animation.restart();
}

Water::Water(const std::string& typeName) : Water()
{
    type = typeName;
}

Water::~Water() = default;

Body* Water::newInstance() const
{
    return new Water();
}

void Water::onTouch(TouchInfo* info)
{
    Body* toucher = info ? info->other : nullptr;
    if (!toucher || toucher == this)
        return;
    // Only on the way in: a body that stays in the water splashes once. A contact is reported
    // from both sides in a step, and the first one has already wetted the toucher.
    if (!toucher->inliquidlastframe && !toucher->inliquid) {
        playLevelSound(kSplashSound, toucher->renderpos);
        burstEffectAt("watersplash", toucher->pos);
    }
    applyLiquidEffect(toucher);
}

bool Water::hasTextureTransform()
{
    return true;
}

void Water::getTextureTransform(float* tx, float* ty, float*, float*, float*, float*)
{
    const float r = animation.advance();
    *tx = std::cos(10.0f * r);
    *ty = std::sin(5.0f * r);
}
