/*
 * Unit tests for a particle manager: how it reads effect definitions from XML, makes systems by
 * id, steps, culls, draws and deletes them. The fixture writes a definition file into a temporary
 * directory, loads it and hands back what was printed; a test then creates systems and looks
 * straight into their pools, clocks and parameters. Time is driven by hand in fixed steps of 1/120
 * s, so durations turn into step counts. A recording renderer and observers take the place of the
 * screen and of game code. A system pointer is good until the update that ends the system, which
 * deletes it after telling its observers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ParticleRecordingRenderer.h"
#include "core/util/Plane.h"
#include "presentation/fx/LightningParticleSystem.h"
#include "presentation/fx/Particle.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemObserver.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/fx/PlasmaParticleSystem.h"
#include "presentation/fx/RailParticleSystem.h"
#include "presentation/fx/TextParticleSystem.h"
#include "presentation/fx/TracerParticleSystem.h"
#include "support/TestFiles.h"

namespace {

// Relative on purpose: the manager opens it against the working directory, and the slip reports
// repeat it exactly as given here.
const char* const defsPath = "data/particles/particles.xml";

// A run directory with a definition file, and a manager set up as the game does it.
class ParticleManagerTest : public ::testing::Test {
protected:
    // Returns what loading printed.
    std::string load(const std::string& xml)
    {
        // The file is written through the temporary directory's own path, while the manager gets
        // the relative one, so the working directory has to be switched before loading.
        writeFile(dir.file(defsPath), xml);
        ScopedWorkingDir inDir(dir.path());
        // Capturing starts before init, so the returned text holds whatever init prints as well as
        // the messages of the reader.
        StdoutCapture capture;
        manager.init();
        manager.loadDefinitions(defsPath);
        return capture.text();
    }

    // Swallows the fallback message that an unknown id prints. Tests that check that message call
    // createSystem on the manager directly. The manager keeps the system in its list, so callers
    // must not delete the result.
    ParticleSystem* create(const std::string& id)
    {
        StdoutCapture quiet;
        return manager.createSystem(id);
    }

    // Declared before the manager, so it is destroyed after it.
    TempDir dir;
    ParticleManager manager;
};

// Plain substring search, so a test can look for one message among others without fixing their
// order.
bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Notes which systems reported their end and, if given a manager, whether the system was still in
// its list at that moment. The stored pointers dangle once the update has finished, so tests may
// compare them but not follow them.
class RecordingObserver : public ParticleSystemObserver {
public:
    // Without a manager the list check is skipped and stillListed stays false, whatever the real
    // state was.
    explicit RecordingObserver(ParticleManager* manager = nullptr) : manager(manager) {}
    void onSystemEnded(ParticleSystem* system) override
    {
        ended.push_back(system);
        if (manager)
            stillListed = std::find(manager->systems.begin(), manager->systems.end(), system) !=
                          manager->systems.end();
        // Reads through the pointer, so the system must still exist while its observers are told.
        serialSeen = system->serial;
    }
    ParticleManager* manager;
    std::vector<ParticleSystem*> ended;
    bool stillListed = false;
    // Serials count up from 0, so -100 can't be mistaken for one that was really seen.
    int serialSeen = -100;
};

// Every plane faces +x through x = 0: points with x < 0 are outside.
class HalfSpaceFrustum {
public:
    HalfSpaceFrustum()
    {
        // Giving all planes the same values reduces the frustum to the sign of x, so a test places
        // a system inside or outside by its x alone.
        for (Plane* plane : frustum.planes) {
            plane->normal.setXYZ(1, 0, 0);
            plane->distance = 0;
        }
    }
    Frustum frustum;
};

} // namespace

// Three definitions cover a full set of attributes, none but the id, and badly formed values. The
// element names differ (system, anything, odd) because the reader goes by the id attribute and not
// by the tag.
TEST_F(ParticleManagerTest, ReadsEveryAttributeOfTheDefinitionFile)
{
    // Some values are uneven on purpose: two numbers leave the third at 0 (posVarHigh "1,2" gives
    // 1,2,0), three fill the depth of a dimension, and "-3e1" checks that exponents are
    // understood.
    std::string printed = load(
        "<?xml version=\"1.0\"?>\n"
        "<particles>\n"
        "  <!-- a comment is not a definition -->\n"
        "  <system id=\"spark\" texture=\"particles/spark.png\" flowRate=\"40\" initialParticles=\"3\"\n"
        "    maxParticles=\"12\" posVarLow=\"-1,-2,-3\" posVarHigh=\"1,2\" vel=\"4,5,6\" velVarLow=\"-7,-8,-9\"\n"
        "    velVarHigh=\"7,8,9\" acc=\"0,-98,0\" accVarLow=\"-1,0,0\" accVarHigh=\"1,0,0\"\n"
        "    colour=\"255,80,5,255\" colourVarLow=\"-10,-20,-30,-40\" colourVarHigh=\"10,20,30,40\"\n"
        "    colourVel=\"0,-50,-25,-100\" colourVelVarLow=\"1,2,3,4\" colourVelVarHigh=\"5,6,7,8\"\n"
        "    dimension=\"8,9\" dimensionVarLow=\"-1,-2\" dimensionVarHigh=\"1,2,3\" endDimension=\"16,17\"\n"
        "    endDimensionVarLow=\"-3,-4\" endDimensionVarHigh=\"3,4\" systemLifeTime=\"1.5\"\n"
        "    particleLifeTime=\"-1\" particleLifeTimeVar=\"0.5,0.25\" blendMode=\"2\"\n"
        "    generationShape=\"sphere\" generationShapeVar1=\"2.5\" generationShapeVar2=\"-3e1\"\n"
        "    animFPS=\"24\" glowSteps=\"4\"/>\n"
        "  <anything id=\"bare\"/>\n"
        "  <odd id=\"odd\" maxParticles=\"12abc\" flowRate=\"x\" systemLifeTime=\"  2.5s\" vel=\"9\"\n"
        "    colour=\"1,2,3\" dimension=\"5\" endDimension=\"1,2,3,4\" acc=\"1,2,3,4\"/>\n"
        "</particles>\n");
    // The odd definition may still cause messages about its values, so the text is checked for a
    // failed load and not for being empty.
    EXPECT_FALSE(contains(printed, "Could not load"));

    ParticleSystemParams* spark = manager.findDefinition("spark");
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->texture, "particles/spark.png");
    EXPECT_EQ(spark->flowRate, 40);
    EXPECT_EQ(spark->initialParticles, 3);
    EXPECT_EQ(spark->maxParticles, 12);
    EXPECT_TRUE(spark->posVarLow.equals(Vector(-1, -2, -3)));
    EXPECT_TRUE(spark->posVarHigh.equals(Vector(1, 2, 0)));
    EXPECT_TRUE(spark->vel.equals(Vector(4, 5, 6)));
    EXPECT_TRUE(spark->velVarLow.equals(Vector(-7, -8, -9)));
    EXPECT_TRUE(spark->velVarHigh.equals(Vector(7, 8, 9)));
    EXPECT_TRUE(spark->acc.equals(Vector(0, -98, 0)));
    EXPECT_TRUE(spark->accVarLow.equals(Vector(-1, 0, 0)));
    EXPECT_TRUE(spark->accVarHigh.equals(Vector(1, 0, 0)));
    EXPECT_EQ(spark->colour.toString(), RGBAColour(255, 80, 5, 255).toString());
    EXPECT_EQ(spark->colourVarLow.toString(), RGBAColour(-10, -20, -30, -40).toString());
    EXPECT_EQ(spark->colourVarHigh.toString(), RGBAColour(10, 20, 30, 40).toString());
    EXPECT_EQ(spark->colourVel.toString(), RGBAColour(0, -50, -25, -100).toString());
    EXPECT_EQ(spark->colourVelVarLow.toString(), RGBAColour(1, 2, 3, 4).toString());
    EXPECT_EQ(spark->colourVelVarHigh.toString(), RGBAColour(5, 6, 7, 8).toString());
    EXPECT_EQ(spark->dimension.toString(), Dimension(8, 9, 0).toString());
    EXPECT_EQ(spark->dimensionVarLow.toString(), Dimension(-1, -2, 0).toString());
    EXPECT_EQ(spark->dimensionVarHigh.toString(), Dimension(1, 2, 3).toString());
    EXPECT_EQ(spark->endDimension.toString(), Dimension(16, 17, 0).toString());
    EXPECT_EQ(spark->endDimensionVarLow.toString(), Dimension(-3, -4, 0).toString());
    EXPECT_EQ(spark->endDimensionVarHigh.toString(), Dimension(3, 4, 0).toString());
    EXPECT_FLOAT_EQ(spark->systemLifeTime, 1.5f);
    // A negative life time is stored as it is, not clamped to 0. The scene of the last test uses
    // -1 for particles that never die.
    EXPECT_FLOAT_EQ(spark->particleLifeTime, -1);
    EXPECT_EQ(spark->particleLifeTimeVar.toString(), Dimension(0.5f, 0.25f, 0).toString());
    EXPECT_EQ(spark->blendMode, 2);
    EXPECT_EQ(spark->generationShape, "sphere");
    EXPECT_FLOAT_EQ(spark->generationShapeVar1, 2.5f);
    EXPECT_FLOAT_EQ(spark->generationShapeVar2, -30);
    EXPECT_EQ(spark->animFPS, 24);
    EXPECT_EQ(spark->glowSteps, 4);

    // Absent attributes: 32 particles, one glow step, everything else empty or zero.
    ParticleSystemParams* bare = manager.findDefinition("bare");
    // An ASSERT, since the lines after it follow the pointer; a mere EXPECT would go on and crash
    // on null.
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->maxParticles, 32);
    EXPECT_EQ(bare->glowSteps, 1);
    EXPECT_EQ(bare->texture, "");
    EXPECT_EQ(bare->generationShape, "");
    EXPECT_EQ(bare->flowRate, 0);
    EXPECT_FLOAT_EQ(bare->particleLifeTime, 0);
    EXPECT_TRUE(bare->vel.isZero());
    EXPECT_FLOAT_EQ(bare->colour.a, 0);
    EXPECT_FLOAT_EQ(bare->dimension.width, 0);

    // Malformed values never fail: leading numbers count, wrong shapes stay zero.
    ParticleSystemParams* odd = manager.findDefinition("odd");
    ASSERT_NE(odd, nullptr);
    // "12abc" gives 12 because reading stops at the first character that doesn't fit, "x" has no
    // leading number and gives 0, and "  2.5s" skips the blanks and gives 2.5.
    EXPECT_EQ(odd->maxParticles, 12);
    EXPECT_EQ(odd->flowRate, 0);
    EXPECT_FLOAT_EQ(odd->systemLifeTime, 2.5f);
    // Too few numbers void the whole value: one for a vector or dimension, three for a colour. Too
    // many are cut instead, so "1,2,3,4" becomes 1,2,3 for both endDimension and acc.
    EXPECT_TRUE(odd->vel.isZero());
    EXPECT_EQ(odd->colour.toString(), RGBAColour(0, 0, 0, 0).toString());
    EXPECT_FLOAT_EQ(odd->dimension.width, 0);
    EXPECT_EQ(odd->endDimension.toString(), Dimension(1, 2, 3).toString());
    EXPECT_TRUE(odd->acc.equals(Vector(1, 2, 3)));

    // Three from the file and one from init. The file has no id "default", so the built-in one
    // isn't replaced.
    EXPECT_EQ(manager.definitions.size(), 4u); // with the built-in "default"
}

// The default has to be usable without any file, because it is what createSystem falls back to.
// That is why its fields are checked right after init.
TEST_F(ParticleManagerTest, BuiltInDefaultAndReplacementByEqualIds)
{
    manager.init();
    ParticleSystemParams* builtIn = manager.findDefinition("default");
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(builtIn->texture, "particles/defaultparticle.tga");
    EXPECT_EQ(builtIn->flowRate, 50);
    EXPECT_EQ(builtIn->initialParticles, 0);
    EXPECT_EQ(builtIn->maxParticles, 32);
    EXPECT_TRUE(builtIn->vel.equals(Vector(5, 5, 0)));
    EXPECT_EQ(builtIn->colour.toString(), RGBAColour(255, 255, 255, 255).toString());
    EXPECT_EQ(builtIn->dimension.toString(), Dimension(8, 8, 0).toString());
    EXPECT_EQ(builtIn->endDimension.toString(), Dimension(8, 8, 0).toString());
    EXPECT_FLOAT_EQ(builtIn->systemLifeTime, 2);
    EXPECT_FLOAT_EQ(builtIn->particleLifeTime, 1);
    EXPECT_EQ(builtIn->blendMode, 1);
    EXPECT_EQ(builtIn->generationShape, "point");
    EXPECT_EQ(builtIn->glowSteps, 1);
    EXPECT_TRUE(builtIn->acc.isZero());
    EXPECT_FLOAT_EQ(builtIn->colourVel.a, 0);
    EXPECT_EQ(builtIn->animFPS, 0);

    // This load calls init a second time, which must not leave a second default behind. Of two
    // equal ids in one file the later one wins, so "twice" ends with a flow rate of 2.
    load("<p><d id=\"default\" flowRate=\"7\"/><d id=\"twice\" flowRate=\"1\"/><d id=\"twice\" flowRate=\"2\"/></p>");
    EXPECT_EQ(manager.findDefinition("default")->flowRate, 7);
    EXPECT_EQ(manager.findDefinition("twice")->flowRate, 2);
    // Four registrations, the two from init and the file for "default" and two for "twice", leave
    // two entries: ids are unique.
    EXPECT_EQ(manager.definitions.size(), 2u);
}

// Three kinds of useless file are tried: a missing one, one with mismatched tags and one without a
// root element. None may add a definition or drop the default.
TEST_F(ParticleManagerTest, UnreadableFileKeepsWhatIsStored)
{
    manager.init();
    ScopedWorkingDir inDir(dir.path());
    {
        // The braces end this capture before the next one begins, so each check sees the output of
        // its own load.
        StdoutCapture capture;
        manager.loadDefinitions("data/particles/nothere.xml");
        EXPECT_TRUE(contains(capture.text(), "Could not load particle defs file: data/particles/nothere.xml\n"));
    }
    // The d element is never closed, so the parse fails after an id was already met. The count at
    // the end shows that "x" was not stored halfway.
    writeFile(dir.file("data/particles/broken.xml"), "<p><d id=\"x\"></p>");
    writeFile(dir.file("data/particles/empty.xml"), "<?xml version=\"1.0\"?>\n<!-- nothing -->\n");
    {
        StdoutCapture capture;
        manager.loadDefinitions("data/particles/broken.xml");
        EXPECT_TRUE(contains(capture.text(), "Could not load particle defs file: data/particles/broken.xml\n"));
    }
    {
        StdoutCapture quiet;
        manager.loadDefinitions("data/particles/empty.xml");
    }
    // One entry is left after all three attempts: the default from init.
    ASSERT_EQ(manager.definitions.size(), 1u);
    EXPECT_NE(manager.findDefinition("default"), nullptr);
}

// An author's slip is read as before (a colour of three numbers stays transparent black, so the
// effect is never seen) but named with the file, the line, the effect and what was made of it.
TEST_F(ParticleManagerTest, SlipsInADefinitionAreReadAsBeforeAndNamed)
{
    // The good line has blanks inside its lists and around a number, which must be read without a
    // report. The slips stand on the third line of the text, which the expected prefix relies on.
    const std::string printed = load("<p>\n"
                                     "<d id=\"good\" colour=\"255, 200,100,255\" vel=\"1,2\" dimension=\"4,4,0\" "
                                     "flowRate=\" 30 \" systemLifeTime=\"1.5\" particleLifeTime=\"-1\"/>\n"
                                     "<d id=\"slips\" colour=\"255,200,100\" colourVel=\"0,0,0,fade\" "
                                     "vel=\"5\" dimension=\"8,8,8,8\" maxparticles=\"200\" "
                                     "systemLifeTime=\"two\" flowRate=\"1.5\" particleLifeTime=\"1e400\"/>\n"
                                     "</p>");
    // The common start of each report: file, line and opening tag. Moving the definition in the
    // text above changes the line number here.
    const std::string at = std::string(defsPath) + " line 3: <d id=\"slips\"> ";
    // Each text is searched for on its own, so the order of the reports is free. Attribute names
    // are case-sensitive, which makes "maxparticles" unknown, and "1e400" is too large for the
    // number type and is read as 0, not as infinity.
    const char* const expected[] = {
        "unknown attribute \"maxparticles\" ignored",
        "\"flowRate\" \"1.5\" is not a whole number, read as 1",
        "\"systemLifeTime\" \"two\" is not a number, read as 0",
        "\"particleLifeTime\" \"1e400\" is not a number, read as 0",
        "\"vel\" \"5\" is not two or three numbers, using 0,0,0",
        "\"colour\" \"255,200,100\" is not four numbers, using 0,0,0,0",
        "\"colourVel\" \"0,0,0,fade\" is not four numbers, using 0,0,0,0",
        "\"dimension\" \"8,8,8,8\" is not two or three numbers, using 8,8,8",
    };
    for (const char* line : expected)
        EXPECT_TRUE(contains(printed, at + line + "\n")) << line << "\nprinted:\n" << printed;
    EXPECT_FALSE(contains(printed, "id=\"good\"")) << printed;
    // Each report has " line " once, in its prefix, so counting it finds reports beyond the eight
    // expected, which the searches above would let pass.
    std::size_t reports = 0;
    for (std::size_t at = printed.find(" line "); at != std::string::npos; at = printed.find(" line ", at + 1))
        ++reports;
    EXPECT_EQ(reports, std::size(expected)) << printed;

    // The values themselves are those the reader always made of such texts.
    const ParticleSystemParams* slips = manager.findDefinition("slips");
    ASSERT_NE(slips, nullptr);
    // The misspelt attribute was ignored, so the maximum is the 32 used when it is absent, not
    // 200.
    EXPECT_EQ(slips->maxParticles, 32);
    EXPECT_EQ(slips->flowRate, 1);
    EXPECT_FLOAT_EQ(slips->systemLifeTime, 0.0f);
    EXPECT_FLOAT_EQ(slips->colour.a, 0.0f);
    // Of "8,8,8,8" the first three numbers are kept, so the depth is 8 and not the 0 that two
    // numbers would leave.
    EXPECT_FLOAT_EQ(slips->dimension.depth, 8.0f);
    const ParticleSystemParams* good = manager.findDefinition("good");
    ASSERT_NE(good, nullptr);
    // The blank before 200 in the colour list does no harm: the value still counts as four
    // numbers.
    EXPECT_FLOAT_EQ(good->colour.g, 200.0f);
    EXPECT_EQ(good->flowRate, 30);
}

TEST_F(ParticleManagerTest, MissingIdFallsBackToDefaultAndIsReportedOncePerId)
{
    load("<p><d id=\"spark\" maxParticles=\"6\" systemLifeTime=\"0.5\"/></p>");
    // Started after load, so the text can be compared whole. A second report for "nosuch", or any
    // for "spark", would break the comparison.
    StdoutCapture capture;
    ParticleSystem* first = manager.createSystem("nosuch");
    ParticleSystem* second = manager.createSystem("nosuch");
    ParticleSystem* other = manager.createSystem("alsomissing");
    ParticleSystem* spark = manager.createSystem("spark");
    std::string printed = capture.text();
    EXPECT_EQ(printed,
              "Couldn't find particle def nosuch, falling back to default\n"
              "Couldn't find particle def alsomissing, falling back to default\n");

    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(spark, nullptr);
    // The system links to the manager's own definition object and not to a copy, which later tests
    // use to change a definition through a live system.
    EXPECT_EQ(first->params, manager.findDefinition("default"));
    EXPECT_NE(first, second);
    EXPECT_EQ(first->maxParticles, 32);
    EXPECT_FLOAT_EQ(first->lifeTime, 2);
    EXPECT_EQ(spark->params, manager.findDefinition("spark"));
    EXPECT_EQ(spark->maxParticles, 6);
    // The pool is filled at creation with as many particles as the maximum, dead ones included, so
    // its size says nothing about how many are alive.
    EXPECT_EQ(spark->pool.size(), 6u);
    EXPECT_FLOAT_EQ(spark->lifeTime, 0.5f);
    EXPECT_TRUE(spark->active);
    EXPECT_EQ(first->serial, 0);
    EXPECT_EQ(second->serial, 1);
    // Serials follow the order of creation and count fallback systems too: the two "nosuch" took 0
    // and 1, "alsomissing" took 2.
    EXPECT_EQ(spark->serial, 3);
    EXPECT_EQ(manager.nextSerial, 4);
    EXPECT_EQ(manager.systems.size(), 4u);
    // New systems go to the end of the list; the drawing test depends on this order.
    EXPECT_EQ(manager.systems.back(), spark);
}

// Neither init nor a load has run, so even the fallback is missing. The result is then null with
// nothing added to the list, and the message is printed all the same.
TEST_F(ParticleManagerTest, NoSystemWithoutADefault)
{
    StdoutCapture capture;
    EXPECT_EQ(manager.createSystem("spark"), nullptr);
    EXPECT_TRUE(contains(capture.text(), "Couldn't find particle def spark, falling back to default\n"));
    EXPECT_TRUE(manager.systems.empty());
}

TEST_F(ParticleManagerTest, SystemsGetTheProgramsRenderer)
{
    ParticleRecordingRenderer renderer;
    // The definition says "particles/defaultparticle.tga"; the manager's side puts "data/" in
    // front before asking the renderer. The number is the texture id this path will get.
    renderer.loadable["data/particles/defaultparticle.tga"] = 5;
    // Set before the system is made, since a system receives its renderer and texture on creation.
    manager.setRenderer(&renderer);
    manager.init();
    ParticleSystem* system = create("anything");
    EXPECT_EQ(system->getRenderer(), &renderer);
    EXPECT_EQ(system->textureId, 5);
    EXPECT_EQ(renderer.boundPaths, std::vector<std::string>{"data/particles/defaultparticle.tga"});

    // The same path now answers with 8, so a live system that kept its old id 5 would be caught.
    renderer.resetTextures();
    renderer.loadable["data/particles/defaultparticle.tga"] = 8;
    manager.reloadTextures(&renderer);
    EXPECT_EQ(system->textureId, 8);
}

TEST_F(ParticleManagerTest, EndedSystemsTellTheirObserversOnceAndAreDeletedAfterwards)
{
    // With a flow rate of 0 only the systems' ends matter. "long" has no systemLifeTime, which
    // reads as 0 and means that it doesn't end by itself.
    load("<p><short id=\"short\" systemLifeTime=\"0.1\" flowRate=\"0\"/><long id=\"long\" flowRate=\"0\"/></p>");
    ParticleSystem* shortLived = create("short");
    ParticleSystem* lasting = create("long");
    ParticleSystem* stopped = create("long");
    RecordingObserver observer(&manager);
    RecordingObserver other;
    shortLived->addObserver(&observer);
    shortLived->addObserver(&other);
    stopped->addObserver(&other);
    // 0.05 s is about 6 steps, well before the 0.1 s (12 steps) of the short system, so the order
    // of the two endings is certain.
    stopped->stopAfter(0.05f);

    int steps = 0;
    // The cap of 100 steps lets the test fail instead of running forever if a system never ends.
    while (manager.systems.size() > 1 && steps < 100) {
        manager.update(ParticleManager::stepSeconds, nullptr);
        ++steps;
    }
    ASSERT_EQ(manager.systems.size(), 1u);
    EXPECT_EQ(manager.systems.front(), lasting);
    // 0.1 s is 12 steps of 1/120 s; one more is expected for the step in which the clock passes
    // the limit, with a step either way for float rounding.
    EXPECT_NEAR(steps, 13, 1);
    // Told while the system still existed and was listed, with its fields intact.
    ASSERT_EQ(observer.ended.size(), 1u);
    EXPECT_TRUE(observer.stillListed);
    // The short system was created first and so has serial 0.
    EXPECT_EQ(observer.serialSeen, 0);
    ASSERT_EQ(other.ended.size(), 2u);
    EXPECT_EQ(other.ended[0], stopped); // the stop delay ran out first
    EXPECT_EQ(other.ended[1], shortLived);

    // Two more seconds, to show that no observer is told a second time and that the lasting system
    // doesn't report an end.
    for (int i = 0; i < 240; ++i)
        manager.update(ParticleManager::stepSeconds, nullptr);
    EXPECT_EQ(observer.ended.size(), 1u);
    EXPECT_EQ(other.ended.size(), 2u);
}

namespace {

// An observer that starts a new effect when one ends, as a chained effect would.
class ChainingObserver : public ParticleSystemObserver {
public:
    explicit ChainingObserver(ParticleManager& manager) : manager(manager) {}
    // Called from within the manager's update, so createSystem appends to the list while that
    // update is still dealing with ended systems. The manager has to cope with the list growing,
    // and perhaps moving in memory, at this point.
    void onSystemEnded(ParticleSystem*) override
    {
        StdoutCapture quiet;
        made = manager.createSystem("long");
    }
    ParticleManager& manager;
    ParticleSystem* made = nullptr;
};

} // namespace

TEST_F(ParticleManagerTest, AnObserverMayStartANewSystem)
{
    // 0.01 s lies between one step (0.0083 s) and two (0.0167 s), so the first system ends well
    // within the five steps below.
    load("<p><d id=\"short\" systemLifeTime=\"0.01\"/><d id=\"long\"/></p>");
    ParticleSystem* first = create("short");
    ChainingObserver chain(manager);
    first->addObserver(&chain);
    for (int i = 0; i < 5; ++i)
        manager.update(ParticleManager::stepSeconds, nullptr);
    ASSERT_NE(chain.made, nullptr);
    // The ended system is gone and the one made during the callback was not swept out with it.
    ASSERT_EQ(manager.systems.size(), 1u);
    EXPECT_EQ(manager.systems.front(), chain.made);
}

// Removal by force is not an ending: observers are told when a system runs out, not when it is
// destroyed with the others. destroyAllSystems keeps the definitions, so systems can be made
// again, while shutdown drops both.
TEST_F(ParticleManagerTest, DestroyingAllSystemsTellsNoObserver)
{
    manager.init();
    ParticleSystem* system = create("default");
    RecordingObserver observer;
    system->addObserver(&observer);
    manager.destroyAllSystems();
    EXPECT_TRUE(manager.systems.empty());
    EXPECT_TRUE(observer.ended.empty());
    EXPECT_EQ(manager.definitions.size(), 1u);

    create("default")->addObserver(&observer);
    manager.shutdown();
    EXPECT_TRUE(manager.systems.empty());
    EXPECT_TRUE(manager.definitions.empty());
    EXPECT_TRUE(observer.ended.empty());
}

TEST_F(ParticleManagerTest, CountsTheAliveParticlesOfEverySystem)
{
    load("<p><d id=\"burst\" initialParticles=\"5\" maxParticles=\"10\" particleLifeTime=\"10\"/></p>");
    ParticleSystem* a = create("burst");
    ParticleSystem* b = create("burst");
    a->emitInitialBurst();
    b->emitInitialBurst();
    b->visible = false;
    // Two more than the burst of 5, within the maximum of 10. The sum is 5 + 7 = 12, and being
    // hidden doesn't keep a system out of the count.
    b->emit(b->origin, b->origin, 2);
    EXPECT_EQ(manager.countParticles(), 12);
}

TEST_F(ParticleManagerTest, AdvanceRunsWholeStepsOfTheAccumulator)
{
    manager.init();
    ParticleSystem* system = create("default");
    float accumulator = 0.054f;
    // 0.054 s holds 6.48 steps, so six are run and about 0.004 s is left in the accumulator, which
    // advance changes in place.
    EXPECT_EQ(manager.advance(accumulator, nullptr), 6);
    EXPECT_GE(accumulator, 0);
    EXPECT_LT(accumulator, ParticleManager::stepSeconds);
    EXPECT_NEAR(system->clock, 6 * ParticleManager::stepSeconds, 1e-6f);

    float small = 0.005f;
    // Less than one step: nothing runs and the time is left untouched, so short frames add up
    // instead of being lost.
    EXPECT_EQ(manager.advance(small, nullptr), 0);
    EXPECT_FLOAT_EQ(small, 0.005f);

    // A frame's remainder carries over to the next frame.
    float carried = accumulator + 0.005f; // 0.009
    manager.advance(carried, nullptr);
    // 0.009 s holds one more step, the seventh. The call with 0.005 s did not move the clock.
    EXPECT_NEAR(system->clock, 7 * ParticleManager::stepSeconds, 1e-6f);
}

TEST(ParticleFrustumTest, PointsOnAPlaneAreInside)
{
    HalfSpaceFrustum view;
    EXPECT_FALSE(ParticleManager::isOutsideFrustum(&view.frustum, Vector(0, 5, 5)));
    EXPECT_FALSE(ParticleManager::isOutsideFrustum(&view.frustum, Vector(3, 0, 0)));
    EXPECT_TRUE(ParticleManager::isOutsideFrustum(&view.frustum, Vector(-0.01f, 0, 0)));
    // Only this plane is turned, to limit y. The point at x = 1 passes the others, so being behind
    // a single plane is enough to be outside.
    view.frustum.planes[Frustum::FARPLANE]->normal.setXYZ(0, -1, 0);
    view.frustum.planes[Frustum::FARPLANE]->distance = -10;
    EXPECT_TRUE(ParticleManager::isOutsideFrustum(&view.frustum, Vector(1, 11, 0)));
    // Without a frustum nothing counts as outside, so callers with no view get no culling.
    EXPECT_FALSE(ParticleManager::isOutsideFrustum(nullptr, Vector(-100, 0, 0)));
}

TEST_F(ParticleManagerTest, SystemsOutsideTheViewCatchUpInChunksOfATenthOfASecond)
{
    // At 120 units a second a particle moves one unit a step, so positions read as step counts.
    // The flow rate is 0, which leaves the one particle emitted by hand in each system.
    load("<p><d id=\"drift\" vel=\"120,0,0\" particleLifeTime=\"100\" systemLifeTime=\"0.5\"/></p>");
    HalfSpaceFrustum view;
    ParticleRecordingRenderer renderer;
    renderer.view = &view.frustum;

    ParticleSystem* culled = create("drift");
    ParticleSystem* uncullable = create("drift");
    ParticleSystem* hidden = create("drift");
    // Three systems at the same place differ in one flag each: the first may be culled, the second
    // opts out of culling, the third is invisible.
    uncullable->cullable = false;
    hidden->visible = false;
    for (ParticleSystem* s : {culled, uncullable, hidden}) {
        s->setEndpoints(Vector(-50, 0, 0), Vector(-50, 0, 0));
        s->emit(s->origin, s->origin, 1);
    }
    Particle* culledParticle = culled->pool[0];

    std::vector<int> fullSteps;
    int steps = 0;
    RecordingObserver observer;
    culled->addObserver(&observer);
    float lastX = culledParticle->position.x;
    while (observer.ended.empty() && steps < 200) {
        manager.update(ParticleManager::stepSeconds, &renderer);
        ++steps;
        // The order of the two conditions matters: the update that ends the system also deletes it
        // and its particles, so the particle may be read only while no ending was recorded.
        if (observer.ended.empty() && culledParticle->position.x != lastX) {
            fullSteps.push_back(steps);
            lastX = culledParticle->position.x;
            // The full step advanced the particle by all the time gathered since the last one.
            EXPECT_NEAR(lastX, -50 + 120 * culled->clock, 1e-2f) << "step " << steps;
        }
        if (steps == 1) {
            // Both moved one unit in the first step, from -50 to -49: neither opting out of
            // culling nor being hidden puts a system on the slow path.
            EXPECT_NEAR(uncullable->pool[0]->position.x, -49, 1e-3f);
            EXPECT_NEAR(hidden->pool[0]->position.x, -49, 1e-3f);
        }
    }
    // Its lifetime runs out on time although it was stepped rarely.
    EXPECT_NEAR(steps, 60, 1);
    ASSERT_GE(fullSteps.size(), 3u);
    // Just over 0.1 s of its clock between full steps.
    EXPECT_GE(fullSteps[0], 13);
    EXPECT_LE(fullSteps[0], 14);
    for (std::size_t i = 1; i < fullSteps.size(); ++i) {
        EXPECT_GE(fullSteps[i] - fullSteps[i - 1], 13);
        EXPECT_LE(fullSteps[i] - fullSteps[i - 1], 14);
    }
    EXPECT_EQ(observer.ended.size(), 1u);
}

TEST_F(ParticleManagerTest, DrawsVisibleSystemsInsideTheViewWithTheirBlendMode)
{
    load("<p><add id=\"add\" texture=\"particles/a.png\" initialParticles=\"1\" blendMode=\"1\""
         " colour=\"255,255,255,255\"/>"
         "<alpha id=\"alpha\" texture=\"particles/b.png\" initialParticles=\"2\" blendMode=\"2\""
         " colour=\"255,255,255,255\"/></p>");
    HalfSpaceFrustum view;
    ParticleRecordingRenderer renderer;
    renderer.loadable["data/particles/a.png"] = 1;
    renderer.loadable["data/particles/b.png"] = 2;
    renderer.view = &view.frustum;
    manager.setRenderer(&renderer);

    // The order of creation is the order of drawing, so the calls of the additive system come
    // first.
    ParticleSystem* inside = create("add");
    ParticleSystem* outside = create("alpha");
    ParticleSystem* outsideUncullable = create("alpha");
    ParticleSystem* hidden = create("add");
    inside->setEndpoints(Vector(10, 0, 0), Vector(10, 0, 0));
    outside->setEndpoints(Vector(-10, 0, 0), Vector(-10, 0, 0));
    outsideUncullable->setEndpoints(Vector(-10, 0, 0), Vector(-10, 0, 0));
    outsideUncullable->cullable = false;
    hidden->setEndpoints(Vector(10, 0, 0), Vector(10, 0, 0));
    hidden->visible = false;
    // Emitted after the endpoints were set, because particles start from the system's position at
    // that moment.
    for (ParticleSystem* s : manager.systems)
        s->emitInitialBurst();
    // An inactive system is still drawn.
    inside->active = false;

    // Creating the systems already went through the renderer; clearing leaves just the calls made
    // by draw.
    renderer.clear();
    manager.draw(&renderer);
    // Texture and blend mode are set once per system, followed by one quad per particle: one for
    // the first, two for the uncullable one. The culled and the hidden system leave no trace. The
    // last "alpha" belongs to no system: draw ends by setting that blend mode again.
    const std::vector<std::string> expected = {"blend on", "texturing on", "bind id 1", "additive", "quad",
                                               "bind id 2", "alpha", "quad", "quad", "alpha"};
    EXPECT_EQ(renderer.calls, expected);
}

TEST_F(ParticleManagerTest, DefinitionChangesHoldForSystemsMadeAfterwards)
{
    load("<p><d id=\"plasmabullet\" vel=\"100,0,0\" initialParticles=\"1\" colour=\"0,0,255,255\"/></p>");
    ParticleSystem* before = create("plasmabullet");
    before->emitInitialBurst();
    // pool[0] is read further down, which makes sense only if the burst really brought a particle
    // to life.
    ASSERT_EQ(before->aliveCount, 1);

    // Game code changes the definition through a live system's link.
    before->params->vel.setXYZ(0, -300, 0);
    before->params->colour.setRGBA(255, 0, 0, 128);
    before->params->colourVel.setRGBA(-5, 0, 0, -1);

    ParticleSystem* after = create("plasmabullet");
    // Both point to the one stored definition, which is why a change made through the first system
    // reaches the second.
    EXPECT_EQ(after->params, before->params);
    after->emitInitialBurst();
    ASSERT_EQ(after->aliveCount, 1);
    EXPECT_TRUE(after->pool[0]->velocity.equals(Vector(0, -300, 0)));
    EXPECT_FLOAT_EQ(after->pool[0]->colour.r, 255);
    EXPECT_FLOAT_EQ(after->pool[0]->colour.a, 128);
    EXPECT_FLOAT_EQ(after->pool[0]->colourVelocity.r, -5);
    // Particles already out keep the state they were given.
    EXPECT_TRUE(before->pool[0]->velocity.equals(Vector(100, 0, 0)));
    EXPECT_FLOAT_EQ(manager.findDefinition("plasmabullet")->vel.y, -300);
}

TEST_F(ParticleManagerTest, ReplacingADefinitionInUseKeepsTheLiveSystemSound)
{
    // 600 a second is 5 particles in a single step, so one update is enough to tell the old
    // definition from the new one.
    load("<p><d id=\"spark\" flowRate=\"600\" particleLifeTime=\"5\"/></p>");
    ParticleSystem* live = create("spark");
    ScopedWorkingDir inDir(dir.path());
    writeFile(dir.file("data/particles/more.xml"), "<p><d id=\"spark\" flowRate=\"1\"/></p>");
    {
        // Loaded without another init, so the new file is added to what is stored and replaces
        // just the equal id.
        StdoutCapture quiet;
        manager.loadDefinitions("data/particles/more.xml");
    }
    EXPECT_EQ(manager.findDefinition("spark")->flowRate, 1);
    // The live system still reads its old definition (a sanitizer build would catch a freed one).
    manager.update(ParticleManager::stepSeconds, nullptr);
    EXPECT_EQ(live->params->flowRate, 600);
    // Five came out at the old rate. Replacing a definition must therefore keep the old object
    // alive as long as a system links to it.
    EXPECT_EQ(live->aliveCount, 5);
}

TEST_F(ParticleManagerTest, TheIdAskedForChoosesTheClass)
{
    // Of the special ids only "tracer" has a definition here; the others show that the class is
    // picked by the id asked for, even when the parameters come from the default.
    load("<p><d id=\"tracer\" maxParticles=\"3\"/><d id=\"spark\"/></p>");
    EXPECT_NE(dynamic_cast<TracerParticleSystem*>(create("tracer")), nullptr);
    // No "rail" definition: the rail class drawn with the default definition.
    ParticleSystem* rail = create("rail");
    EXPECT_NE(dynamic_cast<RailParticleSystem*>(rail), nullptr);
    EXPECT_EQ(rail->params, manager.findDefinition("default"));
    EXPECT_NE(dynamic_cast<LightningParticleSystem*>(create("lightning")), nullptr);
    EXPECT_NE(dynamic_cast<PlasmaParticleSystem*>(create("plasma")), nullptr);
    EXPECT_NE(dynamic_cast<TextParticleSystem*>(create("text")), nullptr);

    // Exact and case-sensitive; every other id is a plain system.
    for (const char* id : {"spark", "Rail", "tracer2", "default"}) {
        // Two of these ids, "Rail" and "tracer2", have no definition and fall back to the default,
        // yet they still have to give a plain system.
        ParticleSystem* plain = create(id);
        ASSERT_NE(plain, nullptr) << id;
        // typeid compares the exact class. A dynamic_cast to the base would succeed for the
        // special classes too and prove nothing.
        EXPECT_EQ(typeid(*plain), typeid(ParticleSystem)) << id;
    }
}

namespace {

// Feeds the four bytes into the hash from the lowest up: 0x01020304 goes in as 04, 03, 02, 01 on
// any machine. The multiplication after each byte makes the order count, so two swapped values
// give another result. Unsigned overflow wraps by definition and is wanted here.
void mixBits(std::uint64_t& hash, std::uint32_t bits)
{
    for (int i = 0; i < 4; ++i) {
        hash ^= (bits >> (8 * i)) & 0xffu;
        hash *= 1099511628211ull;
    }
}

// Takes the bit pattern, not the value, so a difference in the last bit shows, and even 0.0 and
// -0.0 count as different. Copying with memcpy is the well-defined way to get at the bits.
void mixFloat(std::uint64_t& hash, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    mixBits(hash, bits);
}

// Every field of every particle of every system, alive or dead, in pool order: dead ones are
// reused with what they kept, so they belong to the state as much as the alive ones.
std::uint64_t fingerprint(const ParticleManager& manager)
{
    // The start value, the order of the mixing below and the choice of fields all shape the
    // result: changing any of them calls for new checkpoint values. A field added to Particle
    // isn't covered until it is mixed in here.
    std::uint64_t hash = 1469598103934665603ull;
    for (const ParticleSystem* s : manager.systems) {
        mixBits(hash, static_cast<std::uint32_t>(s->serial));
        mixBits(hash, static_cast<std::uint32_t>(s->aliveCount));
        mixFloat(hash, s->clock);
        for (const Particle* p : s->pool) {
            for (const Vector* v : {&p->position, &p->target, &p->velocity, &p->acceleration})
                for (float f : {v->x, v->y, v->z, v->w})
                    mixFloat(hash, f);
            for (const Dimension* d : {&p->startSize, &p->endSize, &p->scrollSpeed})
                for (float f : {d->width, d->height, d->depth})
                    mixFloat(hash, f);
            for (const RGBAColour* c : {&p->colour, &p->colourVelocity})
                for (float f : {c->r, c->g, c->b, c->a})
                    mixFloat(hash, f);
            for (float f : {p->width, p->height, p->halfWidth, p->halfHeight, p->endWidth, p->endHeight,
                            p->widthVelocity, p->heightVelocity, p->age, p->lifetime})
                mixFloat(hash, f);
            mixBits(hash, static_cast<std::uint32_t>(p->variant));
            // Packs both flags into one word, alive as 1 and immortal as 2, so a living particle
            // that never dies gives 3.
            mixBits(hash, (p->alive ? 1u : 0u) | (p->immortal ? 2u : 0u));
        }
    }
    return hash;
}

} // namespace

// Pins the particles a mixed scene holds after a number of steps, bit for bit and in pool
// order, so a faster step is known to give the same particles. A change to what a step or a
// spawn computes (or to the order of the random draws) changes these values.
TEST_F(ParticleManagerTest, SteppingGivesTheSameParticlesBitForBit)
{
    // At 120 steps a second spray's 330 comes to 2.75 particles a step, while ring's 45 comes to
    // 0.375, less than one. Ring starts with 12 of its 16 places taken, so its pool soon fills up.
    load("<p>"
         // Several a step, random spread in every value, colours clamped at both ends.
         "<d id=\"spray\" flowRate=\"330\" initialParticles=\"5\" maxParticles=\"60\" particleLifeTime=\"0.13\""
         " posVarLow=\"-3,-2,-1\" posVarHigh=\"3,2,1\" vel=\"40,90,0\" velVarLow=\"-20,-10,-1\""
         " velVarHigh=\"20,10,1\" acc=\"0,-300,0\" accVarLow=\"-5,0,0\" accVarHigh=\"5,0,0\""
         " colour=\"250,120,10,200\" colourVarLow=\"-20,-20,0,-50\" colourVarHigh=\"20,20,30,50\""
         " colourVel=\"300,-900,400,-700\" colourVelVarLow=\"-50,0,0,-20\" colourVelVarHigh=\"50,0,0,20\""
         " dimension=\"6,5\" dimensionVarLow=\"-1,-1\" dimensionVarHigh=\"2,1\" endDimension=\"20,3\""
         " endDimensionVarLow=\"-2,0\" endDimensionVarHigh=\"2,1\"/>"
         // A slow rate with a random draw deciding, round directions, a pool that fills up.
         "<d id=\"ring\" flowRate=\"45\" initialParticles=\"12\" maxParticles=\"16\" particleLifeTime=\"0.9\""
         " generationShape=\"sphere\" vel=\"60,60,0\" velVarLow=\"-5,-5,0\" velVarHigh=\"5,5,0\""
         " colour=\"100,200,255,255\" colourVel=\"0,0,0,-250\" dimension=\"4,4\" endDimension=\"1,1\"/>"
         // Particles that never die, and a system that ends by its lifetime.
         "<d id=\"stars\" flowRate=\"7\" initialParticles=\"3\" maxParticles=\"9\" particleLifeTime=\"-1\""
         " vel=\"1,2,0\" colour=\"255,255,255,255\" dimension=\"2,2\" endDimension=\"3,3\"/>"
         "<d id=\"puff\" initialParticles=\"20\" maxParticles=\"20\" particleLifeTime=\"0.3\""
         " systemLifeTime=\"0.8\" velVarLow=\"-50,-50,0\" velVarHigh=\"50,50,0\" colour=\"90,90,90,255\""
         " colourVel=\"0,0,0,-800\" dimension=\"10,10\" endDimension=\"30,30\"/>"
         "<d id=\"lightning\" maxParticles=\"40\" particleLifeTime=\"0.05\" colour=\"255,255,255,255\""
         " dimension=\"8,8\" endDimension=\"8,8\"/>"
         "<d id=\"plasma\" maxParticles=\"2\" particleLifeTime=\"0.16\" colour=\"255,255,255,255\""
         " dimension=\"8,8\" endDimension=\"8,8\"/>"
         "</p>");
    HalfSpaceFrustum view;
    ParticleRecordingRenderer renderer;
    renderer.view = &view.frustum;

    // Seeded after loading and before the first system, so that bursts and steps draw from the
    // same sequence in each run. One extra draw anywhere shifts all that follow it.
    std::srand(7);
    // Inside the view, and one system of each wholly outside it, caught up in chunks.
    for (float x : {40.0f, -40.0f}) {
        // The order of the ids sets the order of the list and with it the order of the random
        // draws, so rearranging them changes the expected values.
        for (const char* id : {"spray", "ring", "stars", "puff", "lightning", "plasma"}) {
            ParticleSystem* s = create(id);
            // The far end lies on the same side of x = 0 as the near one: 40 to 190 is inside, -40
            // to -190 outside, so no system straddles the plane.
            s->setEndpoints(Vector(x, 10, 0), Vector(x > 0 ? x + 150 : x - 150, 60, 0));
            s->emitInitialBurst();
        }
    }
    // steps counts from the start of the scene and not from the checkpoint before.
    struct Checkpoint {
        int steps;
        std::uint64_t expected;
    };
    const Checkpoint checkpoints[] = {{1, 9540331191092766844ull},
                                     {30, 7015577983193296041ull},
                                     {121, 301996620897055963ull},
                                     {480, 6098331238293326650ull}};
    int done = 0;
    for (const Checkpoint& c : checkpoints) {
        // done carries over between checkpoints, so the runs are 1, 29, 91 and 359 steps long.
        for (; done < c.steps; ++done)
            manager.update(ParticleManager::stepSeconds, &renderer);
        // An EXPECT, so that the later checkpoints are compared too; the first one to differ
        // narrows down the steps where the change set in.
        EXPECT_EQ(fingerprint(manager), c.expected) << "after " << c.steps << " steps";
    }
    // The scene did what it is meant to cover: the puffs ended, the others still hold particles.
    EXPECT_EQ(manager.systems.size(), 10u);
    // Guards against a scene that has run empty, whose fingerprint would say little about
    // stepping.
    EXPECT_GT(manager.countParticles(), 50);
}
