/*
 * Gives a level object its shape, motion, links to other objects and saved state. Local corners
 * are offsets from pos, world corners are those offsets plus pos, the box is measured from the
 * world corners, and sweepBounds reports the box to BodyGrid. A step moves pos in integrate, which
 * sweeps the box but leaves the world corners to its caller. Links and watches are recorded on
 * both bodies, so whichever goes first can clear the other's pointers.
 */
#include "core/world/Body.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <tinyxml.h>

#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "core/world/BodyGeometry.h"
#include "core/world/BodyGrid.h"
#include "core/world/BodyParticleSystemObserver.h"
#include "presentation/fx/ParticleSystem.h"

namespace {

const double kPi = 3.14159265358979323846;

// Below this an area counts as none: the centroid formula would divide by it.
const float kMinArea = 1e-6f;

// Twice the signed area and the centroid's sums, in doubles and about the first corner: far
// from the origin the products of whole coordinates lose the small area of a pickup-sized
// polygon in a float.
struct RelativeSums {
    double twiceArea = 0.0, cx = 0.0, cy = 0.0;
};

// Splits the polygon into a fan of triangles sharing corner 0 and adds up their cross products.
// Fewer than three corners skip the loop, so v[0] is not read and the sums stay 0. Reversing the
// corner order flips the sign of all three sums.
RelativeSums relativeSums(const CornerList& v)
{
    RelativeSums sums;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        const double ax = double(v[i].x) - v[0].x, ay = double(v[i].y) - v[0].y;
        const double bx = double(v[i + 1].x) - v[0].x, by = double(v[i + 1].y) - v[0].y;
        const double c = ax * by - bx * ay;
        sums.twiceArea += c;
        sums.cx += (ax + bx) * c;
        sums.cy += (ay + by) * c;
    }
    return sums;
}

// The centroid in doubles, for polygons whose float sums fail; false when it has no area.
bool relativeCentroid(const CornerList& v, Vector& centre)
{
    const RelativeSums sums = relativeSums(v);
    // Twice the area is compared with twice the limit, so the limit applies to the area itself. On
    // failure centre keeps its old value.
    if (std::fabs(sums.twiceArea) < 2.0 * kMinArea)
        return false;
    // Three times twiceArea is six times the area. A 2 by 2 square with its first corner at (10,
    // 10) gives twiceArea 8 and cx 24, so x is 10 + 24 / 24 = 11. The sign of the winding cancels
    // in the division.
    centre = Vector(static_cast<float>(v[0].x + sums.cx / (3.0 * sums.twiceArea)),
                    static_cast<float>(v[0].y + sums.cy / (3.0 * sums.twiceArea)), 0.0f);
    return true;
}

// Removes every entry, because a body linked or watched several times is listed several times.
void eraseAll(std::vector<Body*>& list, Body* body)
{
    list.erase(std::remove(list.begin(), list.end(), body), list.end());
}

// Removes one entry, matching the one that a single addTarget or watch put in; further links to
// the same body stay.
void eraseFirst(std::vector<Body*>& list, Body* body)
{
    auto it = std::find(list.begin(), list.end(), body);
    if (it != list.end())
        list.erase(it);
}

std::string floatAttributeText(float value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

std::string describe(const Body* body)
{
    return "'" + body->idname + "' (" + body->type + ")";
}

} // namespace

