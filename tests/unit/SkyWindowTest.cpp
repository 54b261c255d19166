#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "GameRulesTestGame.h"
#include "LevelObjectFixture.h"
#include "core/resources/FileOps.h"
#include "core/world/BodyFactory.h"
#include "presentation/fx/BaseSky.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/fx/SkyManager.h"
#include "presentation/render/IRenderer.h"
#include "support/RenderTestSupport.h"

namespace {

// Plain coloured skies and one with only a lens flare, for pictures that are easy to read.
std::string plainSky(const std::string& colour, const std::string& extra = "")
{
    return "<sky><rect pos=\"-1000,600,0\" dimension=\"2000,1200\" mincol=\"" + colour + "\" tlcol=\"" + colour +
           "\" tlcolvel=\"0,0,0,0\" trcol=\"" + colour + "\" trcolvel=\"0,0,0,0\" brcol=\"" + colour +
           "\" brcolvel=\"0,0,0,0\" blcol=\"" + colour + "\" blcolvel=\"0,0,0,0\"/>" + extra + "</sky>";
}

FixtureObject skyInfo(const std::string& skies, const std::string& initial)
{
    FixtureObject info{"skyinfo", "skies", -300, 200, -284, 216, {{"skies", skies}, {"initialsky", initial}}};
    info.visible = false;
    return info;
}

std::string fixtureLevelXml(const std::vector<FixtureObject>& objects)
{
    std::vector<FixtureObject> all = fixtureGround();
    all.insert(all.end(), objects.begin(), objects.end());
    return fixtureLevel(all);
}

// The real game with the real renderer in its window, on small levels and on the shipped ones.
class SkyGameTest : public RunningGameTest {
protected:
    void prepare() override
    {
        writeFile("data/sky/red.xml", plainSky("200,30,30,255"));
        writeFile("data/sky/blue.xml", plainSky("30,30,200,255", "<particle id=\"skystars\" pos=\"0,0,20\"/>"));
        writeFile("data/sky/flare.xml", "<sky lensflare=\"true\"/>");
        writeFile("data/sky/tex.xml",
                  "<sky><rect pos=\"-1000,600,0\" dimension=\"2000,1200\" textured=\"true\" "
                  "texture=\"data/images/sky/testred.png\" mincol=\"255,255,255,255\" tlcol=\"255,255,255,255\" "
                  "tlcolvel=\"0,0,0,0\" tltexcoord=\"0,1\" trcol=\"255,255,255,255\" trcolvel=\"0,0,0,0\" "
                  "trtexcoord=\"1,1\" brcol=\"255,255,255,255\" brcolvel=\"0,0,0,0\" brtexcoord=\"1,0\" "
                  "blcol=\"255,255,255,255\" blcolvel=\"0,0,0,0\" bltexcoord=\"0,0\"/>"
                  "<particle id=\"skydust\" pos=\"0,0,20\"/></sky>");
        writeTestImage("data/images/sky/testred.png", 8, 8, [](int, int) { return Rgba{40, 220, 90, 255}; });
        FixtureObject transition{"skytransition", "toblue", 300, -40, 316, 460, {{"sky", "blue"}}};
        transition.visible = false;
        writeFile("maps/plain.xml", fixtureLevelXml({}));
        writeFile("maps/twoskies.xml", fixtureLevelXml({skyInfo("red,blue", "red"), transition}));
    }

    SkyManager& skies() { return gameInstance.skyManager; }

    std::string currentSky() { return skies().currentSky ? skies().currentSky->path : "(none)"; }

    int width() { return gameInstance.renderer->width(); }
    int height() { return gameInstance.renderer->height(); }

    // The world the last frame drew: it sits in the back buffer until the next frame swaps it.
    std::vector<Rgba> picture()
    {
        std::vector<Rgba> pixels(static_cast<std::size_t>(width()) * height());
        glFinish();
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width(), height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    Rgba pixelAt(const std::vector<Rgba>& pixels, int x, int y) { return pixels[static_cast<std::size_t>(y) * width() + x]; }

    // Saved under the scratch directory, and where BX_KEEP_SCREENSHOTS points for a look by eye.
    void keep(const std::vector<Rgba>& pixels, const std::string& name)
    {
        const int w = width();
        const int h = height();
        auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(h - 1 - y) * w + x]; };
        ASSERT_TRUE(writeTestImage(dir.file("shots/" + name + ".png"), w, h, at, false));
        if (const char* where = std::getenv("BX_KEEP_SCREENSHOTS"))
            writeTestImage(std::string(where) + "/sky_" + name + ".png", w, h, at, false);
    }

