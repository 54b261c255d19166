#pragma once
#include <string>

#include "gameplay/weapons/Projectile.h"

class TouchInfo;

// The enemies' small plasma bolt: invisible, moved by its constant velocity outside the
// physics, seen only through its particles; a small blast with its own hit effect.
class PlasmaPistolProjectile : public Projectile {
public:
    PlasmaPistolProjectile();
    // Builds a factory prototype of that type name.
    explicit PlasmaPistolProjectile(const std::string& typeName);

    ~PlasmaPistolProjectile() override;
    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // A plasma hit and its sound; no screen flash.
    void explosionEffects(const Vector& at) override;
    // A bolt brought back by a save game is seen again.
    void syncState() override;

    // Its one look: the particles of "plasmabullet", which from now on drift the bolt's way.
    void attachTrails();
};
