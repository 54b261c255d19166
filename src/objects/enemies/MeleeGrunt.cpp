/*
 * Turns the gun grunt into a close fighter by handing it a melee weapon and replacing the firing
 * test. Delay, damage and reach do not vary with the level.
 */
#include "objects/enemies/MeleeGrunt.h"

namespace {

const float kDelay = 1000.0f;
const int kDamage = 5;
const float kStrikeRadius = 32.0f;
const char* const kImage = "data/images/meleeenemy1.png";

} // namespace

// A negative near end: it closes in at any distance inside the sight range.
MeleeGrunt::MeleeGrunt() : GunGrunt("meleegrunt", new MeleeWeapon(), -1.0f, standardHealth)
{
    gun().delay = kDelay;
    gun().knockback = 0.0f;
    gun().damage = kDamage;
    gun().damageType = DamageType::melee;
    gun().radius = kStrikeRadius;
    setTexture(kImage);
}

MeleeGrunt::MeleeGrunt(const std::string& typeName) : MeleeGrunt()
{
    type = typeName;
}

Body* MeleeGrunt::newInstance() const
{
    return new MeleeGrunt();
}

void MeleeGrunt::setLevel(int newLevel)
{
    level = newLevel;
    if (levelIndex(newLevel) < 0)
        return;
    gun().delay = kDelay;
    gun().damage = kDamage;
    gun().radius = kStrikeRadius;
    setTexture(kImage);
}

// Reach is read from the weapon's own radius, so a change to it moves this test too: with 32 set,
// 31.9 strikes and 32 does not.
bool MeleeGrunt::firesAt(float distance, bool closingIn)
{
    return closingIn && distance < gun().radius;
}
