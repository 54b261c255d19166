#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ParticleRecordingRenderer.h"
#include "core/util/Random.h"
#include "presentation/fx/Particle.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleMemory.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemObserver.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "support/TestFiles.h"

namespace {

const float step = ParticleManager::stepSeconds;

// A definition with no randomness: every range zero, particles that live long.
ParticleSystemParams plainDefinition()
{
    ParticleSystemParams d;
    d.id = "plain";
    d.maxParticles = 1000;
    d.particleLifeTime = 100;
    d.colour.setRGBA(255, 255, 255, 255);
    d.dimension.setWHD(8, 8, 0);
    d.endDimension.setWHD(8, 8, 0);
    d.generationShape = "point";
    return d;
}

// Started as the manager starts a system, without a manager.
std::unique_ptr<ParticleSystem> started(ParticleSystemParams& d, IRenderer* renderer = nullptr)
{
    std::unique_ptr<ParticleSystem> system(new ParticleSystem(renderer));
    system->params = &d;
    system->lifeTime = d.systemLifeTime;
    system->maxParticles = d.maxParticles;
    system->init();
    return system;
}

// Steps of 1/120 s until the system ends or `seconds` have passed; returns the steps run,
// counting the one that reported the end.
int runFor(ParticleSystem& system, float seconds, bool* ended = nullptr)
{
    int steps = static_cast<int>(std::lround(seconds / step));
    for (int i = 1; i <= steps; ++i) {
        if (!system.update(step, false)) {
            if (ended)
                *ended = true;
            return i;
        }
    }
    if (ended)
        *ended = false;
    return steps;
}

} // namespace

TEST(ParticleSystemTest, FreshSystemAndParticleDefaults)
{
    ParticleSystem system;
    EXPECT_TRUE(system.origin.equals(Vector(0, 0, -2)));
    EXPECT_EQ(system.maxParticles, 256);
    EXPECT_FLOAT_EQ(system.stopDelay, 0.01f);
    EXPECT_EQ(system.serial, -1);
    EXPECT_TRUE(system.emitting);
    EXPECT_TRUE(system.cullable);
    EXPECT_TRUE(system.visible);
    EXPECT_FALSE(system.active);
    EXPECT_TRUE(system.pool.empty());

    Particle p;
    EXPECT_FLOAT_EQ(p.width, 16);
    EXPECT_FLOAT_EQ(p.endHeight, 16);
    EXPECT_FLOAT_EQ(p.colourVelocity.g, -50);
    EXPECT_FLOAT_EQ(p.colourVelocity.b, -25);
    EXPECT_FLOAT_EQ(p.colourVelocity.a, -1);
    EXPECT_FLOAT_EQ(p.lifetime, 1);
    EXPECT_FALSE(p.alive);
}

TEST(ParticleSystemTest, FlowEmissionCountsPerRate)
{
    struct Case {
        int flowRate;
        int steps;
        int expected;
    };
    // 600/s at 1/120 s gives five a step; 0 and negative rates never emit by flow.
    const Case cases[] = {{600, 1, 5}, {600, 12, 60}, {0, 240, 0}, {-50, 240, 0}};
    for (const Case& c : cases) {
        ParticleSystemParams d = plainDefinition();
        d.flowRate = c.flowRate;
        auto system = started(d);
        for (int i = 0; i < c.steps; ++i)
            ASSERT_TRUE(system->update(step, false));
        EXPECT_EQ(system->aliveCount, c.expected) << "flowRate " << c.flowRate;
        if (c.flowRate <= 0) {
            EXPECT_TRUE(std::isinf(system->emitInterval)) << "flowRate " << c.flowRate;
        }
    }
}

TEST(ParticleSystemTest, SlowRateEmitsOnceEveryFourOrFiveSteps)
{
    ParticleSystemParams d = plainDefinition();
    d.flowRate = 30;
    auto system = started(d);
    std::vector<int> emissionSteps;
    for (int i = 1; i <= 240; ++i) {
        int before = system->aliveCount;
        ASSERT_TRUE(system->update(step, false));
        ASSERT_LE(system->aliveCount - before, 1);
        if (system->aliveCount > before)
            emissionSteps.push_back(i);
    }
    // Two seconds at 30/s.
    ASSERT_GE(emissionSteps.size(), 48u);
    ASSERT_LE(emissionSteps.size(), 61u);
    for (std::size_t i = 1; i < emissionSteps.size(); ++i) {
        int gap = emissionSteps[i] - emissionSteps[i - 1];
        if (emissionSteps[i - 1] <= 4)
            continue; // the first interval may emit early, by chance
        EXPECT_TRUE(gap == 4 || gap == 5) << "gap " << gap << " after step " << emissionSteps[i - 1];
    }
}

