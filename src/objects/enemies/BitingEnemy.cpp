#include "objects/enemies/BitingEnemy.h"

#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"

namespace {

const int kPlayerKind = 1;

Vector raised(const Vector& at)
{
    return Vector(at.x, at.y, at.z + 0.2f);
}

} // namespace

BitingEnemy::BitingEnemy(const std::string& typeName, int biteDamage)
    : nextTouchDamage(0.0f), touchDamage(biteDamage), speed(250.0f)
{
    type = typeName;
    solid = true;
    gibbable = false;
}

void BitingEnemy::onTouch(TouchInfo* info)
{
    if (!info || !info->other || info->other->bodyKind != kPlayerKind || dying || inlimbo)
        return;
    const float now = gameTime();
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
