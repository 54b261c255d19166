#pragma once
#include <map>
#include <string>

#include "core/util/Vector.h"
#include "gameplay/GameBody.h"

class Player;
class FireableWeapon;
class TiXmlElement;

// What an enemy's look for the player found this think.
struct PlayerSighting {
    Player* player = nullptr;
    // From the enemy to the player; direction is a unit vector, or zero when they coincide.
    Vector offset;
    Vector direction;
    float distance = 0.0f;
    bool seen = false;
};

// Base of every enemy kind: a difficulty level that the kinds turn into pictures, weapon
// settings and health, a current target, a chance of throwing cash at each death, and the
// defaults that make a body an enemy (enemy side, quick thinks, no gravity, frozen while far
// from the player).
class EnemyBase : public GameBody {
public:
    EnemyBase();
    // Builds a factory prototype of that type name.
    explicit EnemyBase(const std::string& typeName);

    ~EnemyBase() override;
    Body* newInstance() const override;
    void think(float dt) override;
    // "level".
    void setParams(const std::map<std::string, std::string>& params) override;
    // The saved level's pictures and weapons, keeping the saved health.
    void syncState() override;
    // The level's pictures, weapons and health.
    void applyStartState() override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    // The usual death effects, then maybe cash.
    void spawnDeathEffects() override;

    // setLevel, then setLevelStats: what spawning objects call on a new enemy.
    virtual void applyLevel(int newLevel);
    // Stores the level; kinds set their pictures and weapons for the levels they know.
    virtual void setLevel(int newLevel);
    // Kinds set their health for the levels they know.
    virtual void setLevelStats(int newLevel);
    virtual void setTarget(GameBody* newTarget);
    virtual void clearTarget();
    // Called by setTarget before the target changes.
    virtual void onTargetAcquired();
    // The kind's guns in a fixed order, null past the last: their reload is saved
    // ("weaponready", "weaponready1", ...), so a load does not let every gun fire at once.
    virtual FireableWeapon* weaponAt(int) { return nullptr; }
    static constexpr int kMaxSavedWeapons = 3;
    // The kind's levels run from 1 to this; 0 for kinds whose level changes nothing.
    virtual int highestLevel() const { return 0; }

    // The player's offset, distance and direction, and whether this enemy sees him (a live
    // player without notarget, nothing in the way). Only a player nearer than `reach` is
    // traced for; farther away he counts as unseen.
    PlayerSighting lookForPlayer(bool passEnemies, float reach = kSightRange);

    // Sets a new body down at `at` and hands it to the world: corners and bounds where it
    // stands, init, postInit, spawnBody.
    static void placeInWorld(Body* body, const Vector& at);
    // Where offspring `reach` from their centre to their far corner may be set down when they
    // come out of this enemy towards `at`: there, else as far the other way, else at this
    // enemy's centre; never with a wall or other fixed body between, which they would appear
    // on the far side of.
    Vector spawnSpotTowards(const Vector& at, float reach) const;
    // 0 for level 1 up to known - 1 for level `known`; -1 for levels a kind has no row for.
    static int levelSlot(int level, int known);
    // Sound key `key` once at this enemy's position; nothing without a sound system.
    void playSoundHere(int key) const;
    // `at` a little in front of the bodies, where effects are not hidden by them.
    static Vector raised(const Vector& at, float dz = 0.2f);
    // A whole number of a level parameter held within [low, high].
    static int boundedInt(const std::string& text, int low, int high);
    // A number of a level parameter held within [low, high] (no number reads as 0); nan or
    // inf gives low.
    static float boundedFloat(const std::string& text, float low, float high);

    int level;
    // Not owned.
    GameBody* target;
    float targetSince;
    // A save made while the enemy had the player in its sights says since when ("targetsince");
    // the first sighting after the load takes him up again from then, without a new alert.
    bool resumeTarget = false;
    float resumedTargetSince = 0.0f;
    bool dropsCash;
    int dropMin;
    int dropMax;
    // Percent.
    int dropChance;

    // Enemies look for the player and chase him only within this distance.
    static constexpr float kSightRange = 290.0f;
    // Levels above this are stored but select nothing, so a typo cannot ask for a huge number.
    static constexpr int kMaxStoredLevel = 1000;
};
