/*
 * Holds what enemy kinds share: applying a level, tracking a target, looking for the player,
 * saving both, and dropping cash at death. A level placement goes through setParams, which only
 * stores the level, and then applyStartState, which also sets health; a load goes through
 * readState, which leaves health to the saved value. Kinds plug in by overriding setLevel,
 * setLevelStats, weaponAt and highestLevel. The target and targetSince belong together: setTarget
 * stamps the time when the target changes, and the save carries only the time.
 */
#include "objects/enemies/EnemyBase.h"

#include <cmath>
#include <cstdlib>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/util/Random.h"
#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/FireableWeapon.h"
#include "objects/LevelObjectValues.h"
#include "objects/enemies/Sight.h"
#include "presentation/sound/ISound.h"

namespace {

const float kCashMinSpeed = 150.0f;
const float kCashMaxSpeed = 200.0f;
// Drop counts beyond this would flood the level with pickups.
const int kMaxCashDrop = 20;

// The saved names of the kind's guns' reloads.
std::string weaponReadyName(int i)
{
    // Loading and saving both take the name from here, so the two cannot drift apart; the first
    // gun has no number and the second gets 1.
    return i == 0 ? std::string("weaponready") : "weaponready" + std::to_string(i);
}

} // namespace

EnemyBase::EnemyBase()
    : level(1), target(nullptr), targetSince(0.0f), dropsCash(true), dropMin(1), dropMax(1), dropChance(5)
{
    type = "enemybase";
    idname = "";
    outlinecolour = RGBAColour(0, 0, 0, 255);
    outlined = false;
    outlinewidth = 1;
    thinks = true;
    thinkInterval = 100.0f;
    setTexture("data/images/debugsmiley.tga");
    textureId = -1;
    textured = true;
    takedamage = true;
    gravitymultiplier = 0.0f;
    health = 50;
    sideFlags.set(kSideEnemy);
    bHasGlow = true;
    alwaysActive = false;
}

EnemyBase::EnemyBase(const std::string& typeName) : EnemyBase()
{
    type = typeName;
}

EnemyBase::~EnemyBase() = default;

Body* EnemyBase::newInstance() const
{
    return new EnemyBase();
}

void EnemyBase::think(float dt)
{
    GameBody::think(dt);
}

void EnemyBase::setParams(const std::map<std::string, std::string>& levelParams)
{
    GameBody::setParams(levelParams);
    for (const auto& entry : levelParams) {
        // The name matches in any letter case. Only setLevel runs here, so health is still
        // untouched until applyStartState.
        if (compareNoCase(entry.first, "level") == 0)
            setLevel(boundedInt(entry.second, -kMaxStoredLevel, kMaxStoredLevel));
    }
}

void EnemyBase::syncState()
{
    setLevel(level);
}

void EnemyBase::applyStartState()
{
    // Placed by a level: a level the kind has no settings for would leave it with the health,
    // weapons and pictures it was made with, which the author cannot tell from the level.
    const int top = highestLevel();
    // The problem is only reported, and the level is applied all the same. With a top of 5, level
    // 7 is reported as outside "levels 1 to 5" and then finds no row in levelSlot. A top of 0
    // skips the check.
    if (top > 0 && (level < 1 || level > top)) {
        const std::string known = top == 1 ? "level 1 only" : "levels 1 to " + std::to_string(top);
        reportLevelObjectProblem(this, "has \"level\" " + std::to_string(level) + (level == 0 ? " (or no number)" : "") + ", but its kind has " + known +
                                           "; it keeps the health, weapons and pictures it was made with");
    }
    applyLevel(level);
}

void EnemyBase::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    if (!custom)
        return;
    level = getIntAttribute(custom, "level");
    // This comes before the reloads because a kind may choose its weapon in setLevel, and the
    // saved times must land on the gun that is then in place.
    setLevel(level);
    for (int i = 0; i < kMaxSavedWeapons; ++i) {
        FireableWeapon* gun = weaponAt(i);
        // The first null ends the list, so a kind has to number its guns without gaps; the writer
        // stops at the same place.
        if (!gun)
            break;
        const std::string name = weaponReadyName(i);
        if (custom->Attribute(name.c_str()))
            gun->nextFireTime = getSavedFloat(custom, name.c_str(), kLevelTimeLimit);
    }
    // The attribute's presence is the signal, not its value, so a saved time of 0 still resumes
    // the target.
    resumeTarget = custom->Attribute("targetsince") != nullptr;
    resumedTargetSince = resumeTarget ? getSavedFloat(custom, "targetsince", kLevelTimeLimit) : 0.0f;
}

void EnemyBase::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    if (!custom)
        return;
    setIntAttribute(custom, "level", level);
    for (int i = 0; i < kMaxSavedWeapons; ++i) {
        FireableWeapon* gun = weaponAt(i);
        if (!gun)
            break;
        setSavedFloat(custom, weaponReadyName(i).c_str(), gun->nextFireTime);
    }
    // Targets are only ever the player, whom the save holds apart.
    if (target)
        setSavedFloat(custom, "targetsince", targetSince);
}

