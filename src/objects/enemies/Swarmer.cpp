#include "objects/enemies/Swarmer.h"

#include "gameplay/GameplaySingleton.h"
#include "objects/enemies/Sight.h"

namespace {

struct SwarmerLevel {
    int health;
    int touchDamage;
    const char* image;
};
const SwarmerLevel kLevels[2] = {{10, 7, "data/images/swarmer1.png"}, {20, 15, "data/images/swarmer2.png"}};
const float kSwarmerSpeed = 250.0f;
const int kPlayerKind = 1;

int levelSlot(int level)
{
    return level == 1 || level == 2 ? level - 1 : -1;
}

} // namespace

Swarmer::Swarmer() : BitingEnemy("swarmer", 20), deathTime(0.0f)
{
    health = 10;
    dropsCash = false;
    setTexture(kLevels[0].image);
}

Swarmer::Swarmer(const std::string& typeName) : Swarmer()
{
    type = typeName;
}

Swarmer::~Swarmer() = default;

Body* Swarmer::newInstance() const
{
    return new Swarmer();
}

void Swarmer::makeRectangleWhite(float, float)
{
    EnemyBase::makeRectangleWhite(kSize, kSize);
}

void Swarmer::think(float dt)
{
    GameBody::think(dt);
    if (inlimbo)
        return;
    const float now = gameTime();
    if (deathTime < now) {
        GameBody::die();
        return;
    }
    const PlayerSighting look = lookForPlayer(true);
    if (look.seen)
        steerTowards(vel, look.direction, speed, speed);
}

void Swarmer::init()
{
    BitingEnemy::init();
    deathTime = gameTime() + kLifetime;
}

bool Swarmer::canCollideWith(Body* other)
{
    const GameBody* body = dynamic_cast<const GameBody*>(other);
    return !(body && (body->sideFlags.has(kSideEnemy) || body->bodyKind == kPlayerKind));
}

void Swarmer::setLevel(int newLevel)
{
    level = newLevel;
    const int i = levelSlot(newLevel);
    if (i < 0)
        return;
    touchDamage = kLevels[i].touchDamage;
    speed = kSwarmerSpeed;
    setTexture(kLevels[i].image);
}

void Swarmer::setLevelStats(int newLevel)
{
    const int i = levelSlot(newLevel);
    if (i >= 0)
        health = kLevels[i].health;
}