// mass and invMass start as reciprocals (100 and 0.01) and have to be changed together, since
// applyForce reads only invMass while isImmovable reads only mass. The body has no corners until a
// make method or addVertex supplies them.
Body::Body()
    : touchInfo(),
      mass(100.0f),
      invMass(0.01f),
      friction(0.01f),
      restitution(0.05f),
      staticFrictionSpeed(0.1f),
      gravitymultiplier(1.0f),
      liquidfriction(0.0f),
      radius(0.0f),
      sweptRadius(0.0f),
      nonmassmover(false),
      solid(true),
      entity(false),
      onGround(false),
      noclip(false),
      inliquid(false),
      inliquidlastframe(false),
      cancleanup(false),
      alwaysActive(true),
      yieldsToGround(false),
      bounds(),
      quadTreeNode(nullptr),
      bodyKind(0),
      outlinecolour(0, 0, 0, 0),
      type("default"),
      idname("generic"),
      autoid(0),
      visible(true),
      outlined(true),
      outlinewidth(1),
      texhshift(0.0f),
      texvshift(0.0f),
      texhscale(1.0f),
      texvscale(1.0f),
      texrotate(0.0f),
      textured(false),
      clampTexture(false),
      inView(false),
      zShift(0.0f),
      isfiring(false),
      thinks(false),
      thinkInterval(200.0f),
      nextthink(0.0f),
      cameraCatchingUp(false),
      particleSystemObserver(this),
      bHasGlow(false),
      glowSteps(0),
      textureId(-1),
      angle(0.0f)
{
}

// By now the subclass part is gone, so the virtual releaseParticleSystems runs in Body's own
// version. A subclass that needs its override run must call it from its own destructor.
Body::~Body()
{
    releaseParticleSystems();
    unlinkAll();
}

// Returns a body with constructor defaults, not a copy of this one, and the caller owns it.
// BodyFactory::create calls this on its prototypes, so a subclass without an override would yield
// a plain Body; an override may return null to decline.
Body* Body::newInstance() const
{
    return new Body();
}

// Adds four corners centred on pos to whatever the lists already hold, so a second call leaves
// eight. The box is not measured here: calculateBounds has to follow.
void Body::makeRectangle(float w, float h, const RGBAColour& colour)
{
    const float hw = w / 2.0f;
    const float hh = h / 2.0f;
    // One allocation per list instead of their growth by doubling (tree nodes make many).
    localVertices.reserve(localVertices.size() + 4);
    vertexColours.reserve(vertexColours.size() + 4);
    texCoords.reserve(texCoords.size() + 4);
    localVertices.emplace_back(-hw, -hh, 0.0f);
    localVertices.emplace_back(hw, -hh, 0.0f);
    localVertices.emplace_back(hw, hh, 0.0f);
    localVertices.emplace_back(-hw, hh, 0.0f);
    for (int i = 0; i < 4; ++i)
        vertexColours.push_back(colour);
    texCoords.emplace_back(0.0f, 0.0f);
    texCoords.emplace_back(1.0f, 0.0f);
    texCoords.emplace_back(1.0f, 1.0f);
    texCoords.emplace_back(0.0f, 1.0f);
    updateWorldVertices(this);
}

void Body::makeRectangleWhite(float w, float h)
{
    makeRectangle(w, h, RGBAColour(255, 255, 255, 255));
}

void Body::makeCircle(float circleRadius, int segments)
{
    // 0 would divide by zero and more than 360 gives a step of 0, which never ends.
    if (segments < 1 || segments > 360) {
        std::cout << "makeCircle: " << segments << " segments for " << describe(this)
                  << ", needs 1 to 360" << std::endl;
        return;
    }
    // The division is whole, so the corner count can exceed segments: 8 gives steps of 45 and 8
    // corners, but 7 gives steps of 51 and 8 corners, the last at 357 degrees.
    const int step = 360 / segments;
    for (int a = 0; a < 360; a += step) {
        // The quarter turn and the minus signs put the first corner at (0, -radius); the one 90
        // degrees on lies at (radius, 0).
        const double theta = (a + 90) * kPi / 180.0;
        localVertices.emplace_back(static_cast<float>(circleRadius * -std::cos(theta)),
                                   static_cast<float>(circleRadius * -std::sin(theta)), 0.0f);
        vertexColours.emplace_back(255, 255, 255, 255);
    }
    updateWorldVertices(this);
}

