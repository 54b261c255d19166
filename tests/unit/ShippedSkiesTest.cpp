/*
 * Tests the shipped skies as data, from the generator's files to the colours they show over time.
 * One test runs the generator and compares its output with the committed files. The other two load
 * each sky from the shipped directory itself, one to check its pictures and emitter ids, the other
 * to step its quads through simulated frames and measure how far a colour channel moves in each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "presentation/fx/BaseSky.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/SkyQuad.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

bool powerOfTwo(int n)
{
    // The first half also turns away the zero sizes that the caller starts from.
    return n > 0 && (n & (n - 1)) == 0;
}

TEST(ShippedSkies, AreWhatTheGeneratorWrites)
{
    TempDir out;
    // The log is written beside the "files" directory and not in it, so it never shows up in the
    // listings compared below.
    const std::string command = "/usr/bin/python3 '" + std::string(BX_SOURCE_DIR) + "/tools/make_skies.py' --out '" +
                                out.file("files") + "' > '" + out.file("log.txt") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(out.file("log.txt"));
    for (const char* sub : {"/sky", "/images/sky"}) {
        const std::string committed = std::string(BX_GAME_DIR) + "/data" + sub;
        const std::set<std::string> generated = filesIn(out.file("files") + sub);
        // Finds files missing on either side; the loop below then compares contents name by name.
        EXPECT_EQ(generated, filesIn(committed)) << sub;
        for (const std::string& name : generated)
            EXPECT_TRUE(readFile(out.file("files") + sub + "/" + name) == readFile(committed + "/" + name))
                << name << " differs from the generator's output";
    }
}

// Every sky loads, every picture it names is a power-of-two RGBA image, and every emitter has a
// definition of its own in the shipped particle file.
TEST(ShippedSkies, LoadWithTheirPicturesAndEmitterDefinitions)
{
    ScopedWorkingDir cwd(BX_GAME_DIR);
    ParticleManager particles;
    particles.loadDefinitions("data/particles/particles.xml");
    const std::set<std::string> files = filesIn("data/sky");
    // With an empty or misplaced directory the loop would check nothing and pass, so a minimum
    // number of files is required first.
    EXPECT_GE(files.size(), 5u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        BaseSky sky;
        ASSERT_TRUE(sky.load("data/sky/" + file)) << sky.loadError;
        EXPECT_FALSE(sky.quads.empty());
        for (const SkyQuad* quad : sky.quads) {
            // A quad without a texture is coloured by its corners alone and has no picture to
            // check.
            if (!quad->textured)
                continue;
            int w = 0, h = 0;
            std::vector<Rgba> pixels;
            ASSERT_TRUE(readTestImage(quad->texture, w, h, pixels)) << quad->texture;
            EXPECT_TRUE(powerOfTwo(w) && powerOfTwo(h)) << quad->texture << " " << w << "x" << h;
        }
        for (const auto& emitter : sky.emitters)
            EXPECT_NE(particles.findDefinition(emitter.first), nullptr) << emitter.first;
    }
}

// A bound below the other holds a channel at neither: it jumps between the two every frame, and
// the whole backdrop flickers. Every corner moves at most by its rate in a frame.
TEST(ShippedSkies, ColoursCycleSmoothlyWithoutFlicker)
{
    ScopedWorkingDir cwd(BX_GAME_DIR);
    const float dt = 1.0f / 60.0f;
    for (const std::string& file : filesIn("data/sky")) {
        BaseSky sky;
        ASSERT_TRUE(sky.load("data/sky/" + file)) << file << ": " << sky.loadError;
        for (std::size_t q = 0; q < sky.quads.size(); ++q) {
            SkyQuad* quad = sky.quads[q];
            float fastest = 0.0f;
            // Takes the size of each rate without its sign, so a falling channel counts like a
            // rising one. The result is one limit for the whole quad.
            for (const RGBAColour* v : quad->colours)
                fastest = std::max({fastest, std::fabs(v->r), std::fabs(v->g), std::fabs(v->b), std::fabs(v->a)});
            float worst = 0.0f;
            // Covers 10 seconds at 60 frames a second, to give channels time to reach a bound and
            // turn.
            for (int frame = 0; frame < 600; ++frame) {
                std::vector<Vertex> before;
                // Copies the corners by value, because stepColours changes them in place and a
                // kept pointer would show no difference.
                for (const Vertex* corner : quad->vertices)
                    before.push_back(*corner);
                quad->stepColours(dt, 1.0f);
                for (std::size_t c = 0; c < before.size(); ++c) {
                    const Vertex& now = *quad->vertices[c];
                    worst = std::max({worst, std::fabs(now.r - before[c].r), std::fabs(now.g - before[c].g),
                                      std::fabs(now.b - before[c].b), std::fabs(now.a - before[c].a)});
                }
            }
            // At a fastest rate of 30 a second, a frame may move a channel by 30/60 + 1 = 1.5. A
            // channel thrown between bounds of 100 and 160 moves 60 and fails.
            EXPECT_LE(worst, fastest * dt + 1.0f) << file << " rect " << q + 1 << " jumps by " << worst
                                                  << " in a frame";
        }
    }
}

} // namespace