// The manager fetches the first dead particle ahead of a step only when the hint says the step
// may emit: a step that emits without the hint meets that particle cold, and a hint that always
// says yes fetches it for nothing in most steps of a slow flow.
TEST(ParticleSystemTest, EmissionHintCoversEveryFlowEmission)
{
    struct Case {
        int flowRate;
        float lifetime;
        // At most this share of the steps without an emission may have had the hint (it says
        // yes all through the first interval, where a random draw may emit).
        double idleYes;
    };
    const Case cases[] = {{3, 1.2f, 0.15}, {22, 0.85f, 0.15}, {30, 0.6f, 0.15}, {50, 1, 0.15}, {150, 0.2f, 1}, {600, 100, 1}};
    for (const Case& c : cases) {
        ParticleSystemParams d = plainDefinition();
        d.flowRate = c.flowRate;
        d.particleLifeTime = c.lifetime;
        d.maxParticles = 64;
        auto system = started(d);
        int idle = 0, idleHinted = 0;
        for (int i = 1; i <= 360; ++i) {
            const bool hinted = system->mayEmitNext();
            ASSERT_TRUE(system->update(step, false));
            // An activation sets lastEmission to the clock of its step.
            const bool emitted = system->lastEmission == system->clock;
            EXPECT_TRUE(!emitted || hinted) << "flowRate " << c.flowRate << ", step " << i;
            if (!emitted) {
                ++idle;
                idleHinted += hinted;
            }
        }
        if (idle > 0) {
            EXPECT_LE(idleHinted, c.idleYes * idle) << "flowRate " << c.flowRate;
        }
    }
    ParticleSystemParams d = plainDefinition();
    d.flowRate = 600;
    auto stopped = started(d);
    stopped->stopAfter(10);
    EXPECT_FALSE(stopped->mayEmitNext());
}

TEST(ParticleSystemTest, StoppedOrFlowDisabledSystemsDoNotEmit)
{
    ParticleSystemParams d = plainDefinition();
    d.flowRate = 600;
    auto stopped = started(d);
    stopped->stopAfter(10);
    auto disabled = started(d);
    disabled->flowDisabled = true;
    for (int i = 0; i < 10; ++i) {
        stopped->update(step, false);
        disabled->update(step, false);
    }
    EXPECT_EQ(stopped->aliveCount, 0);
    EXPECT_EQ(disabled->aliveCount, 0);
}

TEST(ParticleSystemTest, PoolLimitsTheParticles)
{
    ParticleSystemParams d = plainDefinition();
    d.maxParticles = 2;
    d.initialParticles = 5;
    auto small = started(d);
    EXPECT_EQ(small->pool.size(), 2u);
    small->emitInitialBurst();
    EXPECT_EQ(small->aliveCount, 2);

    d.flowRate = 600;
    d.maxParticles = 7;
    auto nearlyFull = started(d);
    nearlyFull->update(step, false);
    nearlyFull->update(step, false);
    EXPECT_EQ(nearlyFull->aliveCount, 7);

    // No pool at all; a negative size from a file must not break the pool either.
    for (int size : {0, -3}) {
        d.maxParticles = size;
        auto none = started(d);
        EXPECT_TRUE(none->pool.empty());
        none->emitInitialBurst();
        for (int i = 0; i < 5; ++i)
            none->update(step, false);
        EXPECT_EQ(none->aliveCount, 0) << "maxParticles " << size;
    }
}

TEST(ParticleSystemTest, PoolSmallerThanItsLimitReportsTheEmptyEntry)
{
    ParticleSystemParams d = plainDefinition();
    d.maxParticles = 1;
    auto system = started(d);
    system->maxParticles = 3;
    system->emit(system->origin, system->origin, 1);
    StdoutCapture capture;
    system->emit(system->origin, system->origin, 1);
    EXPECT_EQ(capture.text(), "NULL PARTICLE, eh??1\n");
    EXPECT_EQ(system->aliveCount, 1);
}