// Each body has a single touch record, overwritten by its next touch. An onTouch override that
// needs the details later must copy them out.
void Body::touch(Body* other, Body* self, Vector* normal, float timeOfImpact, Vector* contactPoint)
{
    touchInfo->other = other;
    touchInfo->self = self;
    touchInfo->normal = normal;
    touchInfo->timeOfImpact = timeOfImpact;
    touchInfo->contactPoint = contactPoint;
    onTouch(touchInfo.get());
}

void Body::onTouch(TouchInfo*) {}

// A null target enters targetBodies but gets no link record. Adding the same body twice makes two
// records, and removeTarget takes back one at a time.
void Body::addTarget(Body* target)
{
    targetBodies.push_back(target);
    if (target) {
        linkedTo.push_back(target);
        target->linkedFrom.push_back(this);
    }
}

void Body::removeTarget(Body* target)
{
    auto it = std::find(targetBodies.begin(), targetBodies.end(), target);
    if (it == targetBodies.end())
        return;
    targetBodies.erase(it);
    if (target) {
        eraseFirst(linkedTo, target);
        eraseFirst(target->linkedFrom, this);
    }
}

void Body::unlinkAll()
{
    // Taken out first: a body that targets itself appears on both sides.
    std::vector<Body*> from;
    std::vector<Body*> to;
    from.swap(linkedFrom);
    to.swap(linkedTo);
    // A body that referred here several times turns up several times; the first pass clears all
    // its entries and later passes find nothing. The lists were swapped empty above, so a second
    // unlinkAll, such as the destructor's after an earlier call, does nothing.
    for (Body* referrer : from) {
        eraseAll(referrer->targetBodies, this);
        eraseAll(referrer->linkedTo, this);
    }
    for (Body* target : to)
        eraseAll(target->linkedFrom, this);
    targetBodies.clear();

    std::vector<Body*> heardBy;
    std::vector<Body*> heard;
    heardBy.swap(watchers);
    heard.swap(watching);
    for (Body* watcher : heardBy) {
        eraseAll(watcher->watching, this);
        // A body watching itself is not told. A body that watches twice is told twice, so
        // forgetBody must bear repeated calls. During destruction the body passed here is already
        // reduced to its Body part, so overrides should only compare the pointer.
        if (watcher != this)
            watcher->forgetBody(this);
    }
    for (Body* other : heard)
        eraseAll(other->watchers, this);
}

void Body::watch(Body* other)
{
    if (!other)
        return;
    watching.push_back(other);
    other->watchers.push_back(this);
}

// Does nothing without a matching watch, and otherwise removes one record from each side to keep
// the two lists in step.
void Body::unwatch(Body* other)
{
    if (!other)
        return;
    auto it = std::find(watching.begin(), watching.end(), other);
    if (it == watching.end())
        return;
    watching.erase(it);
    eraseFirst(other->watchers, this);
}

// A subclass that calls watch overrides this to drop its own pointer to the body, which may be in
// the middle of its destructor.
void Body::forgetBody(Body*) {}

std::string Body::toString() const
{
    std::string text = " pos: " + pos.toString() + " vel: " + vel.toString() + " type: " + type + " id: " + idname +
                       " targets: " + targets;
    if (!targetBodies.empty()) {
        text += " target pointers: ";
        // targetBodies may hold null, which addTarget accepts; it prints as an empty name.
        for (const Body* target : targetBodies)
            text += (target ? target->idname : std::string()) + ", ";
    }
    text += " mass: " + floatToString(mass) + " invMass: " + floatToString(invMass) +
            " visible: " + (visible ? "1" : "0") + " solid: " + (solid ? "1" : "0") + " camera: " + camera.toString();
    return text;
}

void Body::die() {}

void Body::think(float) {}

void Body::update(float) {}

void Body::setParams(const std::map<std::string, std::string>& levelParams)
{
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "glow") == 0) {
            // The key ignores case but the value does not: "True" switches the glow off.
            bHasGlow = entry.second == "true";
            std::cout << "bHasGlow: " << (bHasGlow ? 1 : 0) << std::endl;
        } else if (compareNoCase(entry.first, "glowsteps") == 0) {
            glowSteps = parseLeadingInt(entry.second);
            std::cout << "glowSteps: " << glowSteps << std::endl;
        }
    }
}

