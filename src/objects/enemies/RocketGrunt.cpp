/*
 * Gives a grunt a rocket launcher whose blast damage and radius come from a table row for its
 * level. The constructor sets only the texture, so the launcher keeps its own values until
 * setLevel finds a row.
 */
#include "objects/enemies/RocketGrunt.h"

namespace {

const int kHealth[5] = {50, 800, 80, 100, 120};

struct RocketLevel {
    int damage;
    float radius;
};
// Every level flies at 400 with blast force 1 and keeps the launcher's delay.
const RocketLevel kLevels[5] = {{25, 64}, {35, 64}, {80, 64}, {80, 64}, {110, 128}};
const float kRocketSpeed = 400.0f;
const float kBlastForce = 1.0f;

const char* const kImages[2] = {"data/images/rocketenemy1.png", "data/images/rocketenemy2.png"};

} // namespace

RocketGrunt::RocketGrunt() : GunGrunt("rocketgrunt", new RocketWeapon(), 64.0f, kHealth)
{
    setTexture(kImages[0]);
}

RocketGrunt::RocketGrunt(const std::string& typeName) : RocketGrunt()
{
    type = typeName;
}

Body* RocketGrunt::newInstance() const
{
    return new RocketGrunt();
}

void RocketGrunt::setLevel(int newLevel)
{
    level = newLevel;
    const int i = levelIndex(newLevel);
    if (i < 0)
        return;
    gun().speed = kRocketSpeed;
    gun().explosionDamage = kLevels[i].damage;
    gun().explosionRadius = kLevels[i].radius;
    gun().explosionForce = kBlastForce;
    // Only the first two rows have a picture; for the others the texture stays as last set, so
    // going from row 0 to row 3 keeps the first image.
    if (i < 2)
        setTexture(kImages[i]);
}