TEST(ParticleSystemTest, SpawnedParticleTakesItsStateFromTheDefinition)
{
    ParticleSystemParams d = plainDefinition();
    d.vel.setXYZ(10, 20, 30);
    d.acc.setXYZ(1, 2, 3);
    d.colour.setRGBA(200, 100, 50, 250);
    d.colourVel.setRGBA(-10, -20, -30, -40);
    d.dimension.setWHD(4, 6, 0);
    d.endDimension.setWHD(12, 2, 0);
    d.particleLifeTime = 0.75f;
    auto system = started(d);
    system->setEndpoints(Vector(5, 6, 7), Vector(50, 60, 70));
    system->emitInitialBurst(); // initialParticles 0
    EXPECT_EQ(system->aliveCount, 0);
    system->emit(Vector(5, 6, 7), Vector(50, 60, 70), 1);
    ASSERT_EQ(system->aliveCount, 1);
    const Particle& p = *system->pool[0];
    // Particles start on z = 2, whatever the emission point's z.
    EXPECT_TRUE(p.position.equals(Vector(5, 6, 2)));
    EXPECT_TRUE(p.target.equals(Vector(50, 60, 70)));
    EXPECT_TRUE(p.velocity.equals(Vector(10, 20, 30)));
    EXPECT_TRUE(p.acceleration.equals(Vector(1, 2, 3)));
    EXPECT_FLOAT_EQ(p.colour.r, 200);
    EXPECT_FLOAT_EQ(p.colour.a, 250);
    EXPECT_FLOAT_EQ(p.colourVelocity.b, -30);
    EXPECT_FLOAT_EQ(p.colourVelocity.a, -40);
    EXPECT_FLOAT_EQ(p.halfWidth, 2);
    EXPECT_FLOAT_EQ(p.halfHeight, 3);
    EXPECT_FLOAT_EQ(p.widthVelocity, 8);
    EXPECT_FLOAT_EQ(p.heightVelocity, -4);
    EXPECT_FLOAT_EQ(p.endSize.width, 12);
    EXPECT_FLOAT_EQ(p.lifetime, 0.75f);
    EXPECT_TRUE(p.alive);
    EXPECT_FALSE(p.immortal);
}

TEST(ParticleSystemTest, RandomDrawsFollowTheSharedSequenceInOrder)
{
    ParticleSystemParams d = plainDefinition();
    d.posVarLow.setXYZ(-1, -2, -3);
    d.posVarHigh.setXYZ(1, 2, 3);
    d.vel.setXYZ(40, 40, 9);
    d.velVarLow.setXYZ(-5, -6, -7);
    d.velVarHigh.setXYZ(5, 6, 7);
    d.accVarLow.setXYZ(0, -1, 0);
    d.accVarHigh.setXYZ(0, 1, 0);
    d.colourVarLow.setRGBA(-10, 0, 0, -20);
    d.colourVarHigh.setRGBA(0, 0, 0, 0);
    d.dimensionVarLow.setWHD(0, 0, 0);
    d.dimensionVarHigh.setWHD(2, 3, 0);
    d.endDimensionVarHigh.setWHD(4, 0, 0);
    d.generationShape = "sphere";
    auto system = started(d);

    std::srand(1234);
    system->emit(Vector(100, 200, 0), Vector(0, 0, 0), 1);
    const Particle& p = *system->pool[0];

    // The same draws by hand, in the order the spawn makes them; ranges of 0..0 draw nothing.
    std::srand(1234);
    float px = 100 + randomFloat(-1, 1);
    float py = 200 + randomFloat(-2, 2);
    randomFloat(-3, 3); // z of the start state, not used
    float dx, dy;
    randomDirection(&dx, &dy);
    float vx = dx * 40 + randomFloat(-5, 5);
    float vy = dy * 40 + randomFloat(-6, 6);
    float vz = randomFloat(-7, 7);
    float ay = randomFloat(-1, 1);
    float red = 255 + randomFloat(-10, 0);
    float alpha = 255 + randomFloat(-20, 0);
    float w = 8 + randomFloat(0, 2);
    float h = 8 + randomFloat(0, 3);
    float ew = 8 + randomFloat(0, 4);

    EXPECT_FLOAT_EQ(p.position.x, px);
    EXPECT_FLOAT_EQ(p.position.y, py);
    EXPECT_FLOAT_EQ(p.position.z, 2);
    EXPECT_FLOAT_EQ(p.velocity.x, vx);
    EXPECT_FLOAT_EQ(p.velocity.y, vy);
    EXPECT_FLOAT_EQ(p.velocity.z, vz);
    EXPECT_FLOAT_EQ(p.acceleration.y, ay);
    EXPECT_FLOAT_EQ(p.colour.r, red);
    EXPECT_FLOAT_EQ(p.colour.a, alpha);
    EXPECT_FLOAT_EQ(p.width, w);
    EXPECT_FLOAT_EQ(p.height, h);
    EXPECT_FLOAT_EQ(p.endWidth, ew);
    EXPECT_FLOAT_EQ(p.endHeight, 8);
}

