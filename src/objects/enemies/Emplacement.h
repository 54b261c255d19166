#pragma once
#include <string>

#include "objects/enemies/EnemyBase.h"

class IRenderer;

// Base of the fixed watchers (turret, electro tower, search light): they never walk, sound
// an alert at every new sighting of the player and blow up instead of bleeding and throwing
// cash. The explosion and the drawing reset are shared with the machines.
class Emplacement : public EnemyBase {
public:
    explicit Emplacement(const std::string& typeName);

    // Alert sound once per new target.
    void onTargetAcquired() override;
    // The explosion, no blood and no cash.
    void spawnDeathEffects() override;

    // Switches the picture only when it changes, so the cached texture survives.
    void showImage(const char* image);

    // Shock, fire and sparks at the body with the explosion sound, when it shows damage.
    static void explode(GameBody& body);
    // Alpha blending, texturing on and white, as the bodies drawn after an overlay expect.
    static void restoreDrawState(IRenderer* renderer);

    static constexpr int kAlertSound = 31;
    static constexpr int kExplosionSound = 0;
};
