/*
 * Waits for the player, cracks, then turns into swarmers after a delay. think drives this through
 * two fields: `cracked` is set once and not taken back when the player leaves, and hatchTime is
 * the deadline that hatch waits for. The picture follows from `cracked` and the level together, so
 * both setLevel and readState choose it again.
 */
#include "objects/enemies/Egg.h"

#include <tinyxml.h>

#include "core/util/Random.h"
#include "core/util/XmlUtil.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"
#include "objects/enemies/Swarmer.h"

namespace {

struct EggLevel {
    int health;
    const char* image;
    const char* crackedImage;
};
const EggLevel kLevels[2] = {{200, "data/images/egg1.png", "data/images/eggcracked1.png"},
                             {250, "data/images/egg2.png", "data/images/eggcracked2.png"}};

const int kCrackSound = 40;
const int kHatchSound = 41;
const float kSwarmerSize = 8.0f;
const int kGibHealth = -10;

} // namespace

Egg::Egg() : cracked(false), hatchTime(0.0f)
{
    type = "egg";
    thinkInterval = 50.0f;
    gravitymultiplier = 1.0f;
    bHasGlow = false;
    target = nullptr;
    dropsCash = false;
    alwaysActive = true;
    setTexture(kLevels[0].image);
}

Egg::Egg(const std::string& typeName) : Egg()
{
    type = typeName;
}

Egg::~Egg() = default;

Body* Egg::newInstance() const
{
    return new Egg();
}

void Egg::think(float dt)
{
    GameBody::think(dt);
    if (inlimbo)
        return;
    // An egg fallen out of the level would hold one of its layer's places for good.
    if (fellOutOfLevel(this)) {
        removeFallenBody(this);
        // The body has been removed, so the rest of the step must not run on it.
        return;
    }
    const float now = gameTime();
    const PlayerSighting look = lookForPlayer(true, kCrackDistance);
    if (!cracked && look.seen) {
        cracked = true;
        hatchTime = now + kHatchDelay;
        const int i = levelSlot(level, 2);
        // A level without a row still cracks and hatches; it only keeps its old picture.
        if (i >= 0)
            setTexture(kLevels[i].crackedImage);
        playSoundHere(kCrackSound);
    }
    // An egg cracked at 5000 hatches at its first think after 6000.
    if (cracked && hatchTime < now) {
        hatch();
        // The qualified call runs GameBody's version directly, passing over any override further
        // down. It comes after hatch, which still needs the egg's position and level.
        GameBody::die();
    }
}

void Egg::postInit()
{
    EnemyBase::postInit();
    zShift = 0.05f;
}

void Egg::spawnDeathEffects()
{
    if (!showdamage)
        return;
    startParticleSystemAt("debugbloodexplosion", raised(pos));
    // The limit itself does not count: health of -11 gives gibs, -10 only blood.
    if (health < kGibHealth && gibbable)
        spawnGibs(100.0f, 200.0f, 8.0f, 10.0f, pos);
}

void Egg::setLevel(int newLevel)
{
    level = newLevel;
    const int i = levelSlot(newLevel, 2);
    // Testing `cracked` keeps a level change from making a broken egg look whole.
    if (i >= 0)
        setTexture(cracked ? kLevels[i].crackedImage : kLevels[i].image);
}

void Egg::setLevelStats(int newLevel)
{
    const int i = levelSlot(newLevel, 2);
    if (i >= 0)
        health = kLevels[i].health;
}

void Egg::readState(TiXmlElement* custom)
{
    EnemyBase::readState(custom);
    if (!custom)
        return;
    cracked = getSavedBool(custom, "cracked");
    hatchTime = cracked ? getSavedFloat(custom, "hatchtime", kLevelTimeLimit) : 0.0f;
    // The level is applied again once `cracked` is known, since the picture depends on it.
    setLevel(level);
}

void Egg::writeState(TiXmlElement* custom)
{
    EnemyBase::writeState(custom);
    if (!custom)
        return;
    setBoolAttribute(custom, "cracked", cracked);
    setSavedFloat(custom, "hatchtime", hatchTime);
}

void Egg::hatch()
{
    for (int i = 0; i < kSwarmers; ++i) {
        float ux = 0.0f, uy = 0.0f;
        randomDirection(&ux, &uy);
        // Spreads the swarmers at least 2 units from the centre and less than 8; a draw of 16384
        // gives 2 + 6 * 0.5 = 5.
        const float r = 2.0f + 6.0f * static_cast<float>(randomInt15()) / 32768.0f;
        Swarmer* swarmer = new Swarmer();
        swarmer->makeRectangleWhite(kSwarmerSize, kSwarmerSize);
        // Size and level are set before the swarmer enters the world, so it appears there
        // complete.
        swarmer->applyLevel(level);
        placeInWorld(swarmer, renderpos + Vector(ux, uy, 0.0f) * r);
    }
    playSoundHere(kHatchSound);
}