    // The player stands still on the floor, the chase camera on it.
    void settle()
    {
        run("set chasecam 0");
        play(600);
    }
};

bool isBlack(const Rgba& c)
{
    return c.r + c.g + c.b < 12;
}

TEST_F(SkyGameTest, EveryShippedLevelShowsItsSkyBeyondItsEdges)
{
    const std::pair<const char*, const char*> levels[] = {
        {"test", "data/sky/day.xml"}, {"cave", "data/sky/cave.xml"}, {"big", "data/sky/dusk.xml"}};
    for (const auto& level : levels) {
        StdoutCapture out;
        run(std::string("map ") + level.first);
        settle();
        const std::string log = out.text();
        EXPECT_EQ(currentSky(), level.second) << level.first;
        EXPECT_EQ(log.find("Could not load sky file"), std::string::npos) << log;
        EXPECT_EQ(log.find("Couldn't find particle def"), std::string::npos) << log;
        EXPECT_EQ(log.find("Defaulting to Body"), std::string::npos) << log;
        std::vector<Rgba> pixels = picture();
        keep(pixels, std::string("level_") + level.first);
        // Each start is near the level's west end; past it lies sky, not black void.
        const Rgba edge = pixelAt(pixels, 2, height() / 2);
        EXPECT_FALSE(isBlack(edge)) << level.first << " " << describe(edge);
    }
}

TEST_F(SkyGameTest, EveryShippedSkyLoadsAndDrawsItsOwnPicture)
{
    run("map plain");
    settle();
    std::vector<std::vector<Rgba>> shots;
    for (const char* name : {"day", "dusk", "night", "cave", "default"}) {
        StdoutCapture out;
        run(std::string("sky ") + name);
        play(1200);  // past the fade
        const std::string log = out.text();
        EXPECT_EQ(log.find("Could not load sky file"), std::string::npos) << log;
        EXPECT_EQ(log.find("Couldn't find particle def"), std::string::npos) << log;
        ASSERT_EQ(currentSky(), std::string("data/sky/") + name + ".xml");
        if (std::string(name) != "default") {
            EXPECT_FALSE(skies().currentSky->liveSystems.empty()) << name << " has emitters running";
        }
        shots.push_back(picture());
        keep(shots.back(), std::string("sky_") + name);
        const Rgba top = pixelAt(shots.back(), width() / 2, height() - 4);
        EXPECT_FALSE(isBlack(top)) << name << " " << describe(top);
    }
    for (std::size_t i = 0; i < shots.size(); ++i) {
        for (std::size_t j = i + 1; j < shots.size(); ++j) {
            const Rgba a = pixelAt(shots[i], width() / 4, height() * 3 / 4);
            const Rgba b = pixelAt(shots[j], width() / 4, height() * 3 / 4);
            EXPECT_FALSE(colourNear(a, b.r, b.g, b.b, 6)) << i << " and " << j << " look alike: " << describe(a);
        }
    }

    // A sky without a file is reported by the manager and the current one stays.
    StdoutCapture out;
    run("sky nosuchsky");
    const std::string log = out.text();
    EXPECT_NE(log.find("Could not load sky file: data/sky/nosuchsky.xml"), std::string::npos) << log;
    EXPECT_NE(log.find("Tried to switch to a sky which hasn't been loaded: data/sky/nosuchsky.xml"), std::string::npos);
    EXPECT_EQ(currentSky(), "data/sky/default.xml");
}

