/*
 * Slows and burns whatever touches the pool, and gives the texture a transform that changes with
 * game time. A touch first applies the liquid slowdown, then burns the toucher if it is a game
 * object whose own pain time has passed. The drift and swell both come from the one shared phase.
 */
#include "objects/Lava.h"

#include <cmath>

#include "core/world/TouchInfo.h"
#include "gameplay/GameplaySingleton.h"

LiquidAnimation Lava::animation;

Lava::Lava()
{
    type = "lava";
    bodyKind = kLavaBodyKind;
    hitFlags.set(kHitFlagShotsPass);
    bHasGlow = true;
    showdamage = false;
    clampTexture = false;
    animation.restart();
}

Lava::Lava(const std::string& typeName) : Lava()
{
    type = typeName;
}

Lava::~Lava() = default;

Body* Lava::newInstance() const
{
    return new Lava();
}

void Lava::onTouch(TouchInfo* info)
{
    Body* toucher = info ? info->other : nullptr;
    if (!toucher || toucher == this)
        return;
    applyLiquidEffect(toucher);
    GameBody* victim = dynamic_cast<GameBody*>(toucher);
    if (!victim)
        return;
    const float now = gameTime();
    if (now > victim->nextpaintime) {
        victim->takeDamage(kLavaDamage, DamageType::hazard);
        // Also when the damage was refused: the cool-down belongs to the victim.
        victim->nextpaintime = now + kLavaPainInterval;
    }
}

bool Lava::hasTextureTransform()
{
    return true;
}

void Lava::getTextureTransform(float* tx, float* ty, float*, float*, float* sx, float* sy)
{
    const float r = animation.advance();
    // The offset runs round a unit circle eight times for each full swell of the scale.
    const float q = 8.0f * r;
    *tx = std::cos(q);
    *ty = std::sin(q);
    const float s = std::sin(r);
    // Swelling is stronger than shrinking: the scale peaks at 1.5 when s is 1 and drops only to
    // 0.85 when s is -1.
    const float m = s >= 0.0f ? 0.5f * s : 0.15f * s;
    *sx = 1.0f + m;
    *sy = 1.0f + m;
}