void EnemyBase::spawnDeathEffects()
{
    GameBody::spawnDeathEffects();
    if (!dropsCash)
        return;
    // The roll runs from 1 to 100, so a chance of 5 drops cash on 1 to 5 and a chance of 0 does so
    // on none.
    const int roll = randomInt15() % 100 + 1;
    if (roll > dropChance)
        return;
    int count = 0;
    if (dropMin > 0 || dropMax > 0) {
        // Both ends count: a minimum of 2 and a maximum of 4 give a span of 3 and a count of 2, 3
        // or 4. If the maximum is below the minimum, the span is not positive and the minimum is
        // dropped, which also avoids a remainder by zero.
        const int span = dropMax - dropMin + 1;
        count = dropMin + (span > 0 ? randomInt15() % span : 0);
    }
    if (count > kMaxCashDrop)
        count = kMaxCashDrop;
    dropCash(count, kCashMinSpeed, kCashMaxSpeed, pos);
}

void EnemyBase::applyLevel(int newLevel)
{
    setLevel(newLevel);
    setLevelStats(newLevel);
    // A lost life comes back with the health the level gave, not the one the body was made with.
    initialhealth = health;
}

// An override that does not call this one must store the level itself, since writeState and
// syncState read it from the field.
void EnemyBase::setLevel(int newLevel)
{
    level = newLevel;
}

void EnemyBase::setLevelStats(int) {}

void EnemyBase::setTarget(GameBody* newTarget)
{
    // Takes up a target from a save without calling onTargetAcquired. With a saved time of 8000
    // and a first sighting at 9000, targetSince becomes 8000, so a grace time of 500 has already
    // run out.
    if (resumeTarget && newTarget && !target) {
        resumeTarget = false;
        target = newTarget;
        targetSince = resumedTargetSince;
        return;
    }
    resumeTarget = false;
    // Setting the same target again leaves targetSince alone, so callers may do it at every think
    // while the player stays in view.
    if (newTarget != target) {
        onTargetAcquired();
        targetSince = gameTime();
    }
    target = newTarget;
}

void EnemyBase::clearTarget()
{
    // A look that fails right after a load also gives up the saved sighting time, and the next
    // sighting is then a new one with its alert.
    resumeTarget = false;
    target = nullptr;
}

void EnemyBase::onTargetAcquired() {}

PlayerSighting EnemyBase::lookForPlayer(bool passEnemies, float reach)
{
    PlayerSighting look;
    look.player = gameplayPlayer();
    if (!look.player)
        return look;
    look.offset = look.player->pos - pos;
    look.direction = look.offset;
    // normalise leaves a zero offset at zero: a player on top of the enemy gives no NaN.
    look.distance = look.direction.normalise();
    // The sight trace comes last so that it runs only when the cheap tests pass. Offset, direction
    // and distance are filled in even when the player is not seen: at distance 100 with a reach of
    // 96, seen is false but the distance still reads 100.
    look.seen = look.distance < reach && !look.player->dead && !look.player->notarget &&
                canSee(look.player, this, passEnemies);
    return look;
}

void EnemyBase::placeInWorld(Body* body, const Vector& at)
{
    body->setPosition(at);
    // The corners follow the body before its bounds are taken, so the QuadTree files it
    // where it stands.
    Body::updateWorldVertices(body);
    body->calculateBounds();
    body->init();
    body->postInit();
    if (Game* game = gameplayGame())
        game->spawnBody(body);
}

Vector EnemyBase::spawnSpotTowards(const Vector& at, float reach) const
{
    return releaseSpot(pos, at, reach, this);
}

int EnemyBase::boundedInt(const std::string& text, int low, int high)
{
    const int value = parseLeadingInt(text);
    return value < low ? low : (value > high ? high : value);
}

float EnemyBase::boundedFloat(const std::string& text, float low, float high)
{
    const float value = static_cast<float>(std::atof(text.c_str()));
    // This has to come before the comparisons, because each of them is false for nan and nan would
    // be returned.
    if (!std::isfinite(value) || value < low)
        return low;
    return value > high ? high : value;
}

int EnemyBase::levelSlot(int level, int known)
{
    // With 5 known levels, level 1 gives 0, level 5 gives 4, and levels 0 and 6 give -1, which
    // callers must test before indexing a table.
    return level >= 1 && level <= known ? level - 1 : -1;
}

void EnemyBase::playSoundHere(int key) const
{
    if (ISound* sound = gameplaySound())
        sound->playKeyAt(key, pos, 0);
}

Vector EnemyBase::raised(const Vector& at, float dz)
{
    return Vector(at.x, at.y, at.z + dz);
}
