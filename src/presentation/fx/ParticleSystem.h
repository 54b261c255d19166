#pragma once
#include <list>
#include <string>
#include <vector>

#include "core/util/Vector.h"
#include "presentation/fx/Particle.h"

class IRenderer;
class ParticleSystemObserver;
class ParticleSystemParams;

// One live effect: a fixed pool of particles emitted and animated from one definition.
// Systems are made, stepped and deleted only by the ParticleManager; game code places them,
// starts their burst, attaches them to bodies and stops them.
class ParticleSystem {
public:
    // `renderer` is the program's renderer, used to bind images (init, the kinds' extra
    // images) and to draw; it may be null, which binds and draws nothing.
    explicit ParticleSystem(IRenderer* renderer = nullptr);
    // Deletes the particles; tells no observer.
    virtual ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;
    // Systems (of every kind) live next to their particles (ParticleMemory), for the same reason.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* system, std::size_t bytes);

    // Makes the pool of maxParticles dead particles, binds the definition's image, sets active.
    virtual void init();
    virtual void deleteParticles();
    // Brings the first dead particle to life; null when the pool is full.
    virtual Particle* activateParticle(float x, float y, float z, float targetX, float targetY, float targetZ,
                                       float velX, float velY, float velZ, float accX, float accY, float accZ,
                                       float red, float green, float blue, float redVel, float greenVel,
                                       float blueVel, float alpha, float alphaVel, float width, float height,
                                       float endWidth, float endHeight, float lifetime);
    // One particle step of dt seconds; false once the system has ended.
    virtual bool update(float dt, bool skip);
    // skip: only the clock (and the timers) advance; the particles catch up at the next full step.
    virtual bool step(float dt, bool skip);
    // Called for every alive particle before its update in a full step.
    virtual bool updateParticleHook(float dt, Particle* particle);
    virtual void draw();
    virtual void emit(const Vector& from, const Vector& to, int count);
    // The third argument is not used.
    virtual void emitAt(const Vector& from, const Vector& to, float unused, int count);
    virtual void spawnParticle(const Vector& from, const Vector& to);
    // Called when the last particle has died and refillWhenEmpty is on.
    virtual void onEmpty();
    // Nothing here; beam and bolt kinds emit anew between the two points.
    virtual void refill(const Vector& from, const Vector& to);
    // Nothing here; kinds pick the particle's image.
    virtual void onParticleSpawned(Particle* particle);
    virtual void setEndpoints(const Vector& from, const Vector& to);
    // Swaps the particle at index behind the alive ones.
    virtual void killParticle(int index);
    // The definition's initialParticles, all at origin.
    virtual void emitInitialBurst();
    // Emission ends now; the system itself ends `seconds` later (never when 0 or less).
    virtual void stopAfter(float seconds);
    // Random start position and velocity; `to` is not used here.
    virtual void generateSpawnState(const Vector& from, const Vector& to, Vector& position, Vector& velocity);
    virtual void notifyObservers();
    virtual void removeObserver(ParticleSystemObserver* observer);
    // Binds the image again after the renderer dropped its textures and takes the new id.
    virtual void reloadTexture(IRenderer* renderer);
    // True for the kinds drawn as a beam from origin to end point, which may be seen while
    // their origin is off screen.
    virtual bool spansEndpoints() const { return false; }

    void addObserver(ParticleSystemObserver* observer);
    // Ask the processor to load what the next step of this system reads (the system's own
    // fields; the first of its alive particles), so that the manager can have it fetched while
    // it steps the systems before.
    void prefetchFields() const;
    // Only the first `count` alive ones (at most prefetchAhead), and the whole of the first
    // dead one, which an emission writes, when the next step may emit.
    void prefetchParticles(int count) const;
    // Whether the next step at the manager's rate emits by flow, or may: only a hint for the
    // prefetch (it need not be exact).
    bool mayEmitNext() const;
    // The system the manager steps after this one, for the next step only: its first particles
    // are asked for as that step nears its end. Null for none.
    void setFollowing(const ParticleSystem* next);
    // How many particles ahead of the step loop their memory is asked for.
    static constexpr int prefetchAhead = 16;

    IRenderer* getRenderer() const { return renderer; }
    void setRenderer(IRenderer* value) { renderer = value; }

    Vector origin;
    Vector endPoint;
    int textureId;
    int maxParticles;
    // The alive particles are the first aliveCount entries of pool.
    int aliveCount;
    bool flowDisabled;
    double emitInterval;
    float clock;
    float lastFullStep;
    float lastEmission;
    // 0 or less: unlimited.
    float lifeTime;
    bool active;
    bool refillWhenEmpty;
    // What a body passes to stopAfter when it lets go of the system.
    float stopDelay;
    float stopTimer;
    bool emitting;
    // The manager may skip steps and drawing while origin is outside the view.
    bool cullable;
    int serial;
    // Not owned. Game code may change the definition through it; later systems see the change.
    ParticleSystemParams* params;
    // Entry i points at slot(i) for the system's life.
    std::vector<Particle*> pool;
    std::list<ParticleSystemObserver*> observers;
    bool visible;

    // Binds an image such as "data/particles/x.png" (clamped) and returns its texture id: the
    // fallback image's id when it did not load, 0 when there is no renderer or nothing bound.
    static int bindImage(IRenderer* target, const std::string& path);

protected:
    IRenderer* renderer;

private:
    // The particles live in two blocks: the first frontCount (about as many as the flow keeps
    // alive) in one from ParticleMemory::sequential, the rest in another.
    Particle* slot(int index) const { return index < frontCount ? front + index : back + (index - frontCount); }
    // How many slots from slot(0) on lie one after the other.
    int firstRun() const { return frontCount > 0 ? frontCount : slotCount; }
    Particle* front = nullptr;
    Particle* back = nullptr;
    int frontCount = 0;
    int slotCount = 0;
    const Particle* followingParticles = nullptr;
    int followingCount = 0;
};