// Wide monitors (21:9, 32:9) see far more of the sky's plane sideways than 4:3 or 16:9 ones;
// the backdrop must still reach both edges of the window.
TEST_F(SkyGameTest, EveryShippedSkyFillsAnUltrawideWindow)
{
    run("map plain");
    gameInstance.changeVideoMode(1024, 288, false, 32);
    ASSERT_EQ(width(), 1024);
    settle();
    for (const char* name : {"day", "dusk", "night", "cave", "default"}) {
        run(std::string("sky ") + name);
        play(1200);  // past the fade
        const std::vector<Rgba> pixels = picture();
        keep(pixels, std::string("ultrawide_") + name);
        for (int x : {1, width() - 2}) {
            for (int y : {4, height() / 2, height() - 4}) {
                const Rgba c = pixelAt(pixels, x, y);
                EXPECT_FALSE(isBlack(c)) << name << " at " << x << "," << y << " " << describe(c);
            }
        }
    }
}

TEST_F(SkyGameTest, TheSkyIsDrawnBehindTheLevelAndDrawskyZeroHidesIt)
{
    run("map plain");
    run("sky red");
    settle();
    std::vector<Rgba> pixels = picture();
    keep(pixels, "behind");
    // The floor's top edge is 8 units under the camera: a little below the middle of the picture.
    const int floorRow = height() / 2 - 8 * height() / 512 - 15;
    const Rgba top = pixelAt(pixels, width() / 2, height() - 4);
    const Rgba floor = pixelAt(pixels, width() / 4, floorRow);
    EXPECT_TRUE(colourNear(top, 200, 30, 30, 4)) << describe(top);
    EXPECT_TRUE(colourNear(floor, 200, 200, 200, 4)) << "the floor is drawn over the sky: " << describe(floor);

    run("set drawsky 0");
    frame();
    pixels = picture();
    EXPECT_TRUE(isBlack(pixelAt(pixels, width() / 2, height() - 4))) << describe(pixelAt(pixels, width() / 2, height() - 4));
    EXPECT_TRUE(colourNear(pixelAt(pixels, width() / 4, floorRow), 200, 200, 200, 4));
}

// A picture gone from a sky (a file not copied with it) costs that rectangle its look, not the
// whole sky: the rest is drawn, the rect shows the fallback picture, and the author is told.
TEST_F(SkyGameTest, ASkyWithAMissingPictureDrawsTheRestAndTheFallbackInItsPlace)
{
    const std::string corners = "mincol=\"255,255,255,255\" tlcol=\"255,255,255,255\" tlcolvel=\"0,0,0,0\" "
                                "tltexcoord=\"0,1\" trcol=\"255,255,255,255\" trcolvel=\"0,0,0,0\" trtexcoord=\"1,1\" "
                                "brcol=\"255,255,255,255\" brcolvel=\"0,0,0,0\" brtexcoord=\"1,0\" "
                                "blcol=\"255,255,255,255\" blcolvel=\"0,0,0,0\" bltexcoord=\"0,0\"";
    // Red everywhere, and over the upper half a rect whose picture is not there.
    std::string holey = plainSky("200,30,30,255");
    holey.insert(holey.size() - std::string("</sky>").size(),
                 "\n<rect pos=\"-1000,600,1\" dimension=\"2000,600\" textured=\"true\" "
                 "texture=\"data/images/sky/gone.png\" " + corners + "/>");
    writeFile("data/sky/holey.xml", holey);
    run("map plain");
    StdoutCapture out;
    run("sky holey");
    settle();
    const std::string log = out.text();
    EXPECT_EQ(currentSky(), "data/sky/holey.xml") << log;
    EXPECT_EQ(log.find("Could not load sky file"), std::string::npos) << log;
    EXPECT_NE(log.find("data/sky/holey.xml: rect 2 (line 2) names the texture \"data/images/sky/gone.png\", which is "
                       "missing: it is drawn with the fallback picture"),
              std::string::npos)
        << log;
    ASSERT_NE(skies().currentSky, nullptr);
    EXPECT_EQ(skies().currentSky->quads.size(), 2u);

    std::vector<Rgba> pixels = picture();
    keep(pixels, "missing_picture");
    // The lower half shows the red; the upper half the fallback's magenta and black checks.
    EXPECT_TRUE(colourNear(pixelAt(pixels, width() / 2, height() / 4), 200, 30, 30, 4))
        << describe(pixelAt(pixels, width() / 2, height() / 4));
    int magenta = 0;
    int red = 0;
    for (int y = height() * 5 / 8; y < height() - 2; y += 3) {
        for (int x = 2; x < width() - 2; x += 3) {
            const Rgba c = pixelAt(pixels, x, y);
            magenta += c.r > 150 && c.b > 150 && c.g < 100;
            red += colourNear(c, 200, 30, 30, 4);
        }
    }
    EXPECT_GT(magenta, 100) << "the fallback picture stands in for the missing one";
    EXPECT_EQ(red, 0) << "the rect covers the red";
}