void Body::init() {}

void Body::syncState() {}

void Body::applyStartState() {}

// Measures the box from the world corners, so these must be up to date with pos first.
void Body::calculateBounds()
{
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (size_t i = 0; i < worldVertices.size(); ++i) {
        const Vector& v = worldVertices[i];
        // The old radius takes part in the maximum, so a new measurement can raise it but not
        // lower it.
        radius = std::max(radius, distance2D(v, pos));
        if (i == 0) {
            minX = maxX = v.x;
            minY = maxY = v.y;
        } else {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
    }
    BRect& b = *bounds;
    b.centreX = pos.x;
    b.centreY = pos.y;
    // The sides are distances from pos, which need not be the middle: with pos.x 10 and corners
    // from 8 to 13, left is 2 and right is 3.
    b.left = pos.x - minX;
    b.right = maxX - pos.x;
    b.bottom = pos.y - minY;
    b.top = maxY - pos.y;
    b.sweptLeft = b.left;
    b.sweptRight = b.right;
    b.sweptBottom = b.bottom;
    b.sweptTop = b.top;
    b.updateEdges();
    // A step of 0 puts projectedPos on pos, so the swept box equals the resting one even for a
    // moving body, and the grid learns of it.
    sweepBounds(0.0f);
}

// Centres the box on the point half a step ahead along vel. With vel.x 100, dt 0.1 and sides of
// 10, the centre moves 5 and each side grows to 15, so the box runs from pos.x - 10 to pos.x + 20,
// where the step's far side ends.
void Body::sweepBounds(float dt)
{
    const float half = dt * 0.5f;
    projectedPos.x = pos.x + vel.x * half;
    projectedPos.y = pos.y + vel.y * half;
    projectedPos.z = pos.z + vel.z * half;
    projectedPos.w = pos.w + vel.w * half;
    BRect& b = *bounds;
    // Vector::isZero, without the call.
    if (vel.x == 0 && vel.y == 0 && vel.z == 0) {
        sweptRadius = radius;
        b.centreX = pos.x;
        b.centreY = pos.y;
        b.sweptLeft = b.left;
        b.sweptRight = b.right;
        b.sweptBottom = b.bottom;
        b.sweptTop = b.top;
    } else {
        const float d = distance2D(pos, projectedPos);
        sweptRadius = radius > d ? d + radius : d + 2.0f * radius;
        b.centreX = projectedPos.x;
        b.centreY = projectedPos.y;
        // Both sides widen by half the motion: centred on the midpoint, the box then holds the
        // body where it stands as well as where the step takes it. (Left narrower, a fast body
        // finds nothing where it starts and leaves through what it should have hit.)
        const float ox = std::fabs(projectedPos.x - pos.x);
        const float oy = std::fabs(projectedPos.y - pos.y);
        b.sweptLeft = b.left + ox;
        b.sweptRight = b.right + ox;
        b.sweptBottom = b.bottom + oy;
        b.sweptTop = b.top + oy;
    }
    // BRect::updateEdges, without the call.
    b.xmin = b.centreX - b.sweptLeft;
    b.xmax = b.centreX + b.sweptRight;
    b.ymin = b.centreY - b.sweptBottom;
    b.ymax = b.centreY + b.sweptTop;
    // The tree's grid files bodies by this box.
    BodyGrid::boundsChanged(this);
}

// Compares the swept edges last set by sweepBounds, not the resting box. Boxes that merely share
// an edge do not overlap.
bool Body::boundsOverlap(Body* other)
{
    const BRect& a = *bounds;
    const BRect& b = *other->bounds;
    if (a.ymin >= b.ymax || a.ymax <= b.ymin || a.xmin >= b.xmax || a.xmax <= b.xmin)
        return false;
    return true;
}

// oldpos moves along as well, so a jump does not look like motion. Afterwards the world corners
// and then the box need updating.
void Body::setPosition(const Vector& position)
{
    pos = position;
    renderpos = position;
    oldpos = position;
    projectedPos = position;
}

// Uses renderpos, which integrate does not change, so the systems sit where the body is drawn and
// not at pos.
void Body::moveParticleSystems()
{
    for (ParticleSystem* system : particleSystems)
        system->setEndpoints(renderpos, renderpos);
}

void Body::attachParticleSystem(ParticleSystem* system)
{
    if (!system)
        return;
    particleSystems.push_back(system);
    system->addObserver(particleSystemObserver.get());
}

// Only drops the list entry: the system is not stopped and the observer stays registered with it.
void Body::detachParticleSystem(ParticleSystem* system)
{
    auto it = std::find(particleSystems.begin(), particleSystems.end(), system);
    if (it != particleSystems.end())
        particleSystems.erase(it);
}

// The observer is a member of this body, so it has to be removed from each system before the body
// goes. The systems are told to stop but not deleted.
void Body::releaseParticleSystems()
{
    for (ParticleSystem* system : particleSystems) {
        system->stopAfter(system->stopDelay);
        system->removeObserver(particleSystemObserver.get());
    }
    particleSystems.clear();
}

void Body::drawOverlay(IRenderer*) {}

bool Body::hasTextureTransform()
{
    return false;
}

// Leaves the outputs unwritten, so callers must ask hasTextureTransform first.
void Body::getTextureTransform(float*, float*, float*, float*, float*, float*) {}

bool Body::isCustomDrawn()
{
    return false;
}

void Body::drawCustom(IRenderer*) {}

bool Body::canCollideWith(Body*)
{
    return true;
}

// Missing vectors keep their current value, while missing numbers become 0, including
// gravitymultiplier, which the constructor sets to 1. World corners and box are not rebuilt from
// the restored pos.
void Body::readState(TiXmlElement* custom)
{
    if (!custom)
        return;
    getVectorAttribute(custom, "renderpos", renderpos);
    getVectorAttribute(custom, "oldpos", oldpos);
    getVectorAttribute(custom, "pos", pos);
    getVectorAttribute(custom, "vel", vel);
    getVectorAttribute(custom, "frozenvel", frozenvel);
    getVectorAttribute(custom, "constantvelocity", constantvelocity);
    nonmassmover = parseBool(custom->Attribute("nonmassmover"));
    isfiring = parseBool(custom->Attribute("isfiring"));
    nextthink = getFloatAttribute(custom, "nextthink");
    gravitymultiplier = getFloatAttribute(custom, "gravitymultiplier");
    liquidfriction = getFloatAttribute(custom, "liquidfriction");
    inliquid = parseBool(custom->Attribute("inliquid"));
    inliquidlastframe = parseBool(custom->Attribute("inliquidlastframe"));
    cancleanup = parseBool(custom->Attribute("cancleanup"));
    if (const char* text = custom->Attribute("texture"))
        texture = text;
    autoid = getIntAttribute(custom, "autoid");
}

// The attribute names must match those in readState. Floats keep six decimals, so a liquidfriction
// of 0.0000004 is saved as 0.000000.
void Body::writeState(TiXmlElement* custom)
{
    if (!custom)
        return;
    setVectorAttribute(custom, "renderpos", renderpos);
    setVectorAttribute(custom, "oldpos", oldpos);
    setVectorAttribute(custom, "pos", pos);
    setVectorAttribute(custom, "vel", vel);
    setVectorAttribute(custom, "frozenvel", frozenvel);
    setVectorAttribute(custom, "constantvelocity", constantvelocity);
    setBoolAttribute(custom, "nonmassmover", nonmassmover);
    setBoolAttribute(custom, "isfiring", isfiring);
    setStringAttribute(custom, "nextthink", floatAttributeText(nextthink));
    setStringAttribute(custom, "gravitymultiplier", floatAttributeText(gravitymultiplier));
    setStringAttribute(custom, "liquidfriction", floatAttributeText(liquidfriction));
    setBoolAttribute(custom, "inliquid", inliquid);
    setBoolAttribute(custom, "inliquidlastframe", inliquidlastframe);
    setBoolAttribute(custom, "cancleanup", cancleanup);
    setStringAttribute(custom, "texture", texture);
    setIntAttribute(custom, "autoid", autoid);
}

void Body::resolveLinks() {}

void Body::postInit() {}

// The id belonged to the previous name, so it goes back to the constructor's -1.
void Body::setTexture(const std::string& name)
{
    texture = name;
    textureId = -1;
}

void Body::clampSpeed()
{
    const float length = std::sqrt(vel.x * vel.x + vel.y * vel.y + vel.z * vel.z + vel.w * vel.w);
    if (length > kMaxBodySpeed) {
        vel.normalise();
        vel *= kMaxBodySpeed;
    }
}

// The change of velocity is force * invMass * dt: a force of 1000 on mass 50 for 0.1 adds 1000 *
// 0.02 * 0.1 = 2.
void Body::applyForce(const Vector& force, float dt)
{
    if (isImmovable())
        return;
    vel += force * (invMass * dt);
    clampSpeed();
}

void Body::applyImpulse(const Vector& dv)
{
    if (isImmovable())
        return;
    vel += dv;
    clampSpeed();
}

// A negative mass also becomes 0, and the branch avoids dividing by it. A mass of 0.00001 is kept
// with invMass 100000, yet isImmovable still holds for it.
void Body::setLevelMass(float m)
{
    if (m <= kLevelMassZero) {
        mass = 0.0f;
        invMass = 0.0f;
    } else {
        mass = m;
        invMass = 1.0f / m;
    }
}

bool Body::validateShape() const
{
    const size_t n = worldVertices.size();
    if (n < 3) {
        std::cout << "Body " << describe(this) << " has " << n << " corners, needs at least 3" << std::endl;
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const Vector& a = worldVertices[i];
        // The last corner pairs with the first, so a polygon that repeats its first corner at the
        // end is rejected.
        const Vector& b = worldVertices[i + 1 < n ? i + 1 : 0];
        if (a.x == b.x && a.y == b.y) {
            std::cout << "Body " << describe(this) << " has a zero-length edge at corner " << i << std::endl;
            return false;
        }
    }
    if (std::fabs(relativeSums(worldVertices).twiceArea) < 2.0 * kMinArea) {
        std::cout << "Body " << describe(this) << " has a polygon without area" << std::endl;
        return false;
    }
    return true;
}

// Moves the body by frozenvel and constantvelocity; vel itself only steers the sweep. With 100 and
// 20 along x and dt 0.05 it advances 6, or 3 in liquid with liquidfriction 0.5.
void Body::integrate(Body* body, float dt)
{
    // nonmassmover lets a body without mass travel at its set velocities. Other immovable bodies
    // lose vel and return early, with oldpos, box and liquid flags as they were.
    if (body->isImmovable() && !body->nonmassmover) {
        body->vel.setXYZ(0, 0, 0);
        return;
    }
    // Component by component: the same sums as the vector operators, without their temporaries.
    Vector& p = body->pos;
    body->oldpos.x = p.x;
    body->oldpos.y = p.y;
    body->oldpos.z = p.z;
    body->oldpos.w = p.w;
    const Vector& f = body->frozenvel;
    const Vector& c = body->constantvelocity;
    if (body->inliquid) {
        // A factor on the distance, not a drag: 1 leaves the speed alone and 0, the constructor's
        // value, holds the body still.
        const float lf = body->liquidfriction;
        p.x += f.x * dt * lf;
        p.y += f.y * dt * lf;
        p.z += f.z * dt * lf;
        p.w += f.w * dt * lf;
        p.x += c.x * dt * lf;
        p.y += c.y * dt * lf;
        p.z += c.z * dt * lf;
        p.w += c.w * dt * lf;
        body->inliquidlastframe = true;
    } else {
        p.x += f.x * dt;
        p.y += f.y * dt;
        p.z += f.z * dt;
        p.w += f.w * dt;
        p.x += c.x * dt;
        p.y += c.y * dt;
        p.z += c.z * dt;
        p.w += c.w * dt;
        body->inliquidlastframe = false;
    }
    // The flag lasts one step and must be set again before the next; inliquidlastframe keeps what
    // this step saw.
    body->inliquid = false;
    // Has to follow the move, because the sweep starts from the new pos.
    body->sweepBounds(dt);
    body->moveParticleSystems();
}

// Adds pos only; angle plays no part. The world list grows to fit but never shrinks, so world
// corners beyond the local count keep their old place.
void Body::updateWorldVertices(Body* body)
{
    if (body->worldVertices.size() < body->localVertices.size())
        body->worldVertices.resize(body->localVertices.size());
    const Vector& p = body->pos;
    for (size_t i = 0; i < body->localVertices.size(); ++i) {
        const Vector& l = body->localVertices[i];
        Vector& w = body->worldVertices[i];
        w.x = l.x + p.x;
        w.y = l.y + p.y;
        w.z = l.z + p.z;
        w.w = l.w + p.w;
    }
}

// The reverse of updateWorldVertices for x and y; z is not written. pos must be final first, since
// the offsets are taken from it: a corner at 12 with pos.x 10 becomes 2.
void Body::makeLocalVertices(Body* body)
{
    if (body->localVertices.size() < body->worldVertices.size())
        body->localVertices.resize(body->worldVertices.size());
    for (size_t i = 0; i < body->worldVertices.size(); ++i) {
        body->localVertices[i].x = body->worldVertices[i].x - body->pos.x;
        body->localVertices[i].y = body->worldVertices[i].y - body->pos.y;
    }
}

// Only returns the point; moving the body there is up to the caller. Ordinary polygons use float
// sums, while tiny or far ones go to relativeCentroid.
Vector Body::computeCentroid(Body* body)
{
    const CornerList& v = body->worldVertices;
    const int n = static_cast<int>(v.size());
    const float area = polygonArea(v, n);
    Vector centre;
    // A float area near 0 may be mere rounding, so the sums in doubles decide before the shape is
    // treated as having no area.
    if (std::fabs(area) < kMinArea && n >= 3 && relativeCentroid(v, centre))
        return centre;
    if (std::fabs(area) < kMinArea) {
        std::cout << "Body " << describe(body) << " has a polygon without area; placing it at the mean of its "
                  << n << " corners" << std::endl;
        Vector mean;
        for (const Vector& corner : v) {
            mean.x += corner.x;
            mean.y += corner.y;
        }
        // Without corners there is nothing to divide by.
        if (n > 0) {
            mean.x /= n;
            mean.y /= n;
        }
        return mean;
    }
    float cx = 0, cy = 0;
    float reach = 0;
    for (int i = 0; i < n; ++i) {
        const Vector& a = v[i];
        const Vector& b = v[i + 1 < n ? i + 1 : 0];
        const float c = a.x * b.y - b.x * a.y;
        cx += (a.x + b.x) * c;
        cy += (a.y + b.y) * c;
        reach = std::max(reach, std::max(std::fabs(a.x), std::fabs(a.y)));
    }
    // Beyond this the float products of whole coordinates no longer hold a small polygon's
    // area and centre; the shipped levels lie well inside it and keep their float results.
    const float kFarCoordinate = 32768.0f;
    // At 32768 a product of two coordinates reaches 2^30, where neighbouring floats lie 128 apart,
    // while an 8 by 8 polygon has an area of just 64. If the doubles find no area either, the
    // float result below stands.
    if (reach > kFarCoordinate && relativeCentroid(v, centre))
        return centre;
    return Vector(cx / (6.0f * area), cy / (6.0f * area), 0.0f);
}
