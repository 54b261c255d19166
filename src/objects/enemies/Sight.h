#pragma once

class GameBody;
class Vector;

// True when the first thing on the line from the viewer's position to the target's that
// blocks the view is the target itself. Level geometry, doors and armed bodies block;
// water, lava, neutral objects and the viewer itself do not. With passEnemies every
// enemy-side body lets the view through (the target too, so the answer is then false for
// an enemy target). A swarm drone looks through the player. Needs a running level.
bool canSee(GameBody* target, GameBody* viewer, bool passEnemies);

// Pushes velocity along direction * acceleration, the sideways (x) part of the push at a
// fifth, then caps the speed at maxSpeed. No time step: the effect depends on how often
// the caller thinks.
void steerTowards(Vector& velocity, const Vector& direction, float acceleration, float maxSpeed);
