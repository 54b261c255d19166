#include "objects/enemies/PlasmaGrunt.h"

namespace {

const int kHealth[5] = {50, 150, 200, 120, 130};

struct PlasmaLevel {
    float delay;
    int damage;
    const char* image;
};
// Level 5 is the deadliest: the quickest bolts of level 3 with the hardest of level 4.
const PlasmaLevel kLevels[5] = {{500, 4, "data/images/plasmaenemy1.png"},
                                {500, 15, "data/images/plasmaenemy2.png"},
                                {250, 15, "data/images/plasmaenemy3.png"},
                                {500, 35, "data/images/plasmaenemy4.png"},
                                {250, 35, "data/images/plasmaenemy5.png"}};

} // namespace

PlasmaGrunt::PlasmaGrunt() : GunGrunt("plasmagrunt", new PlasmaPistolWeapon(), 128.0f, kHealth)
{
    // The pistol's own bolts do no harm; a grunt of a level without settings fires level 1's.
    gun().delay = kLevels[0].delay;
    gun().damage = kLevels[0].damage;
    gun().knockback = 0.0f;
    setTexture(kLevels[0].image);
}

PlasmaGrunt::PlasmaGrunt(const std::string& typeName) : PlasmaGrunt()
{
    type = typeName;
}

Body* PlasmaGrunt::newInstance() const
{
    return new PlasmaGrunt();
}

void PlasmaGrunt::setLevel(int newLevel)
{
    level = newLevel;
    const int i = levelIndex(newLevel);
    if (i < 0)
        return;
    gun().delay = kLevels[i].delay;
    gun().damage = kLevels[i].damage;
    setTexture(kLevels[i].image);
}
