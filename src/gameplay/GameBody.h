#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/util/BitFlags.h"
#include "core/util/Vector.h"
#include "core/world/Body.h"

class TiXmlElement;

// Codes carried by every damage: one bit per source, -1 for touch hazards.
namespace DamageType {
constexpr int pistol = 1;
constexpr int plasma = 2;
constexpr int shotgun = 4;
constexpr int chaingun = 8;
constexpr int grenade = 16;
constexpr int rocket = 32;
constexpr int railgun = 64;
constexpr int lightning = 128;
constexpr int swarm = 256;
constexpr int explosion = 512;
constexpr int melee = 1024;
constexpr int bossBlock = 2048;
constexpr int hazard = -1;
} // namespace DamageType

// hitFlags: hit-scan shots pass through the body.
constexpr unsigned kHitFlagShotsPass = 2;
// sideFlags: which side a body fights on.
constexpr unsigned kSideEnemy = 2;
constexpr unsigned kSidePlayer = 4;

// How long a body with lives left stays hidden before it comes back.
constexpr float kLimboMilliseconds = 3000.0f;

// Base of every game object: health and armour, the damage pipeline, lives with limbo and
// revival, power-up state, an owner with its children, and trigger(), the one message level
// objects send each other. Times are game times in milliseconds (gameTime()).
class GameBody : public Body {
public:
    GameBody();
    // Builds a factory prototype of that type name.
    explicit GameBody(const std::string& typeName);

    // Overrides of Body, in slot order.
    // Leaves the owner and lets the children go, so neither side keeps a dangling pointer.
    ~GameBody() override;
    Body* newInstance() const override;
    void die() override;
    // Limbo and revival.
    void think(float dt) override;
    // "health" (also the maximum and initial health) and "lives".
    void setParams(const std::map<std::string, std::string>& params) override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    // Finds the owner again by ownerid.
    void resolveLinks() override;

    // New virtual operations, in slot order.
    virtual void giveHealth(int n);
    virtual void takeDamage(int amount, int damageType);
    virtual bool canBeDamagedBy(int damageType);
    virtual int adjustIncomingDamage(int amount, int damageType);
    virtual void setHealth(int value);
    virtual int getHealth();
    virtual void giveArmour(int n);
    // Armour takes the hit up to its own value; *absorbed gets what it took.
    virtual void absorbDamageWithArmour(int damage, int* absorbed);
    virtual void setArmour(int value);
    virtual int getArmour();
    // Drops the first matching entry and counts one child fewer alive; nothing when absent.
    virtual void removeChild(GameBody* child);
    // Every child loses its owner; numalive is left alone.
    virtual void releaseChildren();
    virtual void spawnDeathEffects();
    virtual void spawnPainEffect();
    virtual void trigger(GameBody* activator);
    // Whether trigger does anything; every kind that overrides it says so, so that the level's
    // author hears of a trigger wired to something that ignores it.
    virtual bool answersTriggers() const { return false; }
    virtual int scaleOutgoingDamage(int n);
    virtual void spawnFloatingText(const Vector& at, const std::string& font, int fontSize, bool shadow, float scale,
                                   const std::string& text);
    // trigger(this) on every GameBody of targetBodies, in order.
    virtual void triggerTargets();

    // trigger(activator) on every GameBody of targetBodies, in order, passing over bodies that
    // were killed and wait for removal at the end of the step.
    void triggerTargetsAs(GameBody* activator);

    // Makes `newOwner` (may be null) this body's owner and adds this body to its children,
    // leaving the previous owner's list first. numalive is not changed.
    void setOwner(GameBody* newOwner);

    int health;
    int maxhealth;
    int armour;
    int maxarmour;
    bool takedamage;
    bool dying;
    bool showdamage;
    float deathtime;
    float deathdelay;
    float nextpaintime;
    bool notarget;
    // Not owned.
    GameBody* owner;
    BitFlags hitFlags;
    BitFlags sideFlags;
    bool hasquad;
    float damagefactor;
    float quadtime;
    int numalive;
    int maxalive;
    // Not owned.
    std::vector<GameBody*> children;
    int ownerid;
    bool godMode;
    bool hasinvinc;
    float damagetakenfactor;
    float invinctime;
    int numlives;
    bool inlimbo;
    float revivetime;
    int initialhealth;
    bool gibbable;
};
