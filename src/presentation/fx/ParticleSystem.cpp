#include "presentation/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <limits>
#include <new>
#include <vector>

#include "core/resources/FileOps.h"
#include "core/util/Bounds.h"
#include "core/util/Random.h"
#include "presentation/fx/Particle.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleMemory.h"
#include "presentation/fx/ParticleSystemObserver.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/render/IRenderer.h"

static const char* const fallbackImage = "data/images/fallback.png";

// How many particles a system of definition d holds at most once its flow has settled, stepped
// at the manager's rate: the slots worth keeping next to the systems stepped before and after
// it. The whole pool when that cannot be told (no definition, no flow of its own, particles
// that never die or live long).
static int settledCount(const ParticleSystemParams* d, bool flowDisabled, int capacity)
{
    if (!d || flowDisabled || capacity <= 0 || d->particleLifeTime == -1.0f)
        return capacity;
    if (d->flowRate <= 0)
        return std::min(capacity, std::max(d->initialParticles, 0));
    const float dt = ParticleManager::stepSeconds;
    // The updates a particle lives through, with its age summed as Particle::advance does.
    const int longest = static_cast<int>(4.0f / dt);
    int life = 0;
    for (float age = dt; !(d->particleLifeTime < age); age += dt) {
        if (++life > longest)
            return capacity;
    }
    // The flow's timing as step() works it out (without the random first emission), for two
    // seconds after the burst has died; made[t % (life + 1)] counts the particles made in step t.
    const int rate = d->flowRate;
    const int perStep = boundedFloatToInt(std::floor(dt * static_cast<float>(rate)));
    const double interval = 1.0 / static_cast<double>(rate);
    const int settled = life + 2;
    const int steps = settled + static_cast<int>(2.0f / dt);
    std::vector<int> made(static_cast<std::size_t>(life) + 1, 0);
    int alive = std::min(capacity, std::max(d->initialParticles, 0));
    made[1 % made.size()] = alive;
    float clock = 0;
    float lastEmission = 0;
    int most = 0;
    for (int t = 1; t <= steps; ++t) {
        clock += dt;
        int n = perStep;
        if (n < 1 && clock - lastEmission > interval)
            n = 1;
        n = std::min(n, capacity - alive);
        int& slotOfStep = made[static_cast<std::size_t>(t) % made.size()];
        if (t > 1)
            slotOfStep = 0;
        if (n > 0) {
            lastEmission = clock;
            slotOfStep += n;
            alive += n;
        }
        // Every one of these is walked in this step, also those that die in it.
        if (t >= settled)
            most = std::max(most, alive);
        if (t > life)
            alive -= made[static_cast<std::size_t>(t - life) % made.size()];
    }
    return std::min(capacity, most);
}

static inline void prefetchWhole(const Particle* particle)
{
    const char* bytes = reinterpret_cast<const char*>(particle);
    for (std::size_t offset = 0; offset < sizeof(Particle); offset += 64)
        __builtin_prefetch(bytes + offset, 1);
}

// The cache lines a step of the particle reads and writes (the fields up to `alive`).
static inline void prefetchStepLines(const Particle* particle)
{
    const char* bytes = reinterpret_cast<const char*>(particle);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(Particle, immortal) < 192, "a step reads three cache lines of a particle");
    static_assert(offsetof(Particle, lifetime) + sizeof(float) <= 128 && offsetof(Particle, acceleration) >= 128,
                  "a step writes only the first two cache lines of a particle");
#pragma GCC diagnostic pop
    __builtin_prefetch(bytes, 1);
    __builtin_prefetch(bytes + 64, 1);
    __builtin_prefetch(bytes + 128, 1);
}

ParticleSystem::ParticleSystem(IRenderer* renderer)
    : origin(0, 0, -2), endPoint(0, 0, 0), textureId(0), maxParticles(256), aliveCount(0), flowDisabled(false),
      emitInterval(0), clock(0), lastFullStep(0), lastEmission(0), lifeTime(0), active(false),
      refillWhenEmpty(false), stopDelay(0.01f), stopTimer(0), emitting(true), cullable(true), serial(-1),
      params(nullptr), visible(true), renderer(renderer)
{
}

