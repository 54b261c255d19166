#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/util/BRect.h"
#include "core/util/RGBAColour.h"
#include "core/util/TexCoord.h"
#include "core/util/Vector.h"
#include "core/world/BodyParticleSystemObserver.h"
#include "core/world/CornerList.h"
#include "core/world/Embedded.h"
#include "core/world/QuadTreeEntry.h"
#include "core/world/ShapeCache.h"
#include "core/world/TouchInfo.h"

class IRenderer;
class ParticleSystem;
class QuadTree;
class TiXmlElement;

// Speeds above this are scaled back by applyForce and applyImpulse.
constexpr float kMaxBodySpeed = 950.0f;
// Bodies lighter than this do not move under forces, impulses or collisions.
constexpr float kImmovableMass = 0.0001f;
// A level mass at or below this is stored as 0 (with inverse mass 0).
constexpr float kLevelMassZero = 1e-7f;

// Base of every object that lives in a level.
class Body {
public:
    Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    // Virtual operations, in slot order. Overrides that extend call the base.
    virtual ~Body();
    virtual Body* newInstance() const;
    virtual void makeRectangle(float w, float h, const RGBAColour& colour);
    virtual void makeRectangleWhite(float w, float h);
    // segments must lie in 1..360; anything else makes no shape.
    virtual void makeCircle(float radius, int segments);
    virtual void touch(Body* other, Body* self, Vector* normal, float timeOfImpact, Vector* contactPoint);
    virtual void onTouch(TouchInfo* info);
    // Overrides must call the base: it records the link that unlinkAll undoes.
    virtual void addTarget(Body* target);
    virtual void removeTarget(Body* target);
    virtual std::string toString() const;
    virtual void die();
    virtual void think(float dt);
    virtual void update(float dt);
    virtual void setParams(const std::map<std::string, std::string>& params);
    virtual void init();
    virtual void syncState();
    virtual void applyStartState();
    virtual void calculateBounds();
    virtual void sweepBounds(float dt);
    virtual bool boundsOverlap(Body* other);
    // pos, renderpos, oldpos and projectedPos; corners and bounds are not touched.
    virtual void setPosition(const Vector& position);
    virtual void moveParticleSystems();
    virtual void attachParticleSystem(ParticleSystem* system);
    virtual void detachParticleSystem(ParticleSystem* system);
    virtual void releaseParticleSystems();
    virtual void drawOverlay(IRenderer* renderer);
    virtual bool hasTextureTransform();
    virtual void getTextureTransform(float* tx, float* ty, float* a, float* b, float* sx, float* sy);
    virtual bool isCustomDrawn();
    virtual void drawCustom(IRenderer* renderer);
    virtual bool canCollideWith(Body* other);
    virtual void readState(TiXmlElement* custom);
    virtual void writeState(TiXmlElement* custom);
    virtual void resolveLinks();
    virtual void postInit();
    virtual void setTexture(const std::string& name);
    // Tells a watcher that `gone` is leaving the level (see watch); empty in Body.
    virtual void forgetBody(Body* gone);

    bool isImmovable() const { return mass < kImmovableMass; }
    void applyForce(const Vector& force, float dt);
    // dv is a change of velocity, not divided by the mass.
    void applyImpulse(const Vector& dv);
    // Mass as read from a level: at or below kLevelMassZero both mass and invMass are 0.
    void setLevelMass(float m);
    // Drops this body from the target lists of every body that links to it, tells its watchers
    // (see watch) and forgets its own links. Runs in the destructor; the world may call it earlier.
    void unlinkAll();
    // For bodies held outside the target list (timed events and the like): when `other` leaves
    // the level, unlinkAll calls this body's forgetBody with it. Each watch is one record, so
    // a body watched twice must be unwatched twice.
    void watch(Body* other);
    void unwatch(Body* other);
    // False, with a message naming the body, for fewer than three corners, a zero-length
    // edge or zero area. Such shapes still collide without faults, but not usefully.
    bool validateShape() const;

    // One step of motion; the world corners are left for the caller to update.
    static void integrate(Body* body, float dt);
    // Appends a world corner.
    void addVertex(float x, float y, float z) { worldVertices.emplace_back(x, y, z); }
    static void updateWorldVertices(Body* body);
    static void makeLocalVertices(Body* body);
    // Area centroid of the world corners; for a shape without area, the mean of its
    // corners (and a message naming the body).
    static Vector computeCentroid(Body* body);

    // The world step reads these for every body on every step: kept together, they share a
    // few cache lines instead of spreading over the whole object. The bounds lie among them
    // rather than behind a pointer, and touchInfo (written on every contact) sits by the
    // vtable pointer that the call to onTouch reads anyway. A box's corners are kept inside
    // the lists: the pair test and the motion limit find them between touchInfo and pos, the
    // update and the filing find the world corners after the bounds. The world step's
    // prefetches (Game.cpp) go by these members: up to alwaysActive for the pair test, up to
    // particleSystems for the update.
    Embedded<TouchInfo> touchInfo;
    CornerList localVertices;
    Vector pos;
    Vector vel;
    Vector frozenvel;
    Vector constantvelocity;
    float mass;
    float invMass;
    float friction;
    float restitution;
    float staticFrictionSpeed;
    float gravitymultiplier;
    float liquidfriction;
    float radius;
    float sweptRadius;
    bool nonmassmover;
    bool solid;
    bool entity;
    bool onGround;
    bool noclip;
    bool inliquid;
    bool inliquidlastframe;
    bool cancleanup;
    bool alwaysActive;
    // An immovable body that can come to be where another one is (a door that appears):
    // like a moving door, it pushes that body out, but never into the level's fixed ground.
    bool yieldsToGround;
    Embedded<BRect> bounds;
    QuadTree* quadTreeNode;
    // The tree's own bookkeeping for this body; only QuadTree and its grid touch it.
    QuadTreeEntry treeEntry;
    CornerList worldVertices;
    Vector projectedPos;
    Vector oldpos;
    Vector renderpos;
    int bodyKind;
    // Integration moves them along with the body.
    std::vector<ParticleSystem*> particleSystems;
    // The pair tests' record of this body's own corners (normals, lengths, extents), checked
    // against localVertices before each use; only Collision.cpp reads or writes it.
    mutable ShapeCache shapeCache;

    std::vector<RGBAColour> vertexColours;
    std::vector<TexCoord> texCoords;
    RGBAColour outlinecolour;
    std::string type;
    std::string idname;
    std::string targets;
    int autoid;
    bool visible;
    bool outlined;
    int outlinewidth;
    float texhshift, texvshift;
    float texhscale, texvscale;
    float texrotate;
    bool textured;
    bool clampTexture;
    bool inView;
    std::string texture;
    float zShift;
    bool isfiring;
    bool thinks;
    float thinkInterval;
    float nextthink;
    Vector aimPoint, aimDirection;
    std::vector<Body*> targetBodies;
    Vector camera;
    bool cameraCatchingUp;
    Embedded<BodyParticleSystemObserver> particleSystemObserver;
    std::map<std::string, std::string> params;
    bool bHasGlow;
    std::string glowImage;
    int glowSteps;
    int textureId;
    // Rotation about z in degrees, applied when drawing. Nothing sets it yet.
    float angle;

private:
    void clampSpeed();

    // Who links to this body and whom it has told so, kept apart from targetBodies so
    // that unlinking stays correct however that public list is edited.
    std::vector<Body*> linkedFrom;
    std::vector<Body*> linkedTo;
    std::vector<Body*> watchers;
    std::vector<Body*> watching;
};
