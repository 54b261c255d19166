#pragma once
#include <string>

#include "core/util/Vector.h"

class ParticleSystem;

// Damage and effect helpers shared by weapons, projectiles, explosions and dying bodies.

// A started particle system of that definition with both end points at `pos`; owned by the
// particle manager. Null only when the manager has no definition at all.
ParticleSystem* startParticleSystemAt(const std::string& id, const Vector& pos);
// The same from `from` to `to`.
ParticleSystem* startParticleSystemAt(const std::string& id, const Vector& from, const Vector& to);

// Throws 2 to 5 gibs from `pos`, as many as the rules' gib budget allows, and flashes the
// screen red; nothing at all when the budget grants none or no DefaultGameplay runs.
void spawnGibs(float minSpeed, float maxSpeed, float minSize, float maxSize, const Vector& pos);

// Throws `count` cash pickups worth 1 each from `pos` in random directions, each at a speed
// between minSpeed and maxSpeed; none when count is 0 or less.
void dropCash(int count, float minSpeed, float maxSpeed, const Vector& pos);

class Body;

// True when both are on the player's side: what that side fires (shots, rockets, grenades, the
// hook) passes its own, the player's drones and the friendly fighter, which crowd round
// whatever he aims at. Area damage spares them in the same way.
bool passesOwnSide(const Body* shooter, const Body* body);

// True for what shots pass and that moves about: gibs and thrown cash. Rockets, plasma bolts
// and grenades fly through it and the hook does not stick to it, as shots pass it; bursting
// on the gibs of the enemy just killed, a rocket never reached the next one.
bool isFlyingDebris(const Body* body);

// Pushes every body the root QuadTree finds within `radius` of `centre` (the source too),
// away from a point 0.1 below the centre, and deals the full `damage` to every GameBody in
// reach but the source. A player-side source does not hurt player-side bodies.
void radiusDamage(const Vector& centre, Body* source, float radius, float force, int damage,
    int damageType);

// Traces start -> end and hits the first solid body that is not the owner and does not let
// shots pass; a GameBody target is pushed by `knockback` and hurt when it can be. `hitOut`
// (may be null) receives the point hit, or `end` when nothing was hit.
void hitScanAttack(const Vector& start, const Vector& end, Body* owner, Vector* hitOut,
    float knockback, int damage, int damageType);

// The same through every entity until solid level geometry stops it; each GameBody passed
// is pushed and hurt with damage type 64. `hitOut` gets the stopping point, or `end`.
void piercingHitScanAttack(const Vector& start, const Vector& end, Body* owner, Vector* hitOut,
    float knockback, int damage);

// A white flash of the whole screen that fades in half a second (explosions).
// Where a body let go at `spot`, on a line out from `origin`, appears: there when no wall,
// door or other fixed body stands in the way (`reach`: the body's half size), else as far the
// other way, else at `origin`. A wall by the thrower must not put it in the next room.
// `releaser`, when given, does not count as being in the way.
Vector releaseSpot(const Vector& origin, const Vector& spot, float reach, const Body* releaser = nullptr);

void flashExplosionOverlay();

// Pieces of a weapon's shot, shared by the hit-scan weapons.

// Where a shot leaves its owner: just inside the owner's rim along `direction`, or at `origin`
// when something solid lies before that point.
Vector shotStart(Body* owner, const Vector& origin, const Vector& direction);
// `start` when the way from `origin` (the owner's centre) to it is clear of what the owner's
// shots stop at, else `origin`. The rim is the owner's radius, its farthest corner: a big square owner (a
// boss) puts it well past its sides, so by a thin wall its shot started on the wall's far side,
// and one pressed against the player started past him and missed.
Vector clearShotStart(Body* owner, const Vector& origin, const Vector& start);
// The weapon's damage, scaled by the owner's when it is a GameBody (quad damage).
int scaledShotDamage(Body* owner, int damage);
// `end` moved sideways to `direction` by a random amount of up to `spread`; a spread of 0
// leaves it where it is.
Vector spreadShotEnd(const Vector& end, const Vector& direction, float spread);
// Bullet hit and spark at the point a shot struck.
void spawnImpactEffects(const Vector& hit);
// A short streak somewhere along start -> hit that never passes the hit; none for a shot of
// no length.
void spawnTracer(const Vector& start, const Vector& hit);
// A beam system of that id laid from start to hit.
void spawnBeam(const std::string& id, const Vector& start, const Vector& hit);
// A weapon's shot sound at `pos`: an enemy's weapon uses its fixed mixer channel, the
// player's any free one. Nothing without a sound system.
void playWeaponSound(bool enemyWeapon, int key, int channel, const Vector& pos);