ParticleSystem::~ParticleSystem()
{
    deleteParticles();
}

void* ParticleSystem::operator new(std::size_t bytes)
{
    return ParticleMemory::resource()->allocate(bytes, alignof(std::max_align_t));
}

void ParticleSystem::operator delete(void* system, std::size_t bytes)
{
    ParticleMemory::resource()->deallocate(system, bytes, alignof(std::max_align_t));
}

int ParticleSystem::bindImage(IRenderer* target, const std::string& path)
{
    if (!target)
        return 0;
    std::string nativePath = toNativePath(path);
    target->bindTexture(nativePath, true);
    int id = target->textureId(nativePath);
    // A path that did not load is not cached, but the bind above drew the fallback image.
    if (id < 0)
        id = target->textureId(toNativePath(fallbackImage));
    return id < 0 ? 0 : id;
}

void ParticleSystem::init()
{
    deleteParticles();
    // The alive particles are kept in the first slots (see killParticle), so a step walks memory
    // in order. After a system's last alive particle the processor's own prefetching runs on
    // into whatever follows it; were that the dead rest of the pool, it would fetch several
    // lines for nothing in every system. The first slots, about as many as stay alive, are
    // therefore laid out next to those of the systems made before and after this one, which
    // the manager steps before and after it.
    const int count = std::max(maxParticles, 0);
    const int first = settledCount(params, flowDisabled, count);
    const std::size_t firstBytes = static_cast<std::size_t>(first) * sizeof(Particle);
    const std::size_t restBytes = static_cast<std::size_t>(count - first) * sizeof(Particle);
    // Nothing is kept until every allocation has succeeded.
    pool.reserve(static_cast<std::size_t>(count));
    void* firstBlock = first > 0 ? ParticleMemory::sequential()->allocate(firstBytes, alignof(Particle)) : nullptr;
    void* restBlock = nullptr;
    try {
        if (restBytes > 0)
            restBlock = ParticleMemory::resource()->allocate(restBytes, alignof(Particle));
    } catch (...) {
        if (firstBlock)
            ParticleMemory::sequential()->deallocate(firstBlock, firstBytes, alignof(Particle));
        throw;
    }
    front = static_cast<Particle*>(firstBlock);
    back = static_cast<Particle*>(restBlock);
    frontCount = first;
    slotCount = count;
    for (int i = 0; i < slotCount; ++i)
        pool.push_back(new (slot(i)) Particle());
    aliveCount = 0;
    active = true;
    if (params && !params->texture.empty())
        textureId = bindImage(renderer, "data/" + params->texture);
}

void ParticleSystem::deleteParticles()
{
    pool.clear();
    for (int i = 0; i < slotCount; ++i)
        slot(i)->~Particle();
    if (front)
        ParticleMemory::sequential()->deallocate(front, static_cast<std::size_t>(frontCount) * sizeof(Particle),
                                                 alignof(Particle));
    if (back)
        ParticleMemory::resource()->deallocate(back, static_cast<std::size_t>(slotCount - frontCount) * sizeof(Particle),
                                               alignof(Particle));
    front = back = nullptr;
    frontCount = slotCount = 0;
    aliveCount = 0;
}

