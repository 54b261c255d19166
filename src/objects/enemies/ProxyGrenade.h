#pragma once
#include <string>

#include "objects/enemies/EnemyBase.h"

// A mine: lies where it falls and blows up once anything damageable on a side that it can
// see comes within 96 units. No weapon sets it off.
class ProxyGrenade : public EnemyBase {
public:
    ProxyGrenade();
    // Builds a factory prototype of that type name.
    explicit ProxyGrenade(const std::string& typeName);

    Body* newInstance() const override;
    // Explodes first when nothing has set it off yet.
    void die() override;
    void think(float dt) override;
    // The trigger distance as a steady red ring.
    void drawOverlay(IRenderer* renderer) override;
    // The blast: damage around it, fire, sparks and tracers, the sound.
    virtual void explode();

    bool exploded;

    static constexpr float kTriggerDistance = 96.0f;
    static constexpr int kBlastDamage = 100;
    static constexpr float kBlastForce = 0.5f;
};
