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
