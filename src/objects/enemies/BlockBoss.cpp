/*
 * Runs a boss whose phases are deadlines compared with gameTime(): think steers it home, fires its
 * guns, moves the damage state round and alternates the reinforcement calls, while onTouch turns a
 * matching block into damage. The damage state picks the picture, the accepted block type and the
 * damage from tables of three, so it must stay within 0 to 2. setParams only stores the
 * reinforcement names; init looks them up among the game's bodies, so it has to run after
 * setParams. A restored home survives only if readState comes before init.
 */
#include "objects/enemies/BlockBoss.h"

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "objects/LevelObjectValues.h"
#include "objects/enemies/BossBlock.h"
#include "objects/enemies/Sight.h"

namespace {

const char* const kImages[3] = {"data/images/blockboss1.png", "data/images/blockboss2.png",
                                "data/images/blockboss3.png"};
const int kBlockDamage[3] = {75, 100, 125};
const float kHomeSteer = 100.0f;
const float kAtHome = 8.0f;

} // namespace

BlockBoss::BlockBoss()
    : PatrollingEnemy("blockboss", 32.0f),
      nextPainTime(0.0f),
      nextDamageSwitch(kStateMs),
      addsInterval(20000.0f),
      nextAdds(20000.0f),
      addLevel(0),
      damageState(0),
      homeRestored(false),
      firstAdds(nullptr),
      secondAdds(nullptr)
{
    dropsCash = true;
    dropMin = 15;
    dropMax = 15;
    dropChance = 100;
    shotgun.enemyWeapon = true;
    rocketLauncher.enemyWeapon = true;
}

BlockBoss::BlockBoss(const std::string& typeName) : BlockBoss()
{
    type = typeName;
}

BlockBoss::~BlockBoss() = default;

Body* BlockBoss::newInstance() const
{
    return new BlockBoss();
}

void BlockBoss::setParams(const std::map<std::string, std::string>& levelParams)
{
    // The base class gets the whole map first; here only the two names are picked out, whatever
    // their case.
    EnemyBase::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "adds1") == 0)
            firstAddsName = entry.second;
        else if (compareNoCase(entry.first, "adds2") == 0)
            secondAddsName = entry.second;
    }
}

void BlockBoss::init()
{
    EnemyBase::init();
    if (!homeRestored)
        home = pos;
    // Old watches are dropped before the pointers are cleared, so that running init again leaves
    // none behind on objects it no longer calls.
    if (firstAdds)
        unwatch(firstAdds);
    if (secondAdds)
        unwatch(secondAdds);
    firstAdds = nullptr;
    secondAdds = nullptr;
    Game* game = gameplayGame();
    if (!game)
        return;
    for (Body* body : game->bodies) {
        GameBody* adds = dynamic_cast<GameBody*>(body);
        if (!adds || adds == this)
            continue;
        // There is no break after a match, so if several bodies share a name the last one listed
        // is called.
        if (!firstAddsName.empty() && adds->idname == firstAddsName)
            firstAdds = adds;
        else if (!secondAddsName.empty() && adds->idname == secondAddsName)
            secondAdds = adds;
    }
    if (firstAdds)
        watch(firstAdds);
    // One object serving both calls is watched once; forgetBody tests both pointers, so a single
    // notice clears both.
    if (secondAdds && secondAdds != firstAdds)
        watch(secondAdds);
    reportMissingAdds("adds1", firstAddsName, firstAdds);
    reportMissingAdds("adds2", secondAddsName, secondAdds);
}

void BlockBoss::reportMissingAdds(const char* param, const std::string& name, const GameBody* found) const
{
    if (!name.empty() && !found)
        reportLevelObjectProblem(this, "calls \"" + name + "\" (\"" + param +
                                           "\") for reinforcements, but no object of the level is named so; "
                                           "those calls bring nothing");
}

void BlockBoss::forgetBody(Body* gone)
{
    if (gone == firstAdds)
        firstAdds = nullptr;
    if (gone == secondAdds)
        secondAdds = nullptr;
}

bool BlockBoss::canBeDamagedBy(int damageType)
{
    return damageType == DamageType::bossBlock;
}

void BlockBoss::setLevel(int newLevel)
{
    level = newLevel;
    if (newLevel != 1)
        return;
    // The look of the state it is in (state 0 but after a save game), which tells the
    // player which block hurts it.
    setTexture(kImages[damageState]);
    shotgun.delay = 800.0f;
    shotgun.numshots = 4;
    shotgun.damage = 5;
    shotgun.knockback = 8.0f;
    rocketLauncher.delay = 500.0f;
    rocketLauncher.speed = 400.0f;
    rocketLauncher.explosionDamage = 10;
    rocketLauncher.explosionRadius = 64.0f;
    rocketLauncher.explosionForce = 1.0f;
}