TEST(ParticleSystemTest, SizeGrowsByTheWholeDifferencePerSecond)
{
    ParticleSystemParams d = plainDefinition();
    d.dimension.setWHD(8, 8, 0);
    d.endDimension.setWHD(16, 4, 0);
    d.particleLifeTime = 3;
    auto system = started(d);
    system->emit(system->origin, system->origin, 1);
    Particle* p = system->pool[0];
    runFor(*system, 1.0f);
    EXPECT_NEAR(p->width, 16, 0.01f);
    EXPECT_NEAR(p->height, 4, 0.01f);
    EXPECT_NEAR(p->halfWidth, 8, 0.01f);
    // It keeps growing at that rate until it dies at 3 s.
    runFor(*system, 1.99f);
    EXPECT_EQ(system->aliveCount, 1);
    EXPECT_NEAR(p->width, 32, 0.1f);
    runFor(*system, 0.05f);
    EXPECT_EQ(system->aliveCount, 0);
}

TEST(ParticleSystemTest, ParticleUpdateMovesRecoloursAndAges)
{
    Particle p;
    p.alive = true;
    p.position.setXYZ(0, 0, 2);
    p.velocity.setXYZ(10, 0, 0);
    p.acceleration.setXYZ(0, -20, 0);
    p.colour.setRGBA(250, 5, 100, 0.5f);
    p.colourVelocity.setRGBA(100, -100, 0, 1);
    p.lifetime = 0.4f;
    EXPECT_TRUE(p.update(0.25f));
    // Position moves with the velocity from before the step.
    EXPECT_FLOAT_EQ(p.position.x, 2.5f);
    EXPECT_FLOAT_EQ(p.position.y, 0);
    EXPECT_FLOAT_EQ(p.velocity.y, -5);
    EXPECT_FLOAT_EQ(p.colour.r, 255);
    EXPECT_FLOAT_EQ(p.colour.g, 0);
    EXPECT_FLOAT_EQ(p.colour.a, 0.75f);
    EXPECT_FALSE(p.update(0.25f));

    p.alive = true;
    p.immortal = true;
    EXPECT_TRUE(p.update(100));
}

TEST(ParticleSystemTest, DeadParticlesAreSwappedOutInTheSameStep)
{
    ParticleSystemParams d = plainDefinition();
    auto system = started(d);
    system->emit(system->origin, system->origin, 4);
    const std::set<Particle*> objects(system->pool.begin(), system->pool.end());
    // Tagged 1 to 4 so each particle can be followed wherever it moves.
    for (int i = 0; i < 4; ++i)
        system->pool[i]->variant = i + 1;
    // The first and the last die together: the last one moves into place 0 and is handled too.
    system->pool[0]->lifetime = 0;
    system->pool[3]->lifetime = 0;
    system->update(step, false);
    ASSERT_EQ(system->aliveCount, 2);
    auto tags = [&](int from, int to) {
        std::set<int> found;
        for (int i = from; i < to; ++i)
            found.insert(system->pool[i]->variant);
        return found;
    };
    EXPECT_EQ(tags(0, 2), (std::set<int>{2, 3}));
    EXPECT_EQ(tags(2, 4), (std::set<int>{1, 4}));

    // Activation reuses the dead ones in place: no particle is made or freed.
    system->emit(system->origin, system->origin, 2);
    EXPECT_EQ(system->aliveCount, 4);
    EXPECT_EQ(std::set<Particle*>(system->pool.begin(), system->pool.end()), objects);
}

// Every value of a particle, in field order, for comparing particles whole.
static std::vector<float> valuesOf(const Particle& p)
{
    std::vector<float> values;
    for (const Vector* v : {&p.position, &p.velocity, &p.acceleration, &p.target})
        values.insert(values.end(), {v->x, v->y, v->z, v->w});
    for (const RGBAColour* c : {&p.colour, &p.colourVelocity})
        values.insert(values.end(), {c->r, c->g, c->b, c->a});
    for (const Dimension* d : {&p.startSize, &p.endSize, &p.scrollSpeed})
        values.insert(values.end(), {d->width, d->height, d->depth});
    values.insert(values.end(), {p.width, p.height, p.halfWidth, p.halfHeight, p.widthVelocity, p.heightVelocity,
                                 p.age, p.lifetime, p.endWidth, p.endHeight, static_cast<float>(p.variant),
                                 p.alive ? 1.0f : 0.0f, p.immortal ? 1.0f : 0.0f});
    return values;
}