Particle* ParticleSystem::activateParticle(float x, float y, float z, float targetX, float targetY, float targetZ,
                                           float velX, float velY, float velZ, float accX, float accY, float accZ,
                                           float red, float green, float blue, float redVel, float greenVel,
                                           float blueVel, float alpha, float alphaVel, float width, float height,
                                           float endWidth, float endHeight, float lifetime)
{
    if (aliveCount >= maxParticles)
        return nullptr;
    // slot rather than pool: one memory read less for a system far from the cache.
    Particle* p = aliveCount < slotCount ? slot(aliveCount) : nullptr;
    if (!p) {
        std::cout << "NULL PARTICLE, eh??" << aliveCount << std::endl;
        return nullptr;
    }
    // Particles start on the plane z = 2 whatever the start state says.
    p->position.setXYZ(x, y, 2);
    p->target.setXYZ(targetX, targetY, targetZ);
    p->velocity.setXYZ(velX, velY, velZ);
    p->acceleration.setXYZ(accX, accY, accZ);
    p->width = width;
    p->height = height;
    p->endWidth = endWidth;
    p->endHeight = endHeight;
    p->setSize(width, height);
    p->setEndSize(endWidth, endHeight);
    // The whole difference per second: the end size is reached one second in, whatever the lifetime.
    p->setSizeVelocity(endWidth - width, endHeight - height);
    p->colour.setRGBA(red, green, blue, alpha);
    p->colourVelocity.setRGBA(redVel, greenVel, blueVel, alphaVel);
    p->alive = true;
    p->lifetime = lifetime;
    p->age = 0;
    lastEmission = clock;
    onParticleSpawned(p);
    ++aliveCount;
    return p;
}

bool ParticleSystem::update(float dt, bool skip)
{
    return step(dt, skip);
}

bool ParticleSystem::step(float dt, bool skip)
{
    clock += dt;
    if (stopTimer > 0) {
        stopTimer -= dt;
        if (stopTimer <= 0)
            active = false;
    }
    if (lifeTime > 0 && clock > lifeTime)
        active = false;
    if (!active)
        return false;
    if (skip)
        return true;

    if (!flowDisabled && emitting && params) {
        const int rate = params->flowRate;
        int n = boundedFloatToInt(std::floor(dt * static_cast<float>(rate)));
        // A rate of 0 (or below) never emits by flow.
        emitInterval = rate > 0 ? 1.0 / static_cast<double>(rate) : std::numeric_limits<double>::infinity();
        if (n < 1 && clock - lastEmission > emitInterval)
            n = 1;
        // Drawn in every emitting step, so the random sequence does not depend on the branch.
        float u = static_cast<float>(randomInt15()) / 32767.0f;
        if (n < 1 && u < dt * static_cast<float>(rate) - static_cast<float>(n) && clock < emitInterval)
            n = 1;
        if (rate <= 0)
            n = 0;
        if (n > maxParticles - aliveCount)
            n = maxParticles - aliveCount;
        for (int i = 0; i < n; ++i)
            emit(origin, origin, 1);
    }

    // Catches up on the time of skipped steps as well. The particles are walked through slot,
    // which pool mirrors entry for entry; they are all of class Particle, so their own
    // update need not be looked up.
    float elapsed = clock - lastFullStep;
    int i = 0;
    const Particle* following = followingParticles;
    const int followingAhead = followingCount;
    while (i < aliveCount) {
        Particle& p = *slot(i);
        // A few particles ahead, past the page ends where the processor's own prefetch stops;
        // near the end, the first ones of the system stepped next, so the fetching runs on
        // without a gap from one system into the next.
        const int ahead = i + prefetchAhead;
        if (ahead < aliveCount)
            prefetchStepLines(slot(ahead));
        else if (ahead - aliveCount < followingAhead)
            prefetchStepLines(following + (ahead - aliveCount));
        updateParticleHook(dt, &p);
        if (p.advance(elapsed))
            ++i;
        else
            killParticle(i);
    }
    // Only good for this step: the manager names the next system afresh each time.
    followingParticles = nullptr;
    followingCount = 0;
    lastFullStep = clock;

    if (aliveCount == 0 && refillWhenEmpty)
        onEmpty();
    return active;
}

bool ParticleSystem::updateParticleHook(float dt, Particle* particle)
{
    return true;
}