void BlockBoss::setLevelStats(int newLevel)
{
    if (newLevel == 1)
        health = 1000;
}

int BlockBoss::blockDamage(int blockType) const
{
    // The range test guards the table index. In state 1 a block of type 1 deals 100, while types 0
    // and 2 deal 0.
    return blockType == damageState && blockType >= 0 && blockType < 3 ? kBlockDamage[blockType] : 0;
}

void BlockBoss::onTouch(TouchInfo* info)
{
    if (!info || !info->other || info->other->type != "bossblock")
        return;
    BossBlock* block = dynamic_cast<BossBlock*>(info->other);
    const float now = gameTime();
    // A block held against the boss touches it step after step; the deadline limits that to one
    // hit per 500 ms.
    if (!block || !(nextPainTime < now))
        return;
    const int amount = blockDamage(block->blockType);
    // A block of the wrong type returns before the deadline is set, so it does not delay a hit by
    // the right one.
    if (amount <= 0)
        return;
    takeDamage(amount, DamageType::bossBlock);
    nextPainTime = now + kBlockPainMs;
}

void BlockBoss::think(float dt)
{
    GameBody::think(dt);
    if (inlimbo)
        return;
    const float now = gameTime();
    Vector homeward = home - pos;
    homeward.w = 0.0f;
    // normalise gives the distance home and leaves a unit direction to steer by. Within 8 units
    // the boss stops dead instead of swinging to and fro across the spot.
    if (homeward.normalise() > kAtHome)
        steerTowards(vel, homeward, kHomeSteer, kHomeSteer);
    else
        vel.setXYZ(0.0f, 0.0f, 0.0f);

    const PlayerSighting look = lookForPlayer(false, kRocketReach);
    // At distance 0 there is no direction to fire in. A player seen 200 units away draws rockets
    // only, one at 100 units both guns.
    if (look.seen && look.distance > 0.0f) {
        rocketLauncher.fire(this, pos, look.direction, now);
        if (look.distance < kShotgunReach)
            shotgun.fire(this, pos, look.direction, now);
    }
    patrolStep(now);

    // The states go 0, 1, 2 and back to 0. The next deadline counts from now, so a late step
    // delays later switches rather than causing several at once.
    if (nextDamageSwitch < now) {
        damageState = damageState >= 2 ? 0 : damageState + 1;
        setTexture(kImages[damageState]);
        nextDamageSwitch = now + kStateMs;
    }
    if (nextAdds < now) {
        GameBody* adds = addLevel == 0 ? firstAdds : secondAdds;
        // A body killed this step is still listed until the step ends.
        if (adds && !adds->cancleanup)
            adds->trigger(this);
        // The turn passes even when there was nothing to trigger, so with only one object present
        // it is called at every second deadline.
        addLevel = addLevel >= 1 ? 0 : addLevel + 1;
        nextAdds = now + addsInterval;
    }
}

void BlockBoss::readState(TiXmlElement* custom)
{
    PatrollingEnemy::readState(custom);
    if (!custom)
        return;
    nextPainTime = getSavedFloat(custom, "nextpain", kLevelTimeLimit);
    nextDamageSwitch = getSavedFloat(custom, "nextdamageswitch", kLevelTimeLimit);
    nextAdds = getSavedFloat(custom, "nextadds", kLevelTimeLimit);
    const int adds = getIntAttribute(custom, "addlevel");
    addLevel = adds == 1 ? 1 : 0;
    const int state = getIntAttribute(custom, "damagestate");
    // The value indexes kImages and kBlockDamage, so a number outside 0 to 2 falls back to state
    // 0.
    damageState = state >= 0 && state <= 2 ? state : 0;
    // Other levels take the state's look from the first switch on.
    if (level == 1 || nextDamageSwitch > kStateMs)
        setTexture(kImages[damageState]);
    // Without a saved home the flag stays false, and init takes the position as home.
    if (custom->Attribute("home")) {
        getSavedVector(custom, "home", home, kLevelDistanceLimit);
        homeRestored = true;
    }
}

void BlockBoss::writeState(TiXmlElement* custom)
{
    PatrollingEnemy::writeState(custom);
    if (!custom)
        return;
    setSavedFloat(custom, "nextpain", nextPainTime);
    setSavedFloat(custom, "nextdamageswitch", nextDamageSwitch);
    setSavedFloat(custom, "nextadds", nextAdds);
    setIntAttribute(custom, "addlevel", addLevel);
    setIntAttribute(custom, "damagestate", damageState);
    setVectorAttribute(custom, "home", home);
}
