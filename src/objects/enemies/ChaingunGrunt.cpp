/*
 * Equips a GunGrunt with a chaingun and tunes it from a table with one row per level, health being
 * passed to the base class as a separate table.
 */
#include "objects/enemies/ChaingunGrunt.h"

namespace {

const int kHealth[5] = {2000, 60, 80, 100, 120};

struct ChaingunLevel {
    float delay;
    int damage;
    float knockback;
};
const ChaingunLevel kLevels[5] = {{333, 6, 10}, {250, 12, 20}, {200, 12, 20}, {125, 12, 20}, {100, 12, 20}};

const char* const kImage = "data/images/chaingunenemy1.png";

} // namespace

ChaingunGrunt::ChaingunGrunt() : GunGrunt("chaingungrunt", new ChaingunWeapon(), 128.0f, kHealth)
{
    gun().delay = 100.0f;
    gun().knockback = 20.0f;
    gun().damage = 12;
    // Levels it has no picture for keep this one rather than the player's.
    setTexture(kImage);
}

ChaingunGrunt::ChaingunGrunt(const std::string& typeName) : ChaingunGrunt()
{
    type = typeName;
}

Body* ChaingunGrunt::newInstance() const
{
    return new ChaingunGrunt();
}

void ChaingunGrunt::setLevel(int newLevel)
{
    level = newLevel;
    const int i = levelIndex(newLevel);
    // A level outside the table keeps the gun settings it had, at first those of the constructor,
    // which equal the last row.
    if (i < 0)
        return;
    gun().delay = kLevels[i].delay;
    gun().damage = kLevels[i].damage;
    gun().knockback = kLevels[i].knockback;
    // Only the first row has a picture here; the other rows change the gun alone.
    if (i == 0)
        setTexture(kImage);
}