TEST_F(SkyGameTest, ASolidBodyBetweenTheEyeAndTheLightHidesTheLensFlare)
{
    run("map plain");
    run("sky flare");
    settle();
    // Bodies are left undrawn, so the picture shows the flare alone.
    run("set drawbodies 0");
    frame();
    // The light lies 256 right of and above the camera, 462 units from the eye: its ray meets
    // the level's plane 142 units right of and above the camera, and there it shows on screen.
    const Vector focus = gameInstance.cameraFocus();
    const int lightX = width() / 2 + 142 * height() / 512;
    const int lightY = height() / 2 + 142 * height() / 512;
    auto brightness = [&] {
        std::vector<Rgba> pixels = picture();
        long sum = 0;
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx)
                sum += pixelAt(pixels, lightX + dx, lightY + dy).r;
        }
        return sum / 81;
    };
    const long clear = brightness();
    keep(picture(), "flare_clear");
    EXPECT_FLOAT_EQ(skies().currentSky->lensFlare.overallAlpha, 255.0f);
    EXPECT_GT(clear, 150) << "the flare is orange-red where the light is";

    Body* wall = gameInstance.bodyFactory->create("default");
    wall->idname = "wall";
    wall->makeRectangleWhite(120, 120);
    wall->mass = 0.0f;
    wall->invMass = 0.0f;
    wall->setPosition(Vector(focus.x + 142, focus.y + 142, 0));
    Body::updateWorldVertices(wall);
    wall->calculateBounds();
    gameInstance.spawnBody(wall);
    frame();
    const long hidden = brightness();
    keep(picture(), "flare_hidden");
    EXPECT_FLOAT_EQ(skies().currentSky->lensFlare.overallAlpha, 0.0f);
    for (float alpha : skies().currentSky->lensFlare.cornerAlpha)
        EXPECT_FLOAT_EQ(alpha, 0.0f);
    EXPECT_LT(hidden, 10) << "was " << clear;

    // An invisible volume there (a trigger, say) leaves the light alone.
    wall->visible = false;
    frame();
    EXPECT_FLOAT_EQ(skies().currentSky->lensFlare.overallAlpha, 255.0f);
    EXPECT_GT(brightness(), 150);
}

TEST_F(SkyGameTest, PassingATransitionSwitchesTheSkyAndALoadedSaveShowsTheSkyItWasSavedUnder)
{
    run("map twoskies");
    settle();
    EXPECT_EQ(currentSky(), "data/sky/red.xml");
    EXPECT_EQ(skies().fadeOverlay, nullptr) << "the level starts on its first sky without a fade";
    EXPECT_TRUE(colourNear(pixelAt(picture(), width() / 2, height() - 4), 200, 30, 30, 4));
    run("savegame atstart");
    frame();

    // Walk into the strip.
    player->setPosition(Vector(308, 9, 0));
    play(100);
    EXPECT_EQ(currentSky(), "data/sky/blue.xml");
    ASSERT_NE(skies().fadeOverlay, nullptr) << "a switch fades in from black";
    EXPECT_FALSE(skies().findSky("data/sky/blue.xml")->liveSystems.empty());
    play(1200);
    EXPECT_EQ(skies().fadeOverlay, nullptr);
    std::vector<Rgba> pixels = picture();
    keep(pixels, "transition_blue");
    EXPECT_TRUE(colourNear(pixelAt(pixels, width() / 2, height() - 4), 30, 30, 200, 4));

    // Saved past the transition, the save comes back under the sky it was saved with; the save
    // from before the transition under the first one.
    player->setPosition(Vector(500, 9, 0));
    play(300);
    EXPECT_EQ(currentSky(), "data/sky/blue.xml");
    run("savegame passed");
    frame();
    run("loadgame atstart");
    settle();
    EXPECT_EQ(currentSky(), "data/sky/red.xml");
    EXPECT_TRUE(colourNear(pixelAt(picture(), width() / 2, height() - 4), 200, 30, 30, 4));
    run("loadgame passed");
    settle();
    play(1200);
    EXPECT_EQ(currentSky(), "data/sky/blue.xml");
    pixels = picture();
    keep(pixels, "loaded_blue");
    EXPECT_TRUE(colourNear(pixelAt(pixels, width() / 2, height() - 4), 30, 30, 200, 4));
    EXPECT_EQ(skies().skies.size(), 2u) << "the level's skies are loaded once";
}

