#pragma once
#include <map>
#include <string>

#include "core/util/Vector.h"
#include "gameplay/GameBody.h"

// A body launched by a weapon that flies through the level and, when its kind decides,
// explodes: area damage on the owner's behalf, effects, then it dies and the world removes it.
class Projectile : public GameBody {
public:
    Projectile();
    // Builds a factory prototype of that type name.
    explicit Projectile(const std::string& typeName);

    ~Projectile() override;
    Body* newInstance() const override;
    // Never revived; one that has left the level's tree dies without exploding.
    void think(float dt) override;
    // Nothing: projectiles take no level parameters.
    void setParams(const std::map<std::string, std::string>& params) override;
    // The base's state plus the blast and the fuse, so a shot in flight bursts after a load as
    // it would have before the save.
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;

    // Area damage (scaled by the owner's damage factor now), effects, then death.
    // `struck` is what set it off; informational only.
    virtual void explode(const Vector& at, Body* struck);
    // Particles, sound and (unless noFlash) the white screen flash.
    virtual void explosionEffects(const Vector& at);

    // Launch speed, world units per second.
    float speed;
    // Truncated to an int when it explodes.
    float explosionDamage;
    float explosionRadius;
    float explosionForce;
    // Milliseconds from launch to the fuse running out (grenades).
    float lifetime;
    // Game time at which the fuse runs out (grenades).
    float explodeTime;
    // Once set every contact and the fuse are ignored.
    bool exploded;
    int damageType;
    // Enemy weapons do not flash the player's screen.
    bool noFlash;

    // The longest fuse a grenade is given (the definition file's limit on "lifetime").
    static constexpr float kMaxFuseMs = 60000.0f;
};

// The collision filter of the hook and the grenade: everything but the player.
bool projectileCollidesWithNonPlayer(Body* other);

class Body;

// Pieces of a launch shared by the projectile weapons.

// The game clock's last step, in seconds (what a fresh projectile sweeps its bounds over).
float lastTickSeconds();
// A particle system of that id started at the projectile's position (raised 0.2), attached so
// that it follows, kept drawing off screen, and stopping `stopDelay` seconds after release.
void attachTrail(Body* projectile, const std::string& id, float stopDelay);
// Links the projectile to an owner that is a GameBody and hands it to the world.
// Without a Game the projectile is deleted.
void spawnProjectile(Projectile* projectile, Body* owner);