// A kill trades the two particles' values, the ones a step never reads as well: a dead particle
// is reused with what it kept.
TEST(ParticleSystemTest, KillTradesEveryValueWithTheLastAliveParticle)
{
    ParticleSystemParams d = plainDefinition();
    auto system = started(d);
    system->emit(system->origin, system->origin, 3);
    // Distinct values in every field of the two particles traded.
    for (int k : {0, 2}) {
        Particle& p = *system->pool[k];
        float v = 1.0f + 100.0f * k;
        for (Vector* vec : {&p.position, &p.velocity, &p.acceleration, &p.target})
            vec->x = v++, vec->y = v++, vec->z = v++, vec->w = v++;
        for (RGBAColour* c : {&p.colour, &p.colourVelocity})
            c->r = v++, c->g = v++, c->b = v++, c->a = v++;
        for (Dimension* dim : {&p.startSize, &p.endSize, &p.scrollSpeed})
            dim->setWHD(v, v + 1, v + 2), v += 3;
        for (float* f : {&p.width, &p.height, &p.halfWidth, &p.halfHeight, &p.widthVelocity, &p.heightVelocity,
                         &p.age, &p.lifetime, &p.endWidth, &p.endHeight})
            *f = v++;
        p.variant = 7 + k;
        p.immortal = k == 0;
    }
    system->pool[0]->position.toString();
    const std::vector<float> first = valuesOf(*system->pool[0]);
    const std::vector<float> last = valuesOf(*system->pool[2]);
    const std::vector<float> middle = valuesOf(*system->pool[1]);

    system->killParticle(0);
    EXPECT_EQ(system->aliveCount, 2);
    EXPECT_EQ(valuesOf(*system->pool[0]), last);
    EXPECT_EQ(valuesOf(*system->pool[2]), first);
    EXPECT_EQ(valuesOf(*system->pool[1]), middle);
    // The text of a traded vector is that of its new values.
    EXPECT_EQ(system->pool[0]->position.toString(), Vector(201, 202, 203).toString());
}

// A definition whose flow settles at a handful of particles keeps only that many in its first
// block; a burst far beyond it fills the second as well. Steps, deaths and reuse must not tell
// the two apart.
TEST(ParticleSystemTest, ParticlesBeyondTheSettledCountStepAndDieAlike)
{
    ParticleSystemParams d = plainDefinition();
    d.flowRate = 12;
    d.particleLifeTime = 0.5f;
    d.maxParticles = 40;
    auto system = started(d);
    std::vector<std::uintptr_t> starts;
    for (const Particle* p : system->pool)
        starts.push_back(reinterpret_cast<std::uintptr_t>(p));
    std::sort(starts.begin(), starts.end());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(starts[i] % 64, 0u);
        if (i > 0) {
            EXPECT_GE(starts[i] - starts[i - 1], sizeof(Particle)) << "particles overlap";
        }
    }
    const std::set<Particle*> objects(system->pool.begin(), system->pool.end());
    ASSERT_EQ(objects.size(), 40u);

    system->flowDisabled = true;
    system->emit(system->origin, system->origin, 30);
    ASSERT_EQ(system->aliveCount, 30);
    // Tagged and told apart by their speed; every third dies in the first step.
    for (int i = 0; i < 30; ++i) {
        Particle& p = *system->pool[i];
        p.variant = i;
        p.velocity.setXYZ(static_cast<float>(i), 0, 0);
        p.lifetime = i % 3 == 0 ? 0 : 10;
    }
    system->update(step, false);

    // The order the kills leave: each dead one trades places with the last alive one.
    std::vector<int> expected(30);
    for (int i = 0; i < 30; ++i)
        expected[i] = i;
    for (int i = 0, alive = 30; i < alive;) {
        if (expected[i] % 3 == 0)
            std::swap(expected[i], expected[--alive]);
        else
            ++i;
    }
    ASSERT_EQ(system->aliveCount, 20);
    for (int i = 0; i < 30; ++i) {
        const Particle& p = *system->pool[i];
        EXPECT_EQ(p.variant, expected[i]) << "entry " << i;
        EXPECT_EQ(p.alive, i < 20) << "entry " << i;
        EXPECT_EQ(p.position.x, static_cast<float>(p.variant) * step) << "entry " << i;
        EXPECT_EQ(p.age, step) << "entry " << i;
    }
    // Emission takes the dead ones in place.
    system->emit(system->origin, system->origin, 20);
    EXPECT_EQ(system->aliveCount, 40);
    EXPECT_EQ(std::set<Particle*>(system->pool.begin(), system->pool.end()), objects);
    system->emit(system->origin, system->origin, 1);
    EXPECT_EQ(system->aliveCount, 40);
}