TEST_F(SkyGameTest, AVideoModeChangeOrALevelLoadLeavesTheSkyWithLiveTexturesAndEmitters)
{
    run("map plain");
    run("sky tex");
    settle();
    // The sky's dust drifts over a point now and then: most of a row of points must show the
    // picture's green.
    auto mostlyTextureGreen = [this] {
        const std::vector<Rgba> pixels = picture();
        int green = 0;
        for (int i = 1; i <= 7; ++i)
            green += colourNear(pixelAt(pixels, width() * i / 8, height() - 4), 40, 220, 90, 4) ? 1 : 0;
        return green >= 5;
    };
    EXPECT_TRUE(mostlyTextureGreen()) << describe(pixelAt(picture(), width() / 2, height() - 4));

    gameInstance.changeVideoMode(640, 480, false, 32);
    frame();
    frame();
    EXPECT_TRUE(mostlyTextureGreen()) << describe(pixelAt(picture(), width() / 2, height() - 4));

    // A level without sky objects keeps the sky it was entered with; the unload took its
    // emitters with every other particle system, and they start again.
    run("map plain");
    ASSERT_EQ(currentSky(), "data/sky/tex.xml");
    ASSERT_EQ(skies().currentSky->liveSystems.size(), 1u);
    EXPECT_NE(std::find(particleManager.systems.begin(), particleManager.systems.end(),
                        skies().currentSky->liveSystems[0]),
              particleManager.systems.end());
    settle();
    EXPECT_TRUE(mostlyTextureGreen()) << describe(pixelAt(picture(), width() / 2, height() - 4));
}

// The debug mode switch drops every texture like any other mode change; the level's bodies and
// its effects (here the day sky's pollen) must show their pictures afterwards, not blank white.
TEST_F(SkyGameTest, ResdbgLeavesTheLevelAndItsEffectsWithTheirTextures)
{
    run("map test");
    settle();
    auto meanColour = [this] {
        const std::vector<Rgba> pixels = picture();
        long long sum[3] = {0, 0, 0};
        for (const Rgba& c : pixels) {
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
        }
        const long long n = static_cast<long long>(pixels.size());
        return Rgba{static_cast<unsigned char>(sum[0] / n), static_cast<unsigned char>(sum[1] / n),
                    static_cast<unsigned char>(sum[2] / n), 255};
    };
    const Rgba before = meanColour();
    keep(picture(), "resdbg_before");
    run("resdbg");
    ASSERT_EQ(width(), 1024);
    play(100);
    keep(picture(), "resdbg_after");
    const Rgba after = meanColour();
    EXPECT_TRUE(colourNear(after, before.r, before.g, before.b, 12)) << describe(before) << " then " << describe(after);

    IRenderer* renderer = gameInstance.renderer;
    for (Body* body : gameInstance.bodies) {
        if (body->textured && !body->texture.empty() && body->textureId != -1) {
            EXPECT_EQ(body->textureId, renderer->textureId(body->texture)) << body->idname << " " << body->texture;
        }
    }
    for (ParticleSystem* system : particleManager.systems) {
        ASSERT_NE(system->params, nullptr);
        EXPECT_EQ(system->textureId, renderer->textureId(toNativePath("data/" + system->params->texture)))
            << system->params->id;
    }
}

} // namespace
