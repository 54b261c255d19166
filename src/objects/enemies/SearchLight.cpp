/*
 * Swings a triangle of light around a fixed point and fires the lamp's targets when the player is
 * caught in it. The update step moves the angle and rebuilds the corners; think tests the player
 * against that triangle and sets or clears the target; setTarget decides whether enough time has
 * passed to fire again; drawOverlay colours the same corners by whether there is a target. Angle,
 * direction and the two timers are saved, along with the time of a running sighting, so that a
 * load carries on in the middle of a sweep.
 */
#include "objects/enemies/SearchLight.h"

#include <cmath>

#include <tinyxml.h>

#include "core/util/Geometry.h"
#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "objects/LevelObjectValues.h"
#include "objects/enemies/Sight.h"
#include "presentation/render/IRenderer.h"

// conePoints and coneColours hold addresses of this object's own fields, so a memberwise copy
// would still point at the original's cone. Both far corners share edgeColour, so one write
// recolours the whole far edge.
SearchLight::SearchLight()
    : Emplacement("searchlight"),
      startAngle(0),
      endAngle(0),
      minAngle(0),
      sweepingUp(true),
      speed(0.0f),
      currentAngle(0.0f),
      coneWidth(0.0f),
      coneLength(0.0f),
      retriggerInterval(0.0f),
      nextTriggerTime(0.0f),
      pauseTime(0.0f),
      pausedUntil(0.0f),
      idleLineColour(255, 0, 0, 255),
      alertLineColour(0, 255, 0, 255),
      idleEdgeColour(150, 0, 0, 255),
      alertEdgeColour(0, 150, 0, 255),
      conePoints{&apex, &firstCorner, &secondCorner},
      coneColours{&apexColour, &edgeColour, &edgeColour}
{
    thinkInterval = 25.0f;
    takedamage = false;
    showdamage = false;
    aimDirection.setXYZ(0.0f, 0.0f, 0.0f);
    edgePulse.min = 50.0f;
    edgePulse.max = 100.0f;
    edgePulse.current = 90.0f;
    edgePulse.rising = true;
    edgePulse.speed = 256.0f;
}

SearchLight::SearchLight(const std::string& typeName) : SearchLight()
{
    type = typeName;
}

SearchLight::~SearchLight() = default;

Body* SearchLight::newInstance() const
{
    return new SearchLight();
}

void SearchLight::setParams(const std::map<std::string, std::string>& levelParams)
{
    EnemyBase::setParams(levelParams);
    for (const auto& entry : levelParams) {
        const std::string& name = entry.first;
        const std::string& value = entry.second;
        if (compareNoCase(name, "startangle") == 0)
            startAngle = boundedInt(value, -kMaxAngle, kMaxAngle);
        else if (compareNoCase(name, "endangle") == 0)
            endAngle = boundedInt(value, -kMaxAngle, kMaxAngle);
        else if (compareNoCase(name, "minangle") == 0)
            minAngle = boundedInt(value, -kMaxAngle, kMaxAngle);
        else if (compareNoCase(name, "speed") == 0) {
            speed = boundedLevelFloat(value, kLevelSpeedLimit);
            // A negative speed turned the lamp away from the end it sweeps towards, so it
            // never got there: it spun round and round, its angle growing without bound. It
            // sweeps between its angles, downwards first.
            if (speed < 0.0f) {
                speed = -speed;
                sweepingUp = false;
            }
        }
        else if (compareNoCase(name, "conewidth") == 0)
            coneWidth = boundedLevelFloat(value, kLevelDistanceLimit);
        else if (compareNoCase(name, "conelength") == 0)
            coneLength = boundedLevelFloat(value, kLevelDistanceLimit);
        else if (compareNoCase(name, "untriggertimer") == 0)
            retriggerInterval = boundedLevelFloat(value, kLevelTimeLimit);
        else if (compareNoCase(name, "timepaused") == 0)
            pauseTime = boundedLevelFloat(value, kLevelTimeLimit);
    }
}

void SearchLight::syncState() {}

void SearchLight::applyStartState()
{
    // Nothing here holds the start between the two ends: a lamp sweeping up from above endAngle is
    // put on endAngle by its first moving step.
    currentAngle = static_cast<float>(startAngle);
}

void SearchLight::update(float dt)
{
    const float now = gameTime();
    edgePulse.update(dt);
    // A resting sweep neither moves nor turns, so a min angle above the end angle still
    // rests at each end instead of flipping at every step.
    if (pausedUntil < now) {
        currentAngle += sweepingUp ? speed * dt : -speed * dt;
        // The overshoot is cut off before the turn. With an end angle of 45 and speed 30, a step
        // of 0.1 from 44 gives 47, which becomes 45; the lamp then rests until pauseTime has
        // passed and sweeps down.
        if (sweepingUp && currentAngle > endAngle) {
            currentAngle = static_cast<float>(endAngle);
            sweepingUp = false;
            pausedUntil = now + pauseTime;
        } else if (!sweepingUp && currentAngle < minAngle) {
            currentAngle = static_cast<float>(minAngle);
            sweepingUp = true;
            pausedUntil = now + pauseTime;
        }
    }
    // 0 degrees points straight down, 90 along +x.
    const float a = (currentAngle + 90.0f) * 3.1415927f / 180.0f;
    // At 0 degrees a is 90, giving the axis (0, -1) and the side (1, 0). coneWidth is applied to
    // both sides, so it is half the far edge: length 200 and width 40 put the corners at (-40,
    // -200) and (40, -200) from the lamp.
    Vector axis(-std::cos(a), -std::sin(a), 0.0f);
    axis.normalise();
    const Vector side(-axis.y, axis.x, 0.0f);
    const Vector far = pos + axis * coneLength;
    const Vector first = far - side * coneWidth;
    const Vector second = far + side * coneWidth;
    farCentre.setXYZ(far.x, far.y, far.z);
    firstCorner.setXYZ(first.x, first.y, first.z);
    secondCorner.setXYZ(second.x, second.y, second.z);
    apex.setXYZ(pos.x, pos.y, pos.z);
}

