#include "objects/Water.h"

#include <cmath>

#include "core/world/TouchInfo.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "presentation/sound/ISound.h"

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
        if (ISound* sound = gameplaySound())
            sound->playKeyAt(kSplashSound, toucher->renderpos, 0);
        startParticleSystemAt("watersplash", Vector(toucher->pos.x, toucher->pos.y, toucher->pos.z + 0.2f));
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