TEST(ParticleSystemTest, LifetimeEndsTheSystem)
{
    ParticleSystemParams d = plainDefinition();
    d.systemLifeTime = 0.5f;
    auto system = started(d);
    bool ended = false;
    int steps = runFor(*system, 2.0f, &ended);
    EXPECT_TRUE(ended);
    EXPECT_NEAR(steps, 60, 1);
    EXPECT_FALSE(system->active);

    d.systemLifeTime = 0; // unlimited
    auto forever = started(d);
    runFor(*forever, 20.0f, &ended);
    EXPECT_FALSE(ended);
}

TEST(ParticleSystemTest, StopDelayEndsTheSystemWhateverIsAlive)
{
    ParticleSystemParams d = plainDefinition();
    d.flowRate = 60;
    d.particleLifeTime = -1; // immortal: the particles alone would never end it
    auto system = started(d);
    runFor(*system, 0.5f);
    int before = system->aliveCount;
    ASSERT_GT(before, 0);
    system->stopAfter(0.5f);
    EXPECT_FALSE(system->emitting);
    bool ended = false;
    int steps = runFor(*system, 2.0f, &ended);
    EXPECT_TRUE(ended);
    EXPECT_NEAR(steps, 60, 1);
    EXPECT_EQ(system->aliveCount, before);
    EXPECT_TRUE(system->pool[0]->immortal);

    // A delay of 0 stops the emission only.
    auto lasting = started(d);
    lasting->stopAfter(0);
    runFor(*lasting, 10.0f, &ended);
    EXPECT_FALSE(ended);
    EXPECT_EQ(lasting->aliveCount, 0);
}

TEST(ParticleSystemTest, SkippedStepsAreCaughtUpByTheNextFullStep)
{
    ParticleSystemParams d = plainDefinition();
    d.vel.setXYZ(120, 0, 0);
    auto system = started(d);
    system->emit(system->origin, system->origin, 1);
    Particle* p = system->pool[0];
    for (int i = 0; i < 13; ++i)
        ASSERT_TRUE(system->update(step, true));
    EXPECT_FLOAT_EQ(p->position.x, 0);
    EXPECT_FLOAT_EQ(system->lastFullStep, 0);
    system->update(step, false);
    // Fourteen steps of 1 unit in one go.
    EXPECT_NEAR(p->position.x, 14, 1e-3f);
    EXPECT_FLOAT_EQ(system->lastFullStep, system->clock);
}

TEST(ParticleSystemTest, SkippedStepsStillRunTheTimers)
{
    ParticleSystemParams d = plainDefinition();
    d.systemLifeTime = 0.1f;
    auto system = started(d);
    int steps = 0;
    while (system->update(step, true))
        ++steps;
    EXPECT_NEAR(steps, 12, 1);
}

namespace {

class RefillingSystem : public ParticleSystem {
public:
    void refill(const Vector& from, const Vector& to) override
    {
        ++refills;
        lastFrom = from;
        lastTo = to;
        emit(from, to, 1);
    }
    int refills = 0;
    Vector lastFrom, lastTo;
};

} // namespace

TEST(ParticleSystemTest, RefillWhenEmptyRunsBetweenTheEndpoints)
{
    ParticleSystemParams d = plainDefinition();
    d.particleLifeTime = 0.02f;
    RefillingSystem system;
    system.params = &d;
    system.maxParticles = 4;
    system.init();
    system.setEndpoints(Vector(1, 2, 3), Vector(4, 5, 6));
    system.update(step, false);
    EXPECT_EQ(system.refills, 0); // refillWhenEmpty off

    system.refillWhenEmpty = true;
    system.update(step, false);
    EXPECT_EQ(system.refills, 1);
    EXPECT_TRUE(system.lastFrom.equals(Vector(1, 2, 3)));
    EXPECT_TRUE(system.lastTo.equals(Vector(4, 5, 6)));
    ASSERT_EQ(system.aliveCount, 1);
    EXPECT_TRUE(system.pool[0]->target.equals(Vector(4, 5, 6)));
    // While the beam lives there is no refill; after it dies, the next full step refills.
    system.update(step, false);
    EXPECT_EQ(system.refills, 1);
    runFor(system, 0.05f);
    EXPECT_GE(system.refills, 2);
}

