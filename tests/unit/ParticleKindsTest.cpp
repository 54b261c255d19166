/*
 * Tests the rail, tracer, lightning, plasma and text particle systems without a window, by
 * recording what they ask of the renderer. A definition from beamDefinition goes through started,
 * which sets a system up; the tests then lay particles with a burst, a refill or onEmpty, and
 * compare the pool or the calls made by draw. BeamRecordingRenderer repeats the geometry of real
 * beam drawing, so a beam without direction or an endless tile walk shows up as a counter.
 * RecordingFont and FontListRecorder do the same for text, the second on top of real font files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ParticleRecordingRenderer.h"
#include "core/resources/FileOps.h"
#include "presentation/fx/LightningParticleSystem.h"
#include "presentation/fx/Particle.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/fx/PlasmaParticleSystem.h"
#include "presentation/fx/RailParticleSystem.h"
#include "presentation/fx/TextParticleSystem.h"
#include "presentation/fx/TracerParticleSystem.h"
#include "presentation/render/Font.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/ImageFontRenderer.h"
#include "support/TestFiles.h"

namespace {

// Six of these steps make 0.05 s, the particle lifetime the refill test relies on.
const float step = 1.0f / 120.0f;

// Records text calls; widths are 10 per character in the font selected before the call,
// so the test can tell which font a measurement used.
class RecordingFont : public FontRenderer {
public:
    std::vector<std::string> calls;
    // Stays "none" until the first selectFont, which is how the text test recognises a measurement
    // made before the system chose its own font.
    std::string selected = "none";
    bool snap = true;

    void selectFont(const std::string& name, int size) override
    {
        selected = name + " " + std::to_string(size);
        calls.push_back("select " + selected);
    }
    void drawText3D(float x, float y, float z, const std::string& text) override
    {
        std::ostringstream line;
        // The colour is read from the renderer at the moment of the call, which tells a shadow
        // from its text. The casts matter: streamed as unsigned char, the parts would come out as
        // characters instead of numbers.
        line << "text " << x << " " << y << " " << z << " " << text << " colour " << int(owner->current[0]) << ","
             << int(owner->current[1]) << "," << int(owner->current[2]) << "," << int(owner->current[3]);
        calls.push_back(line.str());
    }
    float textWidth(const std::string& text) override
    {
        calls.push_back("width in " + selected);
        // With no font selected yet "+25" measures 30, after any selection 60. The text scale does
        // not enter into it.
        return selected == "none" ? 10.0f * text.size() : 20.0f * text.size();
    }
    float textHeight(const std::string& text) override
    {
        calls.push_back("height in " + selected);
        return 12;
    }
    void setPixelSnap(bool on) override
    {
        snap = on;
        calls.push_back(on ? "snap on" : "snap off");
    }
    void setScale(float value) override
    {
        textScale = value;
        std::ostringstream line;
        line << "scale " << value;
        calls.push_back(line.str());
    }
    float scale() override { return textScale; }

    // Has to be set before drawText3D is called, which reads the current colour through it;
    // BeamRecordingRenderer does so in its constructor.
    ParticleRecordingRenderer* owner = nullptr;
};

// The game's own font list; each text drawn is recorded with the font it was drawn in and
// where it started.
class FontListRecorder : public ImageFontRenderer {
public:
    std::vector<std::string> drawn;

    void drawText3D(float x, float y, float z, const std::string& text) override
    {
        std::ostringstream line;
        line << text << " in " << selected() << " at " << x;
        drawn.push_back(line.str());
    }
    std::string selected() const
    {
        // There is no current font until one has been selected, hence the null check and the
        // "none" it yields.
        const Font* font = currentFont();
        return font ? font->name + " " + std::to_string(font->size) : "none";
    }
};

class FontListRenderer : public ParticleRecordingRenderer {
public:
    // Not owned: the test keeps the font list alive for as long as this renderer is in use.
    FontRenderer* fonts = nullptr;
    FontRenderer* fontRenderer() override { return fonts; }
};

// Beams as the real renderer lays them out: the unit vector across the beam and the tile
// walk follow its algorithm, so a beam it could not draw shows up here as a zero
// normalisation or as a tile walk that never ends.
class BeamRecordingRenderer : public ParticleRecordingRenderer {
public:
    // One beam call together with the renderer state it was made under. boundId is -1 if no image
    // had been bound by id, and tiles stays 0 for an untiled beam; b_ is the blue part, since b is
    // the beam's end.
    struct Beam {
        Vector a, b;
        float z, halfWidth, tileLength;
        bool tiled, beginEnd, flip;
        unsigned char r, g, b_, alpha;
        int boundId;
        int tiles;
    };
    // Grows over all drawings of one renderer: clear belongs to the base class, which does not
    // know this list.
    std::vector<Beam> beams;
    int zeroNormalisations = 0;
    int runawayTileWalks = 0;
    RecordingFont fonts;

    BeamRecordingRenderer() { fonts.owner = this; }

    FontRenderer* fontRenderer() override { return &fonts; }

    // The cross product with (0, 0, 1 - a.z) turns the beam's direction by a right angle within
    // the picture. A beam from (0, 0, 0.2) to (100, 0, 0.2) gives (0, -80, 0), normalised (0, -1,
    // 0), and with half width 8 corners at y = 8 and y = -8. The result is zero if the ends share
    // x and y, or if a.z is 1; such a beam has no side to widen towards. With a.z above 1 the two
    // sides change places.
    void beamQuad(float out[8], const Vector& a, const Vector& b, float halfWidth) override
    {
        Vector d = b - a;
        Vector k(0, 0, 1 - a.z);
        Vector p = d.cross(k);
        if (p.x == 0 && p.y == 0 && p.z == 0)
            ++zeroNormalisations;
        p.normalise();
        p *= halfWidth;
        const float corners[8] = {a.x - p.x, a.y - p.y, a.x + p.x, a.y + p.y,
                                  b.x + p.x, b.y + p.y, b.x - p.x, b.y - p.y};
        for (int i = 0; i < 8; ++i)
            out[i] = corners[i];
    }

    void drawBeam(const Vector& a, const Vector& b, float z, float halfWidth, bool beginEnd, bool flip) override
    {
        // The corners are thrown away; the call is made so that a beam without direction is
        // counted.
        float out[8];
        beamQuad(out, a, b, halfWidth);
        record(a, b, z, halfWidth, 0, false, beginEnd, flip, 0);
    }

    void drawTiledBeam(const Vector& a, const Vector& b, float z, float halfWidth, float tileLength, bool beginEnd,
                       bool flip) override
    {
        // The length includes depth, while the walk below measures its progress in x and y alone.
        // A beam running only in depth would therefore stay at distance 0 for ever, which is the
        // hang the tests look for.
        Vector d = b - a;
        float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        Vector stepVector = d;
        stepVector.normalise();
        stepVector *= tileLength;
        float length2 = length * length;
        int tiles = 0;
        if (length2 > 0) {
            Vector cur = a;
            float dist2 = 0;
            do {
                Vector next = cur + stepVector;
                dist2 = (next.x - a.x) * (next.x - a.x) + (next.y - a.y) * (next.y - a.y);
                // The last tile is cut at the beam's end. For 130 units and tiles of 64 the
                // distances are 64, 128 and 192; the third passes 130, so that tile ends on b and
                // the walk stops after three.
                if (dist2 > length2)
                    next = b;
                cur = next;
                // Turns an endless walk into a count the test can check, instead of a test that
                // hangs.
                if (++tiles > 100000) {
                    ++runawayTileWalks;
                    break;
                }
            } while (dist2 < length2);
        }
        float out[8];
        beamQuad(out, a, b, halfWidth);
        record(a, b, z, halfWidth, tileLength, true, beginEnd, flip, tiles);
    }

private:
    void record(const Vector& a, const Vector& b, float z, float halfWidth, float tileLength, bool tiled,
                bool beginEnd, bool flip, int tiles)
    {
        // The image bound last is the one the beam would be drawn with.
        int bound = boundIds.empty() ? -1 : boundIds.back();
        beams.push_back({a, b, z, halfWidth, tileLength, tiled, beginEnd, flip, current[0], current[1], current[2],
                         current[3], bound, tiles});
    }
};

// No randomness: particles sit exactly on their emission points and live long.
ParticleSystemParams beamDefinition(const std::string& id)
{
    ParticleSystemParams d;
    d.id = id;
    d.texture = "particles/" + id + ".png";
    d.maxParticles = 64;
    // Long enough that no particle dies during a test, unless the test sets a shorter life.
    d.particleLifeTime = 100;
    d.colour.setRGBA(200, 100, 50, 250);
    d.dimension.setWHD(3, 3, 0);
    d.endDimension.setWHD(3, 3, 0);
    d.blendMode = 1;
    d.generationShape = "point";
    return d;
}

// Started as the manager starts a system.
template <class Kind>
std::unique_ptr<Kind> started(ParticleSystemParams& d, IRenderer* renderer)
{
    std::unique_ptr<Kind> system(new Kind(renderer));
    // The system keeps a pointer to the caller's definition, so that definition has to outlive it.
    system->params = &d;
    system->lifeTime = d.systemLifeTime;
    system->maxParticles = d.maxParticles;
    // Comes last because init loads the image named in params.
    system->init();
    return system;
}

std::unique_ptr<ParticleSystem> startedKind(const std::string& kind, ParticleSystemParams& d, IRenderer* renderer)
{
    if (kind == "rail")
        return started<RailParticleSystem>(d, renderer);
    if (kind == "tracer")
        return started<TracerParticleSystem>(d, renderer);
    if (kind == "lightning")
        return started<LightningParticleSystem>(d, renderer);
    if (kind == "plasma")
        return started<PlasmaParticleSystem>(d, renderer);
    // Any name not listed above, not just "text", ends up here.
    return started<TextParticleSystem>(d, renderer);
}

// Depth is left out, as the lightning test measures its segments in x and y.
float distanceXY(const Vector& a, const Vector& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

TEST(ParticleKindsTest, EveryKindEmitsOnlyItsBurstAndItsRefills)
{
    for (const char* kind : {"rail", "tracer", "lightning", "plasma", "text"}) {
        SCOPED_TRACE(kind);
        ParticleSystemParams d = beamDefinition(kind);
        // At 120 steps a second this would emit five particles per step, so a flow that was not
        // switched off would show up in the counts below.
        d.flowRate = 600;
        d.initialParticles = 0;
        d.particleLifeTime = 0.05f;
        std::unique_ptr<ParticleSystem> system = startedKind(kind, d, nullptr);
        EXPECT_TRUE(system->flowDisabled);
        EXPECT_TRUE(system->refillWhenEmpty);
        system->setEndpoints(Vector(0, 0, 0.2f), Vector(40, 0, 0.2f));
        system->emitInitialBurst();
        EXPECT_EQ(system->aliveCount, 0);

        // Empty after the first full step: the refill lays the beam (two bolt segments for 40 units).
        ASSERT_TRUE(system->update(step, false));
        int perRefill = std::string(kind) == "lightning" ? 2 : 1;
        EXPECT_EQ(system->aliveCount, perRefill);
        // The endpoints were given at z = 0.2; the refill lifts the particles to the plane z = 2.
        for (int i = 0; i < perRefill; ++i)
            EXPECT_FLOAT_EQ(system->pool[i]->position.z, 2.0f);

        // No flow while the beam lives, a new one once it has died.
        for (int i = 0; i < 5; ++i)
            system->update(step, false);
        // Five more steps make about 0.042 s, still short of the 0.05 s lifetime, so this is the
        // first beam.
        EXPECT_EQ(system->aliveCount, perRefill);
        // Two more steps bring the total to about 0.058 s. The first beam dies on the way and the
        // empty pool is refilled, so the count looks unchanged and only the age tells the new beam
        // from the old.
        for (int i = 0; i < 2; ++i)
            system->update(step, false);
        EXPECT_EQ(system->aliveCount, perRefill);
        EXPECT_LT(system->pool[0]->age, 0.02f) << "a fresh beam after the first one died";
    }
}

TEST(ParticleKindsTest, LightningBoltHasOneSegmentPerStartedStepOf32)
{
    struct Case {
        Vector from, to;
        int segments;
    };
    // The count is the length divided by 32, rounded up: 100 / 32 = 3.125 gives 4, exactly 32
    // gives 1, 33 gives 2, and no length gives no segment.
    const Case cases[] = {
        {Vector(0, 0, 0), Vector(100, 0, 0), 4},
        {Vector(10, 10, 0), Vector(10, 42, 0), 1},
        {Vector(0, 0, 0), Vector(0, -33, 0), 2},
        {Vector(-50, 20, 0), Vector(-50 + 60, 20 + 80, 0), 4}, // 100 on a slant
        {Vector(5, 5, 0.2f), Vector(5, 5, 0.2f), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.toString());
        ParticleSystemParams d = beamDefinition("lightning");
        std::unique_ptr<LightningParticleSystem> bolt = started<LightningParticleSystem>(d, nullptr);
        bolt->refill(c.from, c.to);
        // Has to stop the test on a mismatch, since the checks below index the pool up to this
        // count.
        ASSERT_EQ(bolt->aliveCount, c.segments);
        if (c.segments == 0)
            continue;

        // Reached only for beams with length, so the divisions below do not divide by zero.
        float len = distanceXY(c.from, c.to);
        float ux = (c.to.x - c.from.x) / len;
        float uy = (c.to.y - c.from.y) / len;
        // The first segment starts on `from`; each starts where the one before ended.
        EXPECT_FLOAT_EQ(bolt->pool[0]->position.x, c.from.x);
        EXPECT_FLOAT_EQ(bolt->pool[0]->position.y, c.from.y);
        for (int i = 1; i < c.segments; ++i) {
            EXPECT_FLOAT_EQ(bolt->pool[i]->position.x, bolt->pool[i - 1]->target.x);
            EXPECT_FLOAT_EQ(bolt->pool[i]->position.y, bolt->pool[i - 1]->target.y);
        }
        // Segment k ends 32 k along the line, drifted by at most one unit per axis per segment.
        for (int k = 1; k <= c.segments; ++k) {
            // Segments keep their full 32 units, so the last may end beyond the target: the fourth
            // of a 100 unit bolt ends near 128. Drift adds up from segment to segment, which is
            // why the tolerance is k units, here 4.
            const Vector& end = bolt->pool[k - 1]->target;
            EXPECT_NEAR(end.x, c.from.x + ux * 32 * k, k + 1e-3f);
            EXPECT_NEAR(end.y, c.from.y + uy * 32 * k, k + 1e-3f);
            float driftX = end.x - (c.from.x + ux * 32 * k);
            EXPECT_NEAR(driftX, std::round(driftX), 1e-3f) << "drift comes in whole units";
        }
    }
}

TEST(ParticleKindsTest, LightningStopsAtAFullPoolAndIgnoresPointsItCannotWalk)
{
    ParticleSystemParams d = beamDefinition("lightning");
    // A small pool against a line of 1e9 units, which would need over 31 million segments: the
    // bolt has to stop at the eighth instead of walking on.
    d.maxParticles = 8;
    std::unique_ptr<LightningParticleSystem> bolt = started<LightningParticleSystem>(d, nullptr);
    bolt->refill(Vector(0, 0, 0), Vector(1e9f, 0, 0));
    EXPECT_EQ(bolt->aliveCount, 8);

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An infinite or undefined length gives no usable direction or segment count, so no particle
    // may be laid. Each point gets a system of its own, which keeps the counts apart.
    for (const Vector& to : {Vector(inf, 0, 0), Vector(nan, 0, 0), Vector(0, -inf, 5)}) {
        std::unique_ptr<LightningParticleSystem> other = started<LightningParticleSystem>(d, nullptr);
        other->refill(Vector(0, 0, 0), to);
        EXPECT_EQ(other->aliveCount, 0) << to.toString();
    }
}

TEST(ParticleKindsTest, LightningBindsThreeImagesAndDrawsEachSegmentTwiceByItsVariant)
{
    BeamRecordingRenderer renderer;
    // The ids are chosen so that 10 plus a segment's variant is the image it has to be drawn with.
    renderer.loadable[toNativePath("data/particles/lightning.png")] = 11;
    renderer.loadable[toNativePath("data/particles/lightning2.png")] = 12;
    renderer.loadable[toNativePath("data/particles/lightning3.png")] = 13;
    ParticleSystemParams d = beamDefinition("lightning");
    std::unique_ptr<LightningParticleSystem> bolt = started<LightningParticleSystem>(d, &renderer);
    EXPECT_EQ(bolt->textureId, 11);
    EXPECT_EQ(bolt->imageId2, 12);
    EXPECT_EQ(bolt->imageId3, 13);
    for (const char* name : {"lightning2.png", "lightning3.png"}) {
        std::string bind = "bind " + toNativePath(std::string("data/particles/") + name) + " clamp";
        EXPECT_NE(std::find(renderer.calls.begin(), renderer.calls.end(), bind), renderer.calls.end()) << bind;
    }

    // 3200 units ask for 100 segments, but the pool holds 64. That fills it and leaves ample room
    // for all three variants to turn up.
    bolt->refill(Vector(0, 0, 0.2f), Vector(3200, 0, 0.2f));
    ASSERT_EQ(bolt->aliveCount, 64);
    std::set<int> variants;
    for (int i = 0; i < bolt->aliveCount; ++i)
        variants.insert(bolt->pool[i]->variant);
    EXPECT_EQ(variants, (std::set<int>{1, 2, 3}));

    // Drops the calls made while loading, so that the first recorded call is the first one draw
    // makes.
    renderer.clear();
    bolt->draw();
    ASSERT_EQ(renderer.beams.size(), 128u);
    EXPECT_EQ(renderer.calls.front(), "additive");
    for (int i = 0; i < bolt->aliveCount; ++i) {
        const Particle& p = *bolt->pool[i];
        for (int twice = 0; twice < 2; ++twice) {
            // Both beams of a segment follow each other, so particle i owns entries 2i and 2i + 1.
            const BeamRecordingRenderer::Beam& beam = renderer.beams[2 * i + twice];
            EXPECT_EQ(beam.boundId, 10 + p.variant);
            EXPECT_FALSE(beam.tiled);
            EXPECT_FLOAT_EQ(beam.halfWidth, 8);
            EXPECT_FLOAT_EQ(beam.z, 2.2f);
            EXPECT_TRUE(beam.beginEnd);
            EXPECT_FALSE(beam.flip);
            EXPECT_TRUE(beam.a.equals(p.position));
            // Only x and y are compared with the target; the beam's end need not keep the target's
            // depth.
            EXPECT_FLOAT_EQ(beam.b.x, p.target.x);
            EXPECT_FLOAT_EQ(beam.b.y, p.target.y);
            EXPECT_EQ(int(beam.r), 200);
            EXPECT_EQ(int(beam.alpha), 250);
        }
    }

    // The texture reload takes the new ids of all three images.
    renderer.loadable[toNativePath("data/particles/lightning.png")] = 21;
    renderer.loadable[toNativePath("data/particles/lightning2.png")] = 22;
    renderer.loadable[toNativePath("data/particles/lightning3.png")] = 23;
    // The new ids are in place before the reset, so the reload that follows can pick them up.
    renderer.resetTextures();
    bolt->reloadTexture(&renderer);
    EXPECT_EQ(bolt->textureId, 21);
    EXPECT_EQ(bolt->imageId2, 22);
    EXPECT_EQ(bolt->imageId3, 23);
}

TEST(ParticleKindsTest, RailAndTracerDrawOneBeamPerParticleAsWideAsTheParticle)
{
    for (const char* kind : {"rail", "tracer"}) {
        SCOPED_TRACE(kind);
        BeamRecordingRenderer renderer;
        renderer.loadable[toNativePath(std::string("data/particles/") + kind + ".png")] = 7;
        ParticleSystemParams d = beamDefinition(kind);
        // Drawn with the "alpha" call checked below, where the lightning test's blend mode 1 gives
        // "additive".
        d.blendMode = 2;
        // The end size stays 3. The system is drawn before any update, so the expected half width
        // is the starting size of 5.
        d.dimension.setWHD(5, 5, 0);
        std::unique_ptr<ParticleSystem> system = startedKind(kind, d, &renderer);
        system->setEndpoints(Vector(10, 20, 0.2f), Vector(140, 20, 0.2f));
        // Called directly, this lays the beam between the endpoints without waiting for an update
        // to find the pool empty.
        system->onEmpty();
        ASSERT_EQ(system->aliveCount, 1);

        renderer.clear();
        system->draw();
        ASSERT_EQ(renderer.beams.size(), 1u);
        const BeamRecordingRenderer::Beam& beam = renderer.beams[0];
        EXPECT_EQ(renderer.calls.front(), "bind id 7");
        EXPECT_NE(std::find(renderer.calls.begin(), renderer.calls.end(), "alpha"), renderer.calls.end());
        EXPECT_EQ(beam.boundId, 7);
        EXPECT_FLOAT_EQ(beam.a.x, 10);
        EXPECT_FLOAT_EQ(beam.a.y, 20);
        EXPECT_FLOAT_EQ(beam.b.x, 140);
        EXPECT_FLOAT_EQ(beam.b.y, 20);
        EXPECT_FLOAT_EQ(beam.z, 2.2f);
        EXPECT_FLOAT_EQ(beam.halfWidth, 5);
        EXPECT_TRUE(beam.beginEnd);
        EXPECT_FALSE(beam.flip);
        EXPECT_EQ(int(beam.r), 200);
        EXPECT_EQ(int(beam.g), 100);
        EXPECT_EQ(int(beam.b_), 50);
        EXPECT_EQ(beam.tiled, std::string(kind) == "rail");
        if (beam.tiled) {
            EXPECT_FLOAT_EQ(beam.tileLength, 64);
            EXPECT_EQ(beam.tiles, 3) << "tiles ending at 64, 128 and 130";
        }
    }
}

// A burst particle sits on the plane z = 2 and aims at its own origin, lower down: its ends
// differ only in depth. It has nothing to show, and must neither hang the tile walk nor
// ask the renderer to orient a beam without a direction.
TEST(ParticleKindsTest, BurstBeamsWhoseEndsDifferOnlyInDepthDrawNothingAndNeverHang)
{
    for (const char* kind : {"rail", "tracer", "lightning", "plasma"}) {
        SCOPED_TRACE(kind);
        BeamRecordingRenderer renderer;
        ParticleSystemParams d = beamDefinition(kind);
        d.initialParticles = 3;
        std::unique_ptr<ParticleSystem> system = startedKind(kind, d, &renderer);
        system->setEndpoints(Vector(10, 20, 0.2f), Vector(10, 20, 0.2f));
        system->emitInitialBurst();
        // Three particles exist, so an empty list of beams below means they were passed over, not
        // that there was nothing to draw.
        ASSERT_EQ(system->aliveCount, 3);
        const Particle& p = *system->pool[0];
        EXPECT_FLOAT_EQ(p.position.z, 2.0f);
        EXPECT_FLOAT_EQ(p.target.z, 0.2f);

        renderer.clear();
        system->draw();
        EXPECT_TRUE(renderer.beams.empty());
        EXPECT_EQ(renderer.zeroNormalisations, 0);
        EXPECT_EQ(renderer.runawayTileWalks, 0);

        // The beam laid by a refill beside the burst is drawn, its end on the start's plane.
        system->refill(Vector(10, 20, 0.2f), Vector(200, 20, 0.2f));
        renderer.clear();
        system->draw();
        EXPECT_EQ(renderer.zeroNormalisations, 0);
        EXPECT_EQ(renderer.runawayTileWalks, 0);
        // Plasma records no beam even when it draws: it asks the renderer for corners through
        // beamQuad and does not go through drawBeam or drawTiledBeam.
        if (std::string(kind) != "plasma") {
            ASSERT_FALSE(renderer.beams.empty());
            for (const BeamRecordingRenderer::Beam& beam : renderer.beams)
                EXPECT_FLOAT_EQ(beam.b.z, beam.a.z);
        }
    }
}

TEST(ParticleKindsTest, RailTileWalkEndsForAnyBeamWithLengthAcrossThePlane)
{
    BeamRecordingRenderer renderer;
    ParticleSystemParams d = beamDefinition("rail");
    std::unique_ptr<RailParticleSystem> rail = started<RailParticleSystem>(d, &renderer);
    // Nearly straight into the screen: the walk would count the depth in its length.
    rail->refill(Vector(0, 0, -50), Vector(0.001f, 0, -50));
    // About 0.7 units across. Like the beam before it, it is shorter than one tile of 64, so the
    // first tile passes the end, is cut there and ends the walk.
    rail->refill(Vector(0, 0, 40), Vector(0.5f, 0.5f, 40));
    // Exactly ten tiles: the tenth lands on the end, and the walk stops on equality without
    // starting an eleventh.
    rail->refill(Vector(0, 0, 0.2f), Vector(640, 0, 0.2f));
    rail->draw();
    ASSERT_EQ(renderer.beams.size(), 3u);
    EXPECT_EQ(renderer.runawayTileWalks, 0);
    EXPECT_EQ(renderer.beams[0].tiles, 1);
    EXPECT_EQ(renderer.beams[1].tiles, 1);
    EXPECT_EQ(renderer.beams[2].tiles, 10);
}

TEST(ParticleKindsTest, PlasmaTextureCoordinatesAppearWithTheBurstAndScrollWithTheClock)
{
    ParticleSystemParams d = beamDefinition("plasma");
    // The burst emits no particle here, yet it still has to set the texture coordinates.
    d.initialParticles = 0;
    std::unique_ptr<PlasmaParticleSystem> plasma = started<PlasmaParticleSystem>(d, nullptr);
    for (float c : plasma->beamTexCoords)
        EXPECT_EQ(c, 0.0f);
    plasma->setEndpoints(Vector(0, 0, 0.2f), Vector(100, 0, 0.2f));
    plasma->emitInitialBurst();
    // Pairs of s and t for the four corners, which is why the scrolling below changes only the odd
    // entries.
    const float corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(plasma->beamTexCoords[i], corners[i]);

    // Two beams on the same line, because each living particle moves the shared coordinates once
    // per update.
    plasma->refill(plasma->origin, plasma->endPoint);
    plasma->refill(plasma->origin, plasma->endPoint);
    ASSERT_EQ(plasma->aliveCount, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(plasma->pool[i]->variant, 1);
        EXPECT_FALSE(plasma->pool[i]->immortal);
        EXPECT_FLOAT_EQ(plasma->pool[i]->scrollSpeed.width, 0);
        EXPECT_FLOAT_EQ(plasma->pool[i]->scrollSpeed.height, 1);
    }

    // Two alive particles, clocks 0.25 and then 1.5 (fraction 0.5): t moves by 2 x 0.25 + 2 x 0.5.
    plasma->update(0.25f, false);
    // Brings the clock to 1.5. The shift follows the clock's fraction and not the time step: this
    // update adds 0.5 for each particle, not 1.25.
    plasma->update(1.25f, false);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(plasma->beamTexCoords[2 * k], corners[2 * k]);
        EXPECT_FLOAT_EQ(plasma->beamTexCoords[2 * k + 1], corners[2 * k + 1] + 1.5f);
    }
}

TEST(ParticleKindsTest, PlasmaBindsItsImagesAndDrawsBetweenTheBeamCorners)
{
    BeamRecordingRenderer renderer;
    renderer.loadable[toNativePath("data/particles/plasma.png")] = 31;
    for (int i = 2; i <= 4; ++i)
        renderer.loadable[toNativePath("data/particles/plasma" + std::to_string(i) + ".png")] = 30 + i;
    ParticleSystemParams d = beamDefinition("plasma");
    std::unique_ptr<PlasmaParticleSystem> plasma = started<PlasmaParticleSystem>(d, &renderer);
    EXPECT_EQ(plasma->imageId2, 32);
    EXPECT_EQ(plasma->imageId3, 33);
    EXPECT_EQ(plasma->imageId4, 34);

    plasma->refill(Vector(0, 0, 0.2f), Vector(100, 0, 0.2f));
    renderer.clear();
    plasma->draw();
    // Four images are loaded but one is bound by id, the first, for the single particle.
    ASSERT_EQ(renderer.boundIds, (std::vector<int>{31}));
    EXPECT_EQ(renderer.zeroNormalisations, 0);
    // Half width 8 across a beam along x.
    const float expected[8] = {0, -8, 0, 8, 100, 8, 100, -8};
    // Signs are ignored because beamQuad swaps the two sides of the beam depending on whether its
    // start lies below or above z = 1.
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(std::fabs(plasma->beamCorners[i]), std::fabs(expected[i]), 1e-4f) << i;
    // Plasma leaves no recorded beam to take the colour from, so it is read from the renderer's
    // state after the drawing.
    EXPECT_EQ(int(renderer.current[0]), 200);
    EXPECT_EQ(int(renderer.current[3]), 250);
}

TEST(ParticleKindsTest, TextIsCentredWithAShadowOrStartsAtTheParticleWithout)
{
    BeamRecordingRenderer renderer;
    ParticleSystemParams d = beamDefinition("text");
    d.blendMode = 2;
    d.initialParticles = 1;
    std::unique_ptr<TextParticleSystem> text = started<TextParticleSystem>(d, &renderer);
    // The values a text system has before anyone sets its fields.
    EXPECT_EQ(text->text, "debug");
    EXPECT_EQ(text->font, "vera");
    EXPECT_EQ(text->fontSize, 18);
    EXPECT_TRUE(text->shadow);
    EXPECT_FLOAT_EQ(text->scale, 1);
    text->setEndpoints(Vector(100, 50, 0.2f), Vector(100, 50, 0.2f));
    text->emitInitialBurst();
    ASSERT_EQ(text->aliveCount, 1);
    text->text = "+25";
    text->font = "verabd";
    text->fontSize = 14;
    text->scale = 0.5f;
    // A scale other than 1, so that the closing "scale 2" can only come from putting the caller's
    // value back. The calls are cleared afterwards to keep this one out of the expected list.
    renderer.fonts.setScale(2);
    renderer.fonts.calls.clear();

    // The left edge is 100 - 30 / 2 = 85 and the height 50 - 12 / 2 = 44; the shadow comes first,
    // at 86 and 43, so the text covers it. The shadow is black but keeps the particle's alpha of
    // 250.
    text->draw();
    EXPECT_NE(std::find(renderer.calls.begin(), renderer.calls.end(), "alpha"), renderer.calls.end());
    // 30 wide and 12 high in the font selected before: centred on (100, 50), shadow 1 right, 1 down.
    const std::vector<std::string> shadowed = {
        "snap off",
        "scale 0.5",
        "width in none",
        "height in none",
        "select verabd 14",
        "text 86 43 2.2 +25 colour 0,0,0,250",
        "text 85 44 2.2 +25 colour 200,100,50,250",
        "snap on",
        "scale 2",
    };
    EXPECT_EQ(renderer.fonts.calls, shadowed);

    text->shadow = false;
    renderer.fonts.calls.clear();
    text->draw();
    // One call fewer, as the shadow's text is gone. Width and height are still measured, though
    // the position no longer uses them, and now in "verabd 14", which the first drawing left
    // selected in this recorder.
    ASSERT_EQ(renderer.fonts.calls.size(), 8u);
    EXPECT_EQ(renderer.fonts.calls[2], "width in verabd 14");
    EXPECT_EQ(renderer.fonts.calls[5], "text 100 50 2.2 +25 colour 200,100,50,250");
    EXPECT_TRUE(renderer.fonts.snap);
}

TEST(ParticleKindsTest, KindsWithoutARendererStepAndDrawNothing)
{
    for (const char* kind : {"rail", "tracer", "lightning", "plasma", "text"}) {
        SCOPED_TRACE(kind);
        ParticleSystemParams d = beamDefinition(kind);
        d.initialParticles = 2;
        std::unique_ptr<ParticleSystem> system = startedKind(kind, d, nullptr);
        system->setEndpoints(Vector(0, 0, 0), Vector(50, 50, 0));
        system->emitInitialBurst();
        // Adds a refill to the burst, so both ways of laying particles run without a renderer.
        system->onEmpty();
        EXPECT_TRUE(system->update(step, false));
        system->draw();
        system->reloadTexture(nullptr);
        // The kinds lay different numbers of particles, so it is enough that some are alive.
        EXPECT_GT(system->aliveCount, 0);
    }
}

// Text drawn between the HUD's lines must leave the HUD its font, and its own centring must not
// depend on whether it was drawn before.
TEST(ParticleKindsTest, TextPutsBackTheFontSelectedBeforeIt)
{
    TempDir dir;
    // The copy below creates the fonts directory but not its parent.
    std::filesystem::create_directories(dir.file("data"));
    std::filesystem::copy(BX_GAME_DIR "/data/fonts", dir.file("data/fonts"));
    // Declared after the directory, so the old working directory is back before the temporary one
    // is removed.
    ScopedWorkingDir cwd(dir.path());
    FontListRecorder fonts;
    {
        StdoutCapture quiet;
        // Three sizes under the one name "vera", the larger two from another font file, so
        // choosing the wrong size changes the measured widths.
        ASSERT_TRUE(fonts.addFont("vera_12.xml", "vera", 12));
        ASSERT_TRUE(fonts.addFont("verabd_18.xml", "vera", 18));
        ASSERT_TRUE(fonts.addFont("verabd_24.xml", "vera", 24));
    }
    FontListRenderer renderer;
    renderer.fonts = &fonts;

    ParticleSystemParams d = beamDefinition("text");
    // Two particles on the same spot: the second has to come out exactly like the first, which
    // shows that drawing one does not shift the centring of the next.
    d.initialParticles = 2;
    std::unique_ptr<TextParticleSystem> text = started<TextParticleSystem>(d, &renderer);
    text->text = "+25";
    text->font = "vera";
    text->fontSize = 24;
    text->setEndpoints(Vector(100, 50, 0.2f), Vector(100, 50, 0.2f));
    text->emitInitialBurst();
    ASSERT_EQ(text->aliveCount, 2);

    // Size 12 comes round again after 18, so a font carried over from an earlier drawing would
    // move the expected position.
    for (int callerSize : {12, 18, 12}) {
        SCOPED_TRACE(callerSize);
        fonts.selectFont("vera", callerSize);
        std::ostringstream left;
        // Centring uses the width in the caller's font, although the text is then drawn in size
        // 24. The number goes through a stream so that it is rounded as the recorder rounds it.
        left << 100 - fonts.textWidth("+25") * 0.5f;
        std::ostringstream shadowLeft;
        shadowLeft << 100 - fonts.textWidth("+25") * 0.5f + 1;
        // Nothing may select a font between here and the drawing, as the caller's selection is
        // what is being tested.
        fonts.drawn.clear();

        text->draw();
        const std::string shadowLine = "+25 in vera 24 at " + shadowLeft.str();
        const std::string textLine = "+25 in vera 24 at " + left.str();
        EXPECT_EQ(fonts.drawn, (std::vector<std::string>{shadowLine, textLine, shadowLine, textLine}));
        EXPECT_EQ(fonts.selected(), "vera " + std::to_string(callerSize));
    }

    // Without a shadow the text starts at the particle, and the caller's font still comes back.
    text->shadow = false;
    fonts.selectFont("vera", 18);
    fonts.drawn.clear();
    text->draw();
    // One line per particle, at the particle's own x, whatever the width of the text.
    EXPECT_EQ(fonts.drawn, (std::vector<std::string>{"+25 in vera 24 at 100", "+25 in vera 24 at 100"}));
    EXPECT_EQ(fonts.selected(), "vera 18");

    // A font the list does not hold leaves the caller's selected throughout.
    text->font = "nosuchfont";
    // The caller's size 18 is still selected from the check above, so the lines below have to name
    // it.
    fonts.drawn.clear();
    text->draw();
    EXPECT_EQ(fonts.drawn, (std::vector<std::string>{"+25 in vera 18 at 100", "+25 in vera 18 at 100"}));
    EXPECT_EQ(fonts.selected(), "vera 18");
}