void ParticleSystem::draw()
{
    if (!renderer)
        return;
    renderer->bindTextureId(textureId);
    if (params && params->blendMode == 2)
        renderer->blendAlpha();
    else
        renderer->blendAdditive();
    // One batch for the whole system; reused, so drawing allocates nothing once it has grown.
    static std::vector<CentredQuad> batch;
    batch.clear();
    for (int i = 0; i < aliveCount; ++i)
        pool[i]->appendQuad(batch);
    renderer->drawCentredQuads(batch.data(), static_cast<int>(batch.size()));
}

void ParticleSystem::emit(const Vector& from, const Vector& to, int count)
{
    for (int i = 0; i < count; ++i)
        spawnParticle(from, to);
}

void ParticleSystem::emitAt(const Vector& from, const Vector& to, float unused, int count)
{
    emit(from, to, count);
}

void ParticleSystem::spawnParticle(const Vector& from, const Vector& to)
{
    if (!params)
        return;
    const ParticleSystemParams& d = *params;
    Vector position(0, 0, 0);
    Vector velocity(0, 0, 0);
    generateSpawnState(from, to, position, velocity);

    float accX = d.acc.x + randomFloat(d.accVarLow.x, d.accVarHigh.x);
    float accY = d.acc.y + randomFloat(d.accVarLow.y, d.accVarHigh.y);
    float accZ = d.acc.z + randomFloat(d.accVarLow.z, d.accVarHigh.z);

    float red = d.colour.r + randomFloat(d.colourVarLow.r, d.colourVarHigh.r);
    float green = d.colour.g + randomFloat(d.colourVarLow.g, d.colourVarHigh.g);
    float blue = d.colour.b + randomFloat(d.colourVarLow.b, d.colourVarHigh.b);

    float redVel = d.colourVel.r + randomFloat(d.colourVelVarLow.r, d.colourVelVarHigh.r);
    float greenVel = d.colourVel.g + randomFloat(d.colourVelVarLow.g, d.colourVelVarHigh.g);
    float blueVel = d.colourVel.b + randomFloat(d.colourVelVarLow.b, d.colourVelVarHigh.b);

    float alpha = d.colour.a + randomFloat(d.colourVarLow.a, d.colourVarHigh.a);
    float alphaVel = d.colourVel.a + randomFloat(d.colourVelVarLow.a, d.colourVelVarHigh.a);

    float width = d.dimension.width + randomFloat(d.dimensionVarLow.width, d.dimensionVarHigh.width);
    float height = d.dimension.height + randomFloat(d.dimensionVarLow.height, d.dimensionVarHigh.height);
    float endWidth = d.endDimension.width + randomFloat(d.endDimensionVarLow.width, d.endDimensionVarHigh.width);
    float endHeight =
        d.endDimension.height + randomFloat(d.endDimensionVarLow.height, d.endDimensionVarHigh.height);

    float lifetime = d.particleLifeTime;
    Particle* p = activateParticle(position.x, position.y, position.z, to.x, to.y, to.z, velocity.x, velocity.y,
                                   velocity.z, accX, accY, accZ, red, green, blue, redVel, greenVel, blueVel, alpha,
                                   alphaVel, width, height, endWidth, endHeight, lifetime);
    if (p && lifetime == -1.0f)
        p->immortal = true;
}

void ParticleSystem::generateSpawnState(const Vector& from, const Vector& to, Vector& position, Vector& velocity)
{
    if (!params)
        return;
    const ParticleSystemParams& d = *params;
    position.x = from.x + randomFloat(d.posVarLow.x, d.posVarHigh.x);
    position.y = from.y + randomFloat(d.posVarLow.y, d.posVarHigh.y);
    position.z = from.z + randomFloat(d.posVarLow.z, d.posVarHigh.z);
    if (d.generationShape == "sphere") {
        float dx = 0;
        float dy = 0;
        randomDirection(&dx, &dy);
        velocity.setXYZ(dx * d.vel.x, dy * d.vel.y, 0);
    } else {
        velocity.setXYZ(d.vel.x, d.vel.y, d.vel.z);
    }
    velocity.x += randomFloat(d.velVarLow.x, d.velVarHigh.x);
    velocity.y += randomFloat(d.velVarLow.y, d.velVarHigh.y);
    velocity.z += randomFloat(d.velVarLow.z, d.velVarHigh.z);
}