TEST(ParticleSystemTest, DrawBindsBlendsAndBatchesTheVisibleParticles)
{
    ParticleRecordingRenderer renderer;
    renderer.loadable["data/particles/spark.png"] = 7;
    ParticleSystemParams d = plainDefinition();
    d.texture = "particles/spark.png";
    d.blendMode = 2;
    d.dimension.setWHD(10, 4, 0);
    auto system = started(d, &renderer);
    EXPECT_EQ(system->textureId, 7);
    EXPECT_EQ(renderer.calls, std::vector<std::string>{"bind data/particles/spark.png clamp"});

    system->setEndpoints(Vector(30, 40, 0), Vector(30, 40, 0));
    system->emit(system->origin, system->origin, 3);
    // 300 keeps its low eight bits: 44. A particle whose alpha is below 1 is skipped.
    system->pool[0]->colour.setRGBA(300, 128.9f, 0, 255);
    system->pool[1]->colour.setRGBA(255, 255, 255, 0.99f);
    system->pool[2]->position.setXYZ(-5, -6, 2);
    renderer.clear();
    system->draw();
    ASSERT_EQ(renderer.calls.size(), 4u);
    EXPECT_EQ(renderer.calls[0], "bind id 7");
    EXPECT_EQ(renderer.calls[1], "alpha");
    EXPECT_EQ(renderer.calls[2], "quad"); // inside the system's own batch
    ASSERT_EQ(renderer.quads.size(), 2u);
    EXPECT_FLOAT_EQ(renderer.quads[0].cx, 30);
    EXPECT_FLOAT_EQ(renderer.quads[0].cy, 40);
    EXPECT_FLOAT_EQ(renderer.quads[0].z, 2);
    EXPECT_FLOAT_EQ(renderer.quads[0].halfW, 5);
    EXPECT_FLOAT_EQ(renderer.quads[0].halfH, 2);
    EXPECT_EQ(renderer.quads[0].r, 44);
    EXPECT_EQ(renderer.quads[0].g, 128);
    EXPECT_FLOAT_EQ(renderer.quads[1].cx, -5);

    // Every other blend mode is additive; the hidden particle is still updated.
    d.blendMode = 1;
    renderer.clear();
    system->draw();
    EXPECT_EQ(renderer.calls[1], "additive");
    float ageBefore = system->pool[1]->age;
    system->update(step, false);
    EXPECT_GT(system->pool[1]->age, ageBefore);
}

TEST(ParticleSystemTest, TexturesFallBackAndReload)
{
    ParticleRecordingRenderer renderer;
    ParticleSystemParams d = plainDefinition();
    d.texture = "particles/missing.png";
    auto missing = started(d, &renderer);
    // The renderer drew the fallback for the path; the system keeps the fallback's id.
    EXPECT_EQ(missing->textureId, renderer.fallbackId);

    ParticleSystemParams bare = plainDefinition();
    auto untextured = started(bare, &renderer);
    renderer.clear();
    untextured->reloadTexture(&renderer);
    EXPECT_TRUE(renderer.boundPaths.empty());
    EXPECT_EQ(untextured->textureId, 0);

    renderer.loadable["data/particles/missing.png"] = 12;
    renderer.resetTextures();
    missing->reloadTexture(&renderer);
    EXPECT_EQ(renderer.boundPaths, std::vector<std::string>{"data/particles/missing.png"});
    EXPECT_EQ(missing->textureId, 12);

    // Without a renderer nothing is bound and drawing does nothing.
    auto headless = started(d);
    EXPECT_EQ(headless->textureId, 0);
    headless->draw();
}

namespace {

class CountingObserver : public ParticleSystemObserver {
public:
    void onSystemEnded(ParticleSystem* system) override
    {
        ++told;
        last = system;
    }
    int told = 0;
    ParticleSystem* last = nullptr;
};

class SelfRemovingObserver : public ParticleSystemObserver {
public:
    explicit SelfRemovingObserver(ParticleSystemObserver* other = nullptr) : other(other) {}
    void onSystemEnded(ParticleSystem* system) override
    {
        ++told;
        system->removeObserver(this);
        if (other)
            system->removeObserver(other);
    }
    ParticleSystemObserver* other;
    int told = 0;
};

} // namespace

