/*
 * Keeps the phase that moves a liquid's texture and marks touching bodies as slowed.
 */
#include "objects/LiquidAnimation.h"

#include "core/world/Body.h"
#include "gameplay/GameplaySingleton.h"

namespace {
const float kRestartedBelow = -19.0f;
const float kDegreesToRadians = 0.0174532924f;
const float kLiquidFriction = 0.8f;
} // namespace

void LiquidAnimation::restart()
{
    angle = -20.0f;
}

float LiquidAnimation::advance()
{
    const float t = gameTime();
    float d = 0.0f;
    if (GameplaySingleton* singleton = GameplaySingleton::existing())
        d = (singleton->clock.now - singleton->clock.last) / 1000.0f;
    // The restart is carried out here, at the first drawing. With a game time of 1000 and a 20 ms
    // tick, the angle becomes 1000.02, then 1000.04 if the clock has moved.
    if (angle < kRestartedBelow)
        angle = t + d;
    if (lastClock != t) {
        lastClock = t;
        angle += d;
    }
    return angle * kDegreesToRadians;
}

void applyLiquidEffect(Body* toucher)
{
    toucher->inliquid = true;
    toucher->liquidfriction = kLiquidFriction;
}
