/*
 * Helpers that level objects share: they bound numbers from level files and saves, cap repeated
 * pushes, start sounds and effects, take out fallen bodies and report faulty level wiring. Text
 * passes through one clamp before it reaches a position or speed. The reports all go through
 * reportLevelObjectProblem, which names the current level and the object. The game, sound and
 * HUD-side services are looked up at each call, and a helper does without one that is absent.
 */
#include "objects/LevelObjectValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/app/LevelFile.h"
#include "core/console/GameVar.h"
#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "core/world/BodyFactory.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/Trigger.h"
#include "objects/enemies/SearchLight.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/sound/ISound.h"

namespace {

// Effects start a little in front of the body so it does not hide them.
const float kEffectRaise = 0.2f;

float bounded(double value, float limit)
{
    // This has to come before the clamp: std::min keeps its first argument when a comparison with
    // NaN fails, so NaN would come out as +limit. Infinity becomes 0 here too, while a finite 2e7
    // with a limit of 1e7 becomes 1e7.
    if (!std::isfinite(value))
        return 0.0f;
    return static_cast<float>(std::max<double>(-limit, std::min<double>(limit, value)));
}

} // namespace

float boundedLevelFloat(const std::string& text, float limit)
{
    return bounded(std::atof(text.c_str()), limit);
}

void readBoundedVector(const std::string& text, Vector& value, float limit)
{
    value.fromString(text);
    // Each component is bounded on its own, so a vector with one oversized component changes
    // direction as well as length.
    value.setXYZ(bounded(value.x, limit), bounded(value.y, limit), bounded(value.z, limit));
}

void addBoundedSpeed(Vector& velocity, const Vector& push)
{
    // Squares are summed in double: a component of 1e20 squares to 1e40, which a float cannot
    // hold.
    auto length = [](const Vector& v) {
        return std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                         static_cast<double>(v.z) * v.z + static_cast<double>(v.w) * v.w);
    };
    // Measured before the push is added. A body already faster than the clamp keeps its present
    // speed as the limit, so a push can turn or slow it but not speed it up.
    const double limit = std::max<double>(kMaxBodySpeed, length(velocity));
    velocity += push;
    const double now = length(velocity);
    // A sum that is infinite or NaN has no usable direction to scale, so the body is stopped
    // instead.
    if (!std::isfinite(now)) {
        velocity.setXYZ(0.0f, 0.0f, 0.0f);
        velocity.w = 0.0f;
    } else if (now > limit) {
        // One factor for all four components keeps the direction: a length of 1000 against a limit
        // of 500 halves each of them.
        const float scale = static_cast<float>(limit / now);
        velocity.setXYZ(velocity.x * scale, velocity.y * scale, velocity.z * scale);
        velocity.w *= scale;
    }
}

void setSavedFloat(TiXmlElement* element, const char* name, float value)
{
    // The largest float needs 48 characters in this form: sign, 39 digits, point, six places and
    // the terminating zero.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    setStringAttribute(element, name, buffer);
}

float getSavedFloat(const TiXmlElement* element, const char* name, float limit)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    return text ? boundedLevelFloat(text, limit) : 0.0f;
}

void getSavedVector(const TiXmlElement* element, const char* name, Vector& value, float limit)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    if (text)
        readBoundedVector(text, value, limit);
}

bool getSavedBool(const TiXmlElement* element, const char* name)
{
    return element && parseBool(element->Attribute(name));
}

void playLevelSound(int key, const Vector& at)
{
    if (ISound* sound = gameplaySound())
        sound->playKeyAt(key, at, 0);
}

void burstEffectAt(const std::string& id, const Vector& at)
{
    // An id that yields no system is passed over silently. Both endpoints are the same point, so
    // the effect has no extent between them.
    if (ParticleSystem* effect = particleManager.createSystem(id)) {
        const Vector raised(at.x, at.y, at.z + kEffectRaise);
        effect->setEndpoints(raised, raised);
        effect->emitInitialBurst();
    }
}

