/*
 * Runs overlays frame by frame against a renderer that records its calls, and compares colours,
 * call order and lifetime with values worked out by hand. One draw call does both jobs: it moves
 * time and colour on, then draws the result unless the elapsed time has passed the duration. The
 * expected colours are therefore those after the step, and a frame that lands exactly on the
 * duration is still drawn. The cases also cover channel limits, odd frame times and a null
 * renderer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "presentation/fx/OverlayEffect.h"
#include "presentation/fx/SimpleFadeOverlay.h"
#include "unit/HudRecordingRenderer.h"

namespace {

// Draws once and returns the colour passed to the renderer, or nothing when nothing was drawn.
bool drawFrame(OverlayEffect& overlay, HudRecordingRenderer& renderer, float dt, RGBAColour& drawn)
{
    // Without this, colours from an earlier frame would make an overlay that draws nothing look as
    // if it had drawn.
    renderer.clear();
    overlay.draw(&renderer, dt);
    if (renderer.colours.empty())
        return false;
    drawn = renderer.colours.back();
    return true;
}

} // namespace

// Later tests set only some fields and rely on these defaults: the plain overlay below, for one,
// gets its untextured alpha blending from them.
TEST(OverlayTest, AFreshOverlayIsAliveTransparentAndDrawsInWindowPixels)
{
    OverlayEffect overlay;
    EXPECT_TRUE(overlay.alive);
    EXPECT_EQ(0, overlay.duration);
    EXPECT_EQ(0, overlay.elapsed);
    EXPECT_EQ("0,0,0,0", overlay.colour.toString());
    EXPECT_EQ("0,0,0,0", overlay.colourVelocity.toString());
    EXPECT_FALSE(overlay.additive);
    EXPECT_FALSE(overlay.textured);
    EXPECT_TRUE(overlay.in2D);
    EXPECT_EQ(0, overlay.depth);
}

TEST(OverlayTest, TheLevelChangeFadeGoesFromOpaqueBlackToClearInOneSecondThenEnds)
{
    HudRecordingRenderer renderer;
    renderer.windowWidth = 800;
    renderer.windowHeight = 600;
    std::unique_ptr<SimpleFadeOverlay> fade(SimpleFadeOverlay::fadeFromBlack(1.0f));
    ASSERT_EQ(1.0f, fade->duration);
    // The rate is the whole alpha range over the length: -255 / 1.0.
    EXPECT_EQ("0,0,0,-255", fade->colourVelocity.toString());

    // The first frame already carries one step of change.
    RGBAColour drawn;
    ASSERT_TRUE(drawFrame(*fade, renderer, 0.25f, drawn));
    // Alpha is 255 - 255 * 0.25 = 191.25. The quad's numbers are left 0, the window height 600,
    // depth 0, then width and height.
    EXPECT_EQ((std::vector<std::string>{"begin2D", "texturing off", "blend on", "alpha", "colour 0 0 0 191.25",
                                        "quad 0 600 0 800 600", "end2D"}),
              renderer.calls);

    // Each frame takes off another 63.75. The last one brings elapsed to exactly 1.0, which does
    // not exceed the duration, so it is still drawn, at alpha 0, and the fade is still alive.
    const float expected[] = {127.5f, 63.75f, 0.0f};
    for (float alpha : expected) {
        ASSERT_TRUE(drawFrame(*fade, renderer, 0.25f, drawn)) << "alpha " << alpha;
        EXPECT_FLOAT_EQ(alpha, drawn.a);
        EXPECT_TRUE(fade->alive);
    }
    // Elapsed 1.25 s passes the duration: nothing is drawn and the owner may delete it.
    EXPECT_FALSE(drawFrame(*fade, renderer, 0.25f, drawn));
    // An ended overlay makes no renderer calls at all, not even state changes.
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_FALSE(fade->alive);
    EXPECT_FALSE(drawFrame(*fade, renderer, 0.25f, drawn));
}

// Each use of the overlay: its colour after each frame, the per-second change and the frame
// on which it ends.
TEST(OverlayTest, EachKindChangesByItsRatePerSecondAndEndsWhenItsTimeIsOver)
{
    struct Case {
        const char* name;
        // Builds a new overlay for the case; the loop below takes ownership of it.
        std::function<OverlayEffect*()> make;
        float dt;
        std::vector<std::string> colours; // the colour drawn by each frame, in order
        // Only the start of the first frame's calls, up to the blend mode; the colour and quad
        // come after it.
        std::vector<std::string> firstFrameCalls;
    };
    auto flash = [](float r, float g, float b) {
        auto* o = new SimpleFadeOverlay();
        o->duration = 0.5f;
        o->colour.setRGBA(r, g, b, 150);
        // -300 a second, so frames of 0.125 s take off 37.5 each: 112.5, 75, 37.5, 0.
        o->colourVelocity.setRGBA(0, 0, 0, -150 / 0.5f);
        o->additive = true;
        o->textured = true;
        o->texture = "data/particles/cloud.png";
        return o;
    };
    const std::vector<std::string> flashCalls = {"begin2D", "texturing on", "bind data/particles/cloud.png repeat",
                                                 "blend on", "additive"};
    std::vector<Case> cases = {
        {"sky switch fade over two seconds", [] { return SimpleFadeOverlay::fadeFromBlack(2.0f); }, 0.5f,
         {"0,0,0,191.25", "0,0,0,127.5", "0,0,0,63.75", "0,0,0,0"},
         {"begin2D", "texturing off", "blend on", "alpha"}},
        {"explosion flash", [&] { return flash(255, 255, 255); }, 0.125f,
         {"255,255,255,112.5", "255,255,255,75", "255,255,255,37.5", "255,255,255,0"}, flashCalls},
        {"gib shower flash", [&] { return flash(255, 10, 20); }, 0.25f, {"255,10,20,75", "255,10,20,0"},
         flashCalls},
        {"plain overlay in the current matrices, every channel moving",
         [] {
             auto* o = new OverlayEffect();
             o->duration = 0.375f;
             // Without 2D mode the expected calls have no begin2D and start at the texturing
             // state.
             o->in2D = false;
             o->depth = -1.5f;
             o->colour.setRGBA(0, 100, 200, 50);
             // A frame of 0.125 s adds 12.5, 6.25, -12.5 and 25, so the first colour is 12.5,
             // 106.25, 187.5, 75.
             o->colourVelocity.setRGBA(100, 50, -100, 200);
             return o;
         },
         0.125f, {"12.5,106.25,187.5,75", "25,112.5,175,100", "37.5,118.75,162.5,125"}, {"texturing off", "blend on", "alpha"}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HudRecordingRenderer renderer;
        std::unique_ptr<OverlayEffect> overlay(c.make());
        // In each case the listed frames add up to exactly the duration, such as 3 * 0.125 =
        // 0.375, so all of them must be drawn.
        for (size_t frame = 0; frame < c.colours.size(); ++frame) {
            RGBAColour drawn;
            ASSERT_TRUE(drawFrame(*overlay, renderer, c.dt, drawn)) << "frame " << frame;
            RGBAColour expected;
            expected.fromString(c.colours[frame]);
            EXPECT_NEAR(expected.r, drawn.r, 1e-3) << "frame " << frame;
            EXPECT_NEAR(expected.g, drawn.g, 1e-3) << "frame " << frame;
            EXPECT_NEAR(expected.b, drawn.b, 1e-3) << "frame " << frame;
            EXPECT_NEAR(expected.a, drawn.a, 1e-3) << "frame " << frame;
            EXPECT_TRUE(overlay->alive);
            if (frame == 0) {
                std::vector<std::string> head(renderer.calls.begin(),
                                              renderer.calls.begin() + c.firstFrameCalls.size());
                EXPECT_EQ(c.firstFrameCalls, head);
                // A 2D overlay has to close the mode it opened; otherwise the quad itself is the
                // last call.
                if (overlay->in2D) {
                    EXPECT_EQ("end2D", renderer.calls.back());
                } else {
                    EXPECT_EQ(0u, renderer.calls.back().find("quad ")) << renderer.calls.back();
                }
            }
        }
        RGBAColour drawn;
        // Elapsed already equals the duration, so this step takes it past the end.
        EXPECT_FALSE(drawFrame(*overlay, renderer, c.dt * 1.5f, drawn)) << "still drawing after its duration";
        EXPECT_FALSE(overlay->alive);
    }
}

// The size comes from the renderer's window, also outside 2D mode. With no colour change the quad
// is fully transparent, yet it is still issued.
TEST(OverlayTest, TheQuadCoversTheWholeWindowAtTheOverlaysDepth)
{
    HudRecordingRenderer renderer;
    renderer.windowWidth = 1024;
    renderer.windowHeight = 768;
    OverlayEffect overlay;
    overlay.duration = 1;
    overlay.in2D = false;
    overlay.depth = 0.5f;
    overlay.draw(&renderer, 0.1f);
    EXPECT_EQ((std::vector<std::string>{"texturing off", "blend on", "alpha", "colour 0 0 0 0",
                                        "quad 0 768 0.5 1024 768"}),
              renderer.calls);
}

TEST(OverlayTest, ChannelsStopAtTheirLimits)
{
    HudRecordingRenderer renderer;
    OverlayEffect overlay;
    overlay.duration = 10;
    overlay.colour.setRGBA(250, 5, 100, 128);
    overlay.colourVelocity.setRGBA(100, -100, 0, 1000);
    RGBAColour drawn;
    ASSERT_TRUE(drawFrame(overlay, renderer, 0.5f, drawn));
    // Unclamped, the channels would be 300, -45, 100 and 628.
    EXPECT_EQ("255,0,100,255", drawn.toString());
    // Pinned at the limit, so turning back starts from there, not from beyond it.
    overlay.colourVelocity.setRGBA(-10, 10, 0, -10);
    ASSERT_TRUE(drawFrame(overlay, renderer, 1.0f, drawn));
    // 255 - 10 = 245 and 0 + 10 = 10. Had red been kept at 300, it would now be 290 and still show
    // as 255.
    EXPECT_EQ("245,10,100,245", drawn.toString());
}

TEST(OverlayTest, ZeroDurationAndBrokenFrameTimes)
{
    HudRecordingRenderer renderer;
    RGBAColour drawn;
    {
        OverlayEffect overlay;
        EXPECT_FALSE(drawFrame(overlay, renderer, 0.01f, drawn)) << "no duration: dead at the first real frame";
        EXPECT_FALSE(overlay.alive);
    }
    {
        OverlayEffect overlay;
        overlay.colour.setRGBA(0, 0, 0, 200);
        // Elapsed 0 does not exceed duration 0, so the overlay lives until time really moves.
        ASSERT_TRUE(drawFrame(overlay, renderer, 0.0f, drawn)) << "a frame of no time is still drawn once";
        EXPECT_TRUE(overlay.alive);
        EXPECT_FALSE(drawFrame(overlay, renderer, 0.01f, drawn));
        EXPECT_FALSE(overlay.alive);
    }
    {
        // A fade of no length keeps a finite rate, so a frame of no time leaves it black.
        std::unique_ptr<SimpleFadeOverlay> fade(SimpleFadeOverlay::fadeFromBlack(0.0f));
        // Dividing 255 by a length of zero would give an infinite rate.
        EXPECT_TRUE(std::isfinite(fade->colourVelocity.a));
        ASSERT_TRUE(drawFrame(*fade, renderer, 0.0f, drawn));
        EXPECT_EQ("0,0,0,255", drawn.toString());
        EXPECT_FALSE(drawFrame(*fade, renderer, 0.01f, drawn));
    }
    {
        // An infinite rate over no time leaves the channel as it was instead of making it NaN.
        OverlayEffect overlay;
        overlay.duration = 1;
        overlay.colour.setRGBA(10, 20, 30, 40);
        overlay.colourVelocity.setRGBA(std::numeric_limits<float>::infinity(), 0, 0, 0);
        // Infinity times zero is NaN in floating point, so the step must not be applied as a plain
        // product here.
        ASSERT_TRUE(drawFrame(overlay, renderer, 0.0f, drawn));
        EXPECT_EQ("10,20,30,40", drawn.toString());
    }
    {
        // A frame time that is not a number must not keep the overlay over the screen for good.
        std::unique_ptr<SimpleFadeOverlay> fade(SimpleFadeOverlay::fadeFromBlack(1.0f));
        // Comparisons with NaN are false, so a bare test for elapsed being greater than the
        // duration would never end the fade.
        EXPECT_FALSE(drawFrame(*fade, renderer, std::numeric_limits<float>::quiet_NaN(), drawn));
        EXPECT_FALSE(fade->alive);
    }
}

// Time and colour advance even when there is nothing to draw on: 255 - 255 * 0.5 = 127.5, then
// elapsed 1.1 passes the duration of 1.
TEST(OverlayTest, WithoutARendererTheOverlayStillRunsItsCourse)
{
    std::unique_ptr<SimpleFadeOverlay> fade(SimpleFadeOverlay::fadeFromBlack(1.0f));
    fade->draw(nullptr, 0.5f);
    EXPECT_TRUE(fade->alive);
    EXPECT_FLOAT_EQ(127.5f, fade->colour.a);
    fade->draw(nullptr, 0.6f);
    EXPECT_FALSE(fade->alive);
}
