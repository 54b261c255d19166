#pragma once
#include <string>

#include "core/util/Vector.h"

class Body;
class GameBody;
class TiXmlElement;

// Bounds for numbers that level files and save games hand to the moving level objects. A
// value that is no number, or is out of range, would carry a body out of the world or turn
// its position into NaN within one step.
constexpr float kLevelDistanceLimit = 1e7f;   // offsets and positions, world units
constexpr float kLevelSpeedLimit = 1e5f;      // units per second
constexpr float kLevelTimeLimit = 1e9f;       // milliseconds, durations and game times

// atof of the text; not a number (or infinite) gives 0, the rest is clamped to +-limit.
float boundedLevelFloat(const std::string& text, float limit);
// Vector::fromString into `value`, then each component bounded as above.
void readBoundedVector(const std::string& text, Vector& value, float limit);

// Saved state: floats written with six places after the point, read back bounded; a missing
// number reads as 0, a missing vector leaves `value` as it is.
void setSavedFloat(TiXmlElement* element, const char* name, float value);
float getSavedFloat(const TiXmlElement* element, const char* name, float limit);
void getSavedVector(const TiXmlElement* element, const char* name, Vector& value, float limit);
// A missing bool reads as false.
bool getSavedBool(const TiXmlElement* element, const char* name);

// `velocity` += `push`, its length (over all four components) held to the body speed clamp,
// or to the length it had when that was more: pads and attractors that add to a speed again
// and again must not grow it without end, nor cut down a speed the level gave.
void addBoundedSpeed(Vector& velocity, const Vector& push);

// Plays a sound key once at a world position; nothing without a sound system.
void playLevelSound(int key, const Vector& at);
// One burst of a particle effect at `at` raised 0.2 in z; the system is not kept.
void burstEffectAt(const std::string& id, const Vector& at);

// "<level file>: object '<idname>' of type "<type>" " + problem, reported as a level problem.
void reportLevelObjectProblem(const Body* body, const std::string& problem);

// Whether a trigger does anything to the body: kinds that keep GameBody's empty trigger (the
// trigger, switch, teleporter, markers, pickups, enemies...) and bodies that are no GameBody
// (walls) do nothing when an object fires them.
bool answersTriggers(const Body* body);
// Each target of `source` that does nothing when triggered, reported once per id name and type
// against the level file: wiring a trigger to a switch or another trigger looks right in the
// file and does nothing in play.
void reportTargetsThatIgnoreTriggers(const Body* source);

// For kinds that never pass an event on (a checkpoint, a spawner, an exit, the markers...):
// "targets" given to one is reported against the level file, since they are left alone.
void reportTargetsNeverFired(const Body* source);

// Whether the activator fires only because the player stays where it found him: a trigger fires
// again at each disarm while he stands in it, a search light again while he stays in its light.
// Receivers that act once per arrival (a checkpoint's save, a wave's start) pass over these.
bool firedAgainForAStay(const GameBody* activator);

// Whether the game's factories make a kind of that type name. When they do not, the first
// call for the spawner (`reported` false) says so against the level file and the spawner.
bool spawnableType(const Body* spawner, const std::string& type, bool& reported);

// A movable body that gravity pulls down and that has dropped out of the bottom of the
// level's tree: nothing can reach it there and it never comes back.
bool fellOutOfLevel(const Body* body);
// Takes such a body out quietly: it leaves its owner (which may then make another), lets its
// children go and is removed at the end of the step; no death effects, no triggers.
void removeFallenBody(GameBody* body);