TEST(ParticleSystemTest, ObserversAreToldInOrderAndMayRemoveThemselves)
{
    ParticleSystem system;
    CountingObserver first, second, removed;
    system.addObserver(&first);
    system.addObserver(&removed);
    system.addObserver(&second);
    system.addObserver(&first);
    system.removeObserver(&removed);
    system.removeObserver(&first); // only the first entry
    ASSERT_EQ(system.observers.size(), 2u);
    EXPECT_EQ(system.observers.front(), &second);

    CountingObserver later;
    SelfRemovingObserver leaving(&later);
    system.addObserver(&leaving);
    system.addObserver(&later);
    system.notifyObservers();
    EXPECT_EQ(second.told, 1);
    EXPECT_EQ(first.told, 1);
    EXPECT_EQ(removed.told, 0);
    EXPECT_EQ(leaving.told, 1);
    // Taken off the list by an earlier observer before its turn.
    EXPECT_EQ(later.told, 0);
    EXPECT_EQ(second.last, &system);
    EXPECT_EQ(system.observers.size(), 2u);
}

namespace {

// The program's mapped memory in bytes, from the kernel's own count.
std::size_t mappedBytes()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return 0;
    unsigned long pages = 0;
    const int read = std::fscanf(file, "%lu", &pages);
    std::fclose(file);
    return read == 1 ? static_cast<std::size_t>(pages) * 4096 : 0;
}

} // namespace

// Particles come from the game's own pools: each particle on its own cache lines, and the
// memory of ended systems taken again by later ones, however large their pools.
TEST(ParticleSystemTest, PoolsComeAlignedAndTheirMemoryIsReused)
{
    for (int size : {1, 5, 48, 1500, 10000}) {
        ParticleSystemParams d = plainDefinition();
        d.maxParticles = size;
        auto system = started(d);
        ASSERT_EQ(system->pool.size(), static_cast<std::size_t>(size));
        for (Particle* p : {system->pool.front(), system->pool.back()})
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u) << size << " particles";
    }
    if (ParticleMemory::resource() == std::pmr::new_delete_resource())
        GTEST_SKIP() << "plain new and delete in a sanitizer build";
    // 200 systems of the largest pool a definition may ask for, one after the other: without
    // reuse they would map some 700 MB.
    ParticleSystemParams d = plainDefinition();
    d.maxParticles = 10000;
    started(d);
    const std::size_t before = mappedBytes();
    for (int i = 0; i < 200; ++i) {
        auto system = started(d);
        system->emit(system->origin, system->origin, 1);
    }
    EXPECT_LT(mappedBytes(), before + (std::size_t(64) << 20));
}

// The first particles of systems made one after the other are stepped one after the other, so
// their blocks are cut one after the other; a freed one is handed out again.
TEST(ParticleSystemTest, SequentialBlocksFollowEachOtherAndAreReused)
{
    std::pmr::memory_resource* blocks = ParticleMemory::sequential();
    if (blocks == std::pmr::new_delete_resource())
        GTEST_SKIP() << "plain new and delete in a sanitizer build";
    // Not whole particles, so no system's freed block is handed out here.
    const std::size_t sizes[] = {448, 832, 192};
    // A region may end between two blocks; the next three then lie in a fresh one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        char* got[3];
        for (int i = 0; i < 3; ++i)
            got[i] = static_cast<char*>(blocks->allocate(sizes[i], 64));
        for (char* block : got)
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
        const bool oneRegion = reinterpret_cast<std::uintptr_t>(got[0]) / ParticleMemory::regionAlignment ==
                               reinterpret_cast<std::uintptr_t>(got[2] + sizes[2] - 1) / ParticleMemory::regionAlignment;
        if (oneRegion) {
            EXPECT_EQ(got[1], got[0] + sizes[0]);
            EXPECT_EQ(got[2], got[1] + sizes[1]);
        }
        blocks->deallocate(got[1], sizes[1], 64);
        EXPECT_EQ(blocks->allocate(sizes[1], 64), got[1]);
        for (int i = 0; i < 3; ++i)
            blocks->deallocate(got[i], sizes[i], 64);
        if (oneRegion)
            return;
    }
    ADD_FAILURE() << "three small blocks never came from one region";
}