bool fellOutOfLevel(const Body* body)
{
    Game* game = gameplayGame();
    // A body that still has a tree node is inside the level, and without the gravity variable
    // there is no telling which way is down.
    if (!game || !body || body->quadTreeNode || body->isImmovable() || !game->gravity)
        return false;
    // The product is negative when gravity pulls this body down; a negative multiplier turns the
    // pull round. Written as a negation, the test also turns away NaN. A body still rising is left
    // alone, since it may come back.
    if (!(game->gravity->floatValue * body->gravitymultiplier < 0.0f) || body->vel.y > 0.0f)
        return false;
    const QuadTree& root = game->quadTree;
    // With the centre at y 0 and a half size of 1000, a body counts as fallen below -1000. A tree
    // without size has no bottom to fall through.
    return root.halfSize > 0.0f && body->pos.y < root.centre.y - root.halfSize;
}

void removeFallenBody(GameBody* body)
{
    // The owner is told first and the pointer then cleared, so neither refers to the other once
    // the body is handed over for removal.
    if (body->owner) {
        body->owner->removeChild(body);
        body->owner = nullptr;
    }
    body->releaseChildren();
    body->solid = false;
    if (Game* game = gameplayGame())
        game->killBody(body);
}

void reportLevelObjectProblem(const Body* body, const std::string& problem)
{
    const Game* game = gameplayGame();
    reportLevelProblem(levelFilePath(game ? game->currentLevelName : std::string()) + ": object '" + body->idname +
                       "' of type \"" + body->type + "\" " + problem);
}

bool answersTriggers(const Body* body)
{
    const GameBody* receiver = dynamic_cast<const GameBody*>(body);
    return receiver && receiver->answersTriggers();
}

void reportTargetsThatIgnoreTriggers(const Body* source)
{
    // Keyed by the text shown, not by the body: three switches that share an id name give one
    // report, while a switch and a teleporter of the same name give two.
    std::vector<std::string> told;
    for (const Body* target : source->targetBodies) {
        if (!target || answersTriggers(target))
            continue;
        const std::string what = "'" + target->idname + "' of type \"" + target->type + "\"";
        if (std::find(told.begin(), told.end(), what) != told.end())
            continue;
        told.push_back(what);
        reportLevelObjectProblem(source, "targets " + what + ", which does nothing when triggered");
    }
}

void reportTargetsNeverFired(const Body* source)
{
    if (source && !source->targets.empty())
        reportLevelObjectProblem(source, "has \"targets\" \"" + source->targets + "\", but a \"" + source->type +
                                             "\" never fires its targets; they are left alone");
}

// A null activator fails both casts and gives false, so it counts as a fresh arrival, as does an
// activator of any other kind.
bool firedAgainForAStay(const GameBody* activator)
{
    if (const Trigger* trigger = dynamic_cast<const Trigger*>(activator))
        return trigger->firedDuringStay();
    const SearchLight* light = dynamic_cast<const SearchLight*>(activator);
    return light && light->firedDuringStay();
}

// The caller keeps `reported` between calls. It silences repeated reports but does not change the
// answer, and it stays false while there is no spawner to name.
bool spawnableType(const Body* spawner, const std::string& type, bool& reported)
{
    Game* game = gameplayGame();
    const BodyFactory* factory = game ? game->getBodyFactory() : nullptr;
    // The Game keeps one player for the whole run; a spawned one would outlive every level.
    const bool player = type == "player";
    // "player" is refused even when the factory knows it. Without a game or factory every type
    // counts as unknown.
    if (!player && factory && factory->knows(type))
        return true;
    if (!reported && spawner) {
        reported = true;
        reportLevelObjectProblem(spawner, player ? "spawns \"player\", but the game has one player of its own; it spawns "
                                                   "nothing"
                                                 : "spawns \"" + type + "\", a type this game does not know; it spawns nothing");
    }
    return false;
}