// Flattened to z = 0 because drawOverlay lifts the shared corners to its drawing height, which
// must not reach the overlap test.
std::vector<Vector> SearchLight::coneTriangle() const
{
    return {Vector(apex.x, apex.y, 0.0f), Vector(firstCorner.x, firstCorner.y, 0.0f),
            Vector(secondCorner.x, secondCorner.y, 0.0f)};
}

void SearchLight::think(float dt)
{
    GameBody::think(dt);
    if (inlimbo || dying)
        return;
    Player* player = gameplayPlayer();
    if (!player || player->notarget)
        return;
    Vector offset = player->pos - pos;
    offset.w = 0.0f;
    if (!(offset.normalise() < kWatchRange))
        return;
    // The overlap uses the corners from the latest update. canSee is asked only when the player is
    // lit, and both must hold for him to become the target.
    const bool lit = circleOverlapsPolygon(player->projectedPos, player->sweptRadius, coneTriangle());
    if (lit && canSee(player, this, true))
        setTarget(player);
    else
        clearTarget();
}

void SearchLight::setTarget(GameBody* newTarget)
{
    const float now = gameTime();
    // The sighting a save was made in goes on after its load.
    const bool stillSeen = newTarget && (newTarget == target || (resumeTarget && !target));
    EnemyBase::setTarget(newTarget);
    if (!(nextTriggerTime < now))
        return;
    // Set before the targets fire, so one that asks firedDuringStay() while being triggered gets
    // the answer for this firing.
    firingForSighting = stillSeen;
    triggerTargetsAs(this);
    nextTriggerTime = now + retriggerInterval;
}

void SearchLight::clearTarget()
{
    EnemyBase::clearTarget();
}

void SearchLight::drawOverlay(IRenderer* renderer)
{
    if (!renderer)
        return;
    renderer->enableBlend(true);
    renderer->blendAdditive();
    renderer->enableTexturing(false);
    const bool alert = target != nullptr;
    const RGBAColour& line = alert ? alertLineColour : idleLineColour;
    apexColour = line;
    edgeColour = alert ? alertEdgeColour : idleEdgeColour;
    // The pulse replaces the 255 alpha of the chosen edge colour and is held to its range of 50 to
    // 100, so a current value of 104 draws as 100.
    edgeColour.a = edgePulse.current < edgePulse.min ? edgePulse.min
                                                     : (edgePulse.current > edgePulse.max ? edgePulse.max : edgePulse.current);
    renderer->colour(line);
    renderer->drawLine2DWidth(pos.x, pos.y, firstCorner.x, firstCorner.y, 1.0f);
    renderer->drawLine2DWidth(pos.x, pos.y, secondCorner.x, secondCorner.y, 1.0f);
    const float z = zShift + 0.01f;
    // These writes last only until the next update, which sets the corners and apex from pos
    // again.
    apex.z = z;
    firstCorner.z = z;
    secondCorner.z = z;
    renderer->drawColouredFan(3, conePoints, coneColours);
    restoreDrawState(renderer);
}

void SearchLight::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    if (!custom)
        return;
    currentAngle = getSavedFloat(custom, "currentangle", static_cast<float>(kMaxAngle));
    sweepingUp = getSavedBool(custom, "direction");
    nextTriggerTime = getSavedFloat(custom, "untriggertime", kLevelTimeLimit);
    pausedUntil = getSavedFloat(custom, "pauseduntil", kLevelTimeLimit);
    // The presence of the attribute is itself the flag: it is written only while there is a
    // target. The pointer is not restored here; the first setTarget after the load treats the
    // player as still seen.
    resumeTarget = custom->Attribute("targetsince") != nullptr;
    resumedTargetSince = resumeTarget ? getSavedFloat(custom, "targetsince", kLevelTimeLimit) : 0.0f;
}

void SearchLight::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    if (!custom)
        return;
    setSavedFloat(custom, "currentangle", currentAngle);
    setBoolAttribute(custom, "direction", sweepingUp);
    // The saved name is "untriggertime", the moment of the next allowed firing; the level
    // parameter "untriggertimer" is the interval. Renaming either side alone would lose the value
    // on load.
    setSavedFloat(custom, "untriggertime", nextTriggerTime);
    setSavedFloat(custom, "pauseduntil", pausedUntil);
    // Its target is only ever the player, whom the save holds apart.
    if (target)
        setSavedFloat(custom, "targetsince", targetSince);
}
