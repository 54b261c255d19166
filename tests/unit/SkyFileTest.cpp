/*
 * Checks how sky files are read, how broken ones are refused, and how the manager loads, switches
 * and fades skies while their particle systems come and go. Each case writes small XML files into
 * a scratch directory and loads them by relative path, either straight into a BaseSky or through
 * the manager. Particle systems belong to the global particleManager, while a sky keeps pointers
 * to those it started, so several cases check what happens when one side drops a system before the
 * other. The last test steps a quad's colours by hand without any file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/fx/BaseSky.h"
#include "presentation/fx/OverlayEffect.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/SkyManager.h"
#include "presentation/fx/SkyQuad.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

// A sky directory in a scratch run directory with one small picture for textured rectangles.
class SkyFiles : public ::testing::Test {
protected:
    // The relative paths here and in the cases resolve inside the scratch directory, because the
    // working directory has already been changed when this runs. The definitions must be loaded
    // before a sky starts an emitter with one of their ids.
    void SetUp() override
    {
        ASSERT_TRUE(writeTestImage(dir.file("data/images/sky/pic.png"), 4, 4, [](int, int) {
            return Rgba{255, 255, 255, 255};
        }));
        particleManager.addDefaultDefinition();
        // Emitters that run until they are stopped, as sky emitters do.
        std::string defs = "<particles>";
        for (const char* id : {"pa", "pb", "pc"})
            defs += std::string("<p id=\"") + id + "\" flowRate=\"2\" maxParticles=\"4\" particleLifeTime=\"1\"/>";
        writeFile(dir.file("defs.xml"), defs + "</particles>");
        particleManager.loadDefinitions("defs.xml");
    }

    // Skies are unloaded while the particle manager still has its systems, since a sky may have
    // some running.
    void TearDown() override
    {
        manager.unloadAll();
        particleManager.shutdown();
    }

    // The name becomes data/sky/<name>.xml, the same path that SkyManager::pathForName gives, so a
    // case can load the file by path or by name.
    void sky(const std::string& name, const std::string& xml) { writeFile(dir.file("data/sky/" + name + ".xml"), xml); }

    // The order of the members matters: cwd is built from dir.path(), so dir has to come first.
    // Destruction runs backwards, so the manager goes first and the directory last.
    TempDir dir;
    ScopedWorkingDir cwd{dir.path()};
    SkyManager manager;
};

// Each corner gets its own numbers so that a mixed-up corner or attribute shows in the result.
const char* const fullRect =
    "<rect pos=\"-10,20,3\" dimension=\"40,30\" textured=\"true\" texture=\"data/images/sky/pic.png\" "
    "clamptex=\"true\" glow=\"true\" glowsteps=\"3\" blendstyle=\"1\" mincol=\"0,0,0,0\" maxcol=\"255,255,255,255\" "
    "tlcol=\"10,20,30,40\" tlcolvel=\"1,2,3,4\" tltexcoord=\"0,1\" trcol=\"50,60,70,80\" trcolvel=\"5,6,7,8\" "
    "trtexcoord=\"2,1\" brcol=\"90,100,110,120\" brcolvel=\"9,10,11,12\" brtexcoord=\"2,0\" blcol=\"130,140,150,160\" "
    "blcolvel=\"13,14,15,16\" bltexcoord=\"0,0\"/>";

TEST_F(SkyFiles, AFullRectangleHangsBelowItsPositionWithItsCornersInOrder)
{
    // The unknown cloud element sits between two emitters with the same id, so the test also shows
    // that reading goes on after it.
    sky("full", std::string("<sky lensflare=\"true\" lensflarepos=\"1,2,3\" lensflarecolour=\"9,8,7,6\">") + fullRect +
                    "<particle id=\"sparks\" pos=\"1,2,3\"/><cloud/><particle id=\"sparks\" pos=\"4,5,6\"/></sky>");
    BaseSky s;
    ASSERT_TRUE(s.load("data/sky/full.xml")) << s.loadError;
    EXPECT_EQ(s.path, "data/sky/full.xml");
    EXPECT_TRUE(s.lensFlareOn);
    EXPECT_EQ(s.lensFlare.lightPosition.toString(), "1,2,3");
    EXPECT_EQ(s.lensFlare.colour.toString(), "9,8,7,6");
    ASSERT_EQ(s.quads.size(), 1u) << "unknown children are passed over";
    const SkyQuad& q = *s.quads[0];
    EXPECT_TRUE(q.textured && q.clampTexture && q.glow);
    EXPECT_EQ(q.glowSteps, 3);
    EXPECT_EQ(q.blendStyle, 1);
    EXPECT_EQ(q.texture, "data/images/sky/pic.png");
    ASSERT_EQ(q.vertices.size(), 4u);
    // Each row holds x, y, red, green, blue, alpha, u, v and the red colour velocity, in the order
    // top-left, top-right, bottom-right, bottom-left. The position is the top-left corner: 40 wide
    // from -10 reaches x 30, and 30 down from 20 reaches y -10.
    const float expected[4][9] = {{-10, 20, 10, 20, 30, 40, 0, 1, 1},
                                  {30, 20, 50, 60, 70, 80, 2, 1, 5},
                                  {30, -10, 90, 100, 110, 120, 2, 0, 9},
                                  {-10, -10, 130, 140, 150, 160, 0, 0, 13}};
    for (int i = 0; i < 4; ++i) {
        const Vertex& v = *q.vertices[i];
        EXPECT_FLOAT_EQ(v.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v.y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v.z, 3) << i;
        EXPECT_FLOAT_EQ(v.r, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v.a, expected[i][5]) << i;
        EXPECT_FLOAT_EQ(v.u, expected[i][6]) << i;
        EXPECT_FLOAT_EQ(v.v, expected[i][7]) << i;
        EXPECT_FLOAT_EQ(q.colours[i]->r, expected[i][8]) << i;
    }
    ASSERT_EQ(s.emitters.size(), 1u);
    EXPECT_EQ(s.emitters["sparks"]->toString(), "4,5,6") << "a later emitter of the same id replaces the position";
}

TEST_F(SkyFiles, AbsentAttributesCarryTheTextOfTheOneBeforeAndTheFlareKeepsItsDefaults)
{
    // The first rectangle gives only a few attributes so that the carrying can be followed, and
    // the second gives just its size to show that nothing carries over from one rectangle to the
    // next.
    sky("carry", "<sky lensflarecolour=\"\"><rect dimension=\"10,10\" mincol=\"100,110,120,130\" "
                 "tltexcoord=\"0.5,0.25\"/><rect dimension=\"4,4\"/></sky>");
    BaseSky s;
    ASSERT_TRUE(s.load("data/sky/carry.xml")) << s.loadError;
    EXPECT_FALSE(s.lensFlareOn);
    EXPECT_EQ(s.lensFlare.lightPosition.toString(), "256,256,50");
    EXPECT_EQ(s.lensFlare.colour.toString(), "255,80,5,255") << "an empty colour gives the default";
    const SkyQuad& pinned = *s.quads[0];
    EXPECT_EQ(pinned.maxColour.toString(), "100,110,120,130") << "a missing maxcol equals mincol";
    EXPECT_EQ(pinned.blendStyle, 0) << "the reader sets 0 when blendstyle is absent";
    // The top-left corner's colour and velocity carry mincol's text; its texture coordinates
    // are its own; the next corners carry "0.5,0.25", which is no colour, so they stay zero.
    EXPECT_FLOAT_EQ(pinned.vertices[0]->r, 100);
    EXPECT_FLOAT_EQ(pinned.colours[0]->a, 130);
    EXPECT_FLOAT_EQ(pinned.vertices[0]->u, 0.5f);
    // Carried text that does not fit is passed over without an error. The same kind of text
    // written in the attribute itself is refused, as the mincol of three numbers in the table of
    // broken skies shows.
    EXPECT_FLOAT_EQ(pinned.vertices[1]->r, 0);
    EXPECT_FLOAT_EQ(pinned.vertices[3]->u, 0.5f) << "texture coordinates carry to the later corners";
    const SkyQuad& bare = *s.quads[1];
    EXPECT_EQ(bare.maxColour.toString(), "0,0,0,0");
    EXPECT_FLOAT_EQ(bare.vertices[2]->a, 0) << "with nothing to carry a rectangle is black and clear";
}

TEST_F(SkyFiles, BoundsTheWrongWayRoundAreLoadedAndNamedWithTheChannel)
{
    sky("crossed", "<sky>\n<rect dimension=\"10,10\" mincol=\"0,0,0,0\" maxcol=\"255,255,255,255\"/>\n"
                   "<rect dimension=\"10,10\" mincol=\"10,200,30,255\" maxcol=\"20,100,40,250\"/>\n</sky>");
    BaseSky s;
    std::string printed;
    {
        StdoutCapture capture;
        ASSERT_TRUE(s.load("data/sky/crossed.xml")) << s.loadError;
        printed = capture.text();
    }
    // The whole output is compared, so an extra warning, for instance about the first rectangle,
    // fails too.
    EXPECT_EQ(printed, "Found on disk: data/sky/crossed.xml\n"
                       "data/sky/crossed.xml: rect 2 (line 3) has a \"mincol\" green of 200 above its \"maxcol\" 100: "
                       "that channel flickers between the two\n"
                       "data/sky/crossed.xml: rect 2 (line 3) has a \"mincol\" alpha of 255 above its \"maxcol\" 250: "
                       "that channel flickers between the two\n");
    ASSERT_EQ(s.quads.size(), 2u);
    // The bounds stay as written; they are neither swapped nor clamped.
    EXPECT_EQ(s.quads[1]->minColour.toString(), "10,200,30,255");
}

// One bad file and a piece of text that the report about it must contain. The name also becomes
// part of the test's name, where gtest accepts only letters, digits and underscores, and it must
// be unique in the table.
struct BrokenSky {
    const char* name;
    const char* xml;  // null: no file at all
    const char* reason;
};

// gtest finds this overload through the namespace of BrokenSky and uses it when it prints a
// parameter; without it the struct would be shown as raw bytes.
void PrintTo(const BrokenSky& c, std::ostream* os)
{
    *os << c.name;
}

// SkyFiles is already a gtest fixture, so only the parameter interface is added to it.
class BrokenSkyFile : public SkyFiles, public ::testing::WithParamInterface<BrokenSky> {};

TEST_P(BrokenSkyFile, IsReportedOnceByNameAndNothingOfItIsKept)
{
    const BrokenSky& c = GetParam();
    sky("good", "<sky><rect dimension=\"10,10\"/></sky>");
    if (c.xml)
        sky("bad", c.xml);
    // A working sky is current first, so the test can show that a failed load leaves both the list
    // and the current sky alone.
    ASSERT_TRUE(manager.loadSky("data/sky/good.xml"));
    BaseSky* good = manager.currentSky;

    // The inner block ends this capture before the second one begins, which keeps the output of
    // the two attempts apart.
    std::string first;
    {
        StdoutCapture out;
        EXPECT_FALSE(manager.loadSky("data/sky/bad.xml"));
        first = out.text();
    }
    EXPECT_NE(first.find("Could not load sky file: data/sky/bad.xml"), std::string::npos) << first;
    EXPECT_NE(first.find(c.reason), std::string::npos) << first;
    EXPECT_EQ(manager.skies.size(), 1u);
    EXPECT_EQ(manager.currentSky, good);
    EXPECT_EQ(manager.findSky("data/sky/bad.xml"), nullptr);

    StdoutCapture again;
    // The second attempt still returns false but no longer prints the failure. The switch
    // afterwards has its own message and must neither change the current sky nor start a fade.
    EXPECT_FALSE(manager.loadSky("data/sky/bad.xml"));
    manager.switchSky("data/sky/bad.xml");
    const std::string second = again.text();
    EXPECT_EQ(second.find("Could not load sky file"), std::string::npos) << "reported once: " << second;
    EXPECT_NE(second.find("Tried to switch to a sky which hasn't been loaded: data/sky/bad.xml"), std::string::npos);
    EXPECT_EQ(manager.currentSky, good);
    EXPECT_EQ(manager.fadeOverlay, nullptr);
}

// Rectangles and particles are counted from 1 in the reports. The colour that is no number sits in
// a second rectangle, so that case also checks that the right one is named.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenSkyFile,
    ::testing::Values(
        BrokenSky{"Missing", nullptr, "bad.xml"},
        BrokenSky{"NotXml", "<sky><rect dimension=\"1,1\"></sky>", "bad.xml"},
        BrokenSky{"NoRootElement", "<?xml version=\"1.0\" ?><!-- nothing -->", "no root element"},
        BrokenSky{"RectWithoutDimension", "<sky><rect pos=\"0,0,0\"/></sky>", "rect 1 (line 1) has no \"dimension\""},
        BrokenSky{"ColourOfThreeNumbers", "<sky><rect dimension=\"1,1\" mincol=\"1,2,3\"/></sky>", "\"mincol\""},
        BrokenSky{"ColourThatIsNoNumber", "<sky><rect dimension=\"1,1\"/><rect dimension=\"1,1\" trcol=\"1,2,x,4\"/></sky>",
                  "rect 2"},
        BrokenSky{"HugePosition", "<sky><rect dimension=\"1,1\" pos=\"1e30,0,0\"/></sky>", "\"pos\""},
        BrokenSky{"NotANumberSize", "<sky><rect dimension=\"nan,4\"/></sky>", "\"dimension\""},
        BrokenSky{"TexCoordOfThreeNumbers", "<sky><rect dimension=\"1,1\" bltexcoord=\"0,1,2\"/></sky>",
                  "\"bltexcoord\""},
        BrokenSky{"WordsForGlowSteps", "<sky><rect dimension=\"1,1\" glowsteps=\"many\"/></sky>", "\"glowsteps\""},
        BrokenSky{"TexturedWithoutTexture", "<sky><rect dimension=\"1,1\" textured=\"true\"/></sky>", "no \"texture\""},
        BrokenSky{"ParticleWithoutId", "<sky><particle pos=\"0,0,0\"/></sky>", "particle 1"},
        BrokenSky{"FlareColourOfTwoNumbers", "<sky lensflarecolour=\"1,2\"/>", "\"lensflarecolour\""}),
    [](const ::testing::TestParamInfo<BrokenSky>& info) { return std::string(info.param.name); });

TEST_F(SkyFiles, SkiesLoadOnceByPathAndTheBuiltInNamesMakeNone)
{
    // Has to come before the loads below: no files exist for the built-in names, and they succeed
    // only because they are already known. They create no sky, which is why the list is still
    // empty afterwards.
    manager.addHardcodedSkies();
    sky("one", "<sky><rect dimension=\"1,1\"/></sky>");
    EXPECT_TRUE(manager.loadSky("data/sky/hcsky1.xml"));
    EXPECT_TRUE(manager.loadSkyByName("data/sky/hcsky2.xml"));
    EXPECT_TRUE(manager.skies.empty());
    EXPECT_TRUE(manager.loadSkyByName("one"));
    // The path and the short name mean the same sky, so this load succeeds without adding a second
    // one.
    EXPECT_TRUE(manager.loadSky("data/sky/one.xml"));
    ASSERT_EQ(manager.skies.size(), 1u);
    EXPECT_EQ(manager.currentSky, manager.skies[0]);
    EXPECT_EQ(manager.fadeOverlay, nullptr) << "the first sky comes without a fade";

    StdoutCapture out;
    // A built-in name counts as loaded but has no sky to show, so switching to it prints the
    // message and keeps the current one.
    manager.switchSkyByName("hcsky1");
    manager.switchSkyByName("data/sky/hcsky1.xml");
    const std::string text = out.text();
    EXPECT_NE(text.find("hasn't been loaded: data/sky/hcsky1.xml\n"), std::string::npos) << text;
    EXPECT_EQ(manager.currentSky, manager.skies[0]);
    EXPECT_EQ(SkyManager::pathForName("x"), "data/sky/x.xml");
    EXPECT_EQ(SkyManager::pathForName("data/sky/x"), "data/sky/x") << "a full name is used as it is";
}

TEST_F(SkyFiles, SwitchingStopsTheOldSkysSystemsStartsTheNewOnesAndFades)
{
    sky("a", "<sky><particle id=\"pa\" pos=\"1,2,3\"/><particle id=\"pb\" pos=\"0,0,0\"/></sky>");
    sky("b", "<sky><particle id=\"pc\" pos=\"0,0,0\"/></sky>");
    ASSERT_TRUE(manager.loadSky("data/sky/a.xml"));
    ASSERT_TRUE(manager.loadSky("data/sky/b.xml"));
    // The first sky loaded becomes current and starts its systems, while the second is only stored
    // until a switch.
    BaseSky* a = manager.findSky("data/sky/a.xml");
    BaseSky* b = manager.findSky("data/sky/b.xml");
    ASSERT_EQ(manager.currentSky, a);
    ASSERT_EQ(a->liveSystems.size(), 2u);
    EXPECT_TRUE(b->liveSystems.empty()) << "a sky loaded while another shows waits";
    ParticleSystem* first = a->liveSystems[0];
    EXPECT_FALSE(first->visible) << "the sky draws its own systems";
    EXPECT_FLOAT_EQ(first->origin.z, 3.2f) << "raised by 0.2";

    manager.switchSky("data/sky/a.xml");
    EXPECT_EQ(manager.fadeOverlay, nullptr) << "switching to the current sky does nothing";

    manager.switchSky("data/sky/b.xml");
    EXPECT_EQ(manager.currentSky, b);
    EXPECT_TRUE(a->liveSystems.empty());
    // The old sky has let go of this system, but the particle manager still owns it while its stop
    // timer runs, so the pointer can be read here. After the updates below it must not be used any
    // more.
    EXPECT_FALSE(first->emitting);
    EXPECT_FLOAT_EQ(first->stopTimer, 10.0f);
    ASSERT_EQ(b->liveSystems.size(), 1u);
    ASSERT_NE(manager.fadeOverlay, nullptr);
    EXPECT_FLOAT_EQ(manager.fadeOverlay->duration, 1.0f);
    EXPECT_FLOAT_EQ(manager.fadeOverlay->colour.a, 255.0f);
    // Alpha falls from 255 by 255 a second, so it reaches 0 just as the one-second fade ends.
    EXPECT_FLOAT_EQ(manager.fadeOverlay->colourVelocity.a, -255.0f);

    // The stopped systems end after their ten seconds, and the old sky hears nothing of it.
    for (int step = 0; step < 10 * 120 + 10; ++step)
        particleManager.update(ParticleManager::stepSeconds, nullptr);
    // The loop counts 120 steps to a second, 1200 for the ten seconds, and adds ten so that
    // rounding cannot leave a system a step short of its end. What remains is the one system of
    // the new sky.
    EXPECT_EQ(particleManager.systems.size(), 1u);
    EXPECT_EQ(b->liveSystems.size(), 1u);
}

TEST_F(SkyFiles, SystemsDeletedBehindTheSkysBackAreNeverTouchedAndComeBackAfterALevelLoad)
{
    sky("a", "<sky><particle id=\"pa\" pos=\"0,0,0\"/></sky>");
    sky("b", "<sky/>");
    ASSERT_TRUE(manager.loadSky("data/sky/a.xml"));
    ASSERT_TRUE(manager.loadSky("data/sky/b.xml"));
    // A level unload deletes every system without telling anyone.
    particleManager.destroyAllSystems();
    manager.restartEmitters();
    // The count is 1 and not 2, so a restart replaces the old entry for the deleted system and
    // does not add to it.
    ASSERT_EQ(manager.currentSky->liveSystems.size(), 1u) << "the level that keeps this sky gets its emitters back";
    ParticleSystem* fresh = manager.currentSky->liveSystems[0];
    EXPECT_TRUE(fresh->emitting);

    // The systems are deleted once more while the current sky still lists one. The switch would
    // normally stop that system, and the next sky has no emitters, so the particle manager must
    // end up empty.
    particleManager.destroyAllSystems();
    // Under the sanitizer a touch of a deleted system fails here.
    manager.switchSky("data/sky/b.xml");
    manager.unloadAll();
    EXPECT_TRUE(particleManager.systems.empty());
}

TEST(SkyQuadColours, CycleBetweenTheBoundsAndTurnRoundAtThem)
{
    SkyQuad q;
    q.minColour.setRGBA(0, 50, 0, 10);
    q.maxColour.setRGBA(100, 200, 255, 200);
    q.addVertex(0, 0, 0, 90, 60, 0, 100);
    q.addColour(40, -40, 0, 100);
    // Red goes from 90 by 40 * 0.5 to 110, past its bound of 100, and green from 60 to 40, below
    // its bound of 50. Both are put on the bound and their velocities change sign. Alpha moves
    // freely from 100 to 150.
    q.stepColours(0.5f, 1.0f);
    EXPECT_FLOAT_EQ(q.vertices[0]->r, 100) << "put on the upper bound";
    EXPECT_FLOAT_EQ(q.colours[0]->r, -40) << "and turned round";
    EXPECT_FLOAT_EQ(q.vertices[0]->g, 50);
    EXPECT_FLOAT_EQ(q.colours[0]->g, 40);
    EXPECT_FLOAT_EQ(q.vertices[0]->a, 150);
    // The second argument scales alpha alone: red drops by the full 40 * 0.5 to 80, while alpha
    // gains 100 * 0.5 * 0.5 = 25.
    q.stepColours(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(q.vertices[0]->r, 80);
    EXPECT_FLOAT_EQ(q.vertices[0]->a, 175) << "later glow passes move alpha by less";
}

} // namespace