void ParticleSystem::onEmpty()
{
    refill(origin, endPoint);
}

void ParticleSystem::refill(const Vector& from, const Vector& to) {}

void ParticleSystem::onParticleSpawned(Particle* particle) {}

void ParticleSystem::setEndpoints(const Vector& from, const Vector& to)
{
    origin.setXYZ(from.x, from.y, from.z);
    endPoint.setXYZ(to.x, to.y, to.z);
}

void ParticleSystem::killParticle(int index)
{
    if (index < 0 || index >= aliveCount)
        return;
    // The particles trade their contents, so the alive ones stay in the first slots and each
    // entry of pool keeps pointing at its own place.
    int last = aliveCount - 1;
    if (index != last)
        slot(index)->swapState(*slot(last));
    --aliveCount;
}

void ParticleSystem::emitInitialBurst()
{
    if (!params)
        return;
    for (int i = 0; i < params->initialParticles; ++i)
        emit(origin, origin, 1);
}

void ParticleSystem::stopAfter(float seconds)
{
    emitting = false;
    stopTimer = seconds;
}

void ParticleSystem::notifyObservers()
{
    // Walk a copy, so an observer may remove itself or others while it is told; one removed
    // before its turn is not told.
    std::list<ParticleSystemObserver*> toTell(observers);
    for (ParticleSystemObserver* observer : toTell) {
        if (std::find(observers.begin(), observers.end(), observer) != observers.end())
            observer->onSystemEnded(this);
    }
}

void ParticleSystem::removeObserver(ParticleSystemObserver* observer)
{
    for (auto it = observers.begin(); it != observers.end(); ++it) {
        if (*it == observer) {
            observers.erase(it);
            return;
        }
    }
}

void ParticleSystem::reloadTexture(IRenderer* target)
{
    if (target)
        renderer = target;
    // Without a texture there is nothing to bind; binding "data/" alone would only report a failure.
    if (!params || params->texture.empty()) {
        textureId = 0;
        return;
    }
    textureId = bindImage(target, "data/" + params->texture);
}

void ParticleSystem::prefetchFields() const
{
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(this) & ~std::uintptr_t(63);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(this) + sizeof(ParticleSystem);
    for (std::uintptr_t line = first; line < end; line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
}

void ParticleSystem::setFollowing(const ParticleSystem* next)
{
    followingParticles = next ? next->slot(0) : nullptr;
    followingCount = next ? std::min(std::min(next->aliveCount, next->firstRun()), prefetchAhead) : 0;
}

void ParticleSystem::prefetchParticles(int limit) const
{
    const int count = std::min(std::min(aliveCount, prefetchAhead), limit);
    for (int i = 0; i < count; ++i)
        prefetchStepLines(slot(i));
    // A flow emission writes the whole of the first dead particle; most systems emit in fewer
    // than half their steps, so it is asked for only when the next step will (or may) emit.
    // (The last alive one, which a death trades with, is not asked for: only about one system in
    // three has a death in a step, and the fetch made no measurable difference.)
    if (aliveCount < slotCount && mayEmitNext())
        prefetchWhole(slot(aliveCount));
}

bool ParticleSystem::mayEmitNext() const
{
    if (flowDisabled || !emitting || !params || !active || params->flowRate <= 0)
        return false;
    // In step's own arithmetic, without the random draw: the one emission that hangs on it falls
    // within the first interval, which the last test keeps. emitInterval is the last step's
    // (0 before the first, which then says yes).
    const float dt = ParticleManager::stepSeconds;
    const float next = clock + dt;
    return dt * static_cast<float>(params->flowRate) >= 1 || next - lastEmission >= emitInterval ||
           next <= emitInterval;
}

void ParticleSystem::addObserver(ParticleSystemObserver* observer)
{
    observers.push_back(observer);
}
