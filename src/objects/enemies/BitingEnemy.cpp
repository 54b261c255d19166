/*
 * Deals damage by contact from a table of levels that the derived kind passes in. The table is
 * kept by pointer, not copied, so it must outlive the creature. setLevel and setLevelStats each
 * copy their part of one row into the live fields, and a level without a row keeps the earlier
 * values.
 */
#include "objects/enemies/BitingEnemy.h"

#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"

namespace {

const int kPlayerKind = 1;

} // namespace

BitingEnemy::BitingEnemy(const std::string& typeName, int biteDamage, const BiteLevel* levels, int known)
    : nextTouchDamage(0.0f), touchDamage(biteDamage), speed(kSpeed), levels(levels), knownLevels(known)
{
    type = typeName;
    solid = true;
    gibbable = false;
    // Row 0 is read whatever `known` says, so the table needs at least one row.
    setTexture(levels[0].image);
}

void BitingEnemy::onTouch(TouchInfo* info)
{
    if (!info || !info->other || info->other->bodyKind != kPlayerKind || dying || inlimbo)
        return;
    const float now = gameTime();
    // Strictly later: after a bite at 1000 the next needs a time above 1500.
    if (!(now > nextTouchDamage))
        return;
    if (Player* player = gameplayPlayer())
        player->takeDamage(touchDamage, DamageType::hazard);
    nextTouchDamage = now + kBiteInterval;
    vel.setXYZ(0.0f, 0.0f, 0.0f);
}

void BitingEnemy::spawnDeathEffects()
{
    if (showdamage)
        startParticleSystemAt("smallbloodexplosion", raised(pos));
}

void BitingEnemy::spawnPainEffect()
{
    startParticleSystemAt("debugbloodsmall", raised(pos));
}

void BitingEnemy::setLevel(int newLevel)
{
    level = newLevel;
    const int i = levelSlot(newLevel, knownLevels);
    if (i < 0)
        return;
    touchDamage = levels[i].touchDamage;
    speed = kSpeed;
    setTexture(levels[i].image);
}

void BitingEnemy::setLevelStats(int newLevel)
{
    const int i = levelSlot(newLevel, knownLevels);
    if (i >= 0)
        health = levels[i].health;
}
