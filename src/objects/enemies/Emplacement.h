#pragma once
#include <string>

#include "objects/enemies/EnemyBase.h"

class FireableWeapon;
class IRenderer;

// Base of the fixed watchers (turret, electro tower, search light): they never walk, sound
// an alert at every new sighting of the player and blow up instead of bleeding and throwing
// cash. The explosion and the drawing reset are shared with the machines.
class Emplacement : public EnemyBase {
public:
    // The pictures without and with a target; null keeps the picture as it is.
    Emplacement(const std::string& typeName, const char* idleImage = nullptr, const char* sightedImage = nullptr);

    // Alert sound once per new target.
    void onTargetAcquired() override;
    // The sighted picture, then the target as for every enemy.
    void setTarget(GameBody* newTarget) override;
    // The idle picture, no target.
    void clearTarget() override;
    // The explosion, no blood and no cash.
    void spawnDeathEffects() override;
    // EnemyBase's attributes, then "aimdirection": loaded, a turret's laser that had followed
    // the player pointed to the left again until it next saw him.
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;

    // Switches the picture only when it changes, so the cached texture survives.
    void showImage(const char* image);

    // One watch of a gun emplacement: a player seen within `reach` becomes the target and is
    // aimed at, and fired at once he has been in sight for longer than `graceMs`; otherwise
    // the target is cleared and the aim kept.
    void watchAndFire(FireableWeapon& gun, float reach, float graceMs);

    // Shock, fire and sparks at the body with the explosion sound, when it shows damage.
    static void explode(GameBody& body);
    // Alpha blending, texturing on and white, as the bodies drawn after an overlay expect.
    static void restoreDrawState(IRenderer* renderer);

    static constexpr int kAlertSound = 31;
    static constexpr int kExplosionSound = 0;

    const char* idleImage;
    const char* sightedImage;
};
