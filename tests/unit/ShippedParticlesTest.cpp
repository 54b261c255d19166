/*
 * Tests the shipped particle effects as data: the definitions, the images they name and the
 * pictures they make on screen. The fixture copies the game directory, moves into it and loads the
 * definitions through one manager, which most of the tests then query or draw with. Two drawing
 * tests start each effect, step it with a fixed time step, read the pixels back and count those
 * that are lit. Between pictures the manager's systems must be destroyed, since it is shared for
 * the length of a test. One test leaves the copy aside and compares the committed directory with
 * fresh generator output.
 */
#include <GL/gl.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/resources/FileOps.h"
#include "presentation/fx/LightningParticleSystem.h"
#include "presentation/fx/Particle.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/fx/PlasmaParticleSystem.h"
#include "presentation/fx/RailParticleSystem.h"
#include "presentation/fx/TextParticleSystem.h"
#include "presentation/fx/TracerParticleSystem.h"
#include "presentation/render/Font.h"
#include "presentation/render/ImageFontRenderer.h"
#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

// Every definition id the game's own objects, weapons and effects ask the manager for.
const char* const gameIds[] = {
    "attractor", "bloodtrail", "bullethit", "deathghost", "debugblood",
    "debugbloodexplosion", "debugbloodsmall", "debugtrail", "engineering", "explosionfire",
    "explosionshock", "explosionspark", "invincibleeffect", "invinciblepickup", "itemrespawn2",
    "jumppad", "lightning", "megahealth", "megaquadpickup", "plasma",
    "plasmabullet", "plasmahit", "quadeffect", "quadpickup", "rail",
    "rocketflame", "rocketflameenemy", "smallbloodexplosion", "spark", "swarmburst",
    "teleporter", "text", "tracer", "watersplash",
};

// Images the program binds by path itself, besides those the definitions name.
const char* const namedImages[] = {
    "data/particles/defaultparticle.tga", "data/particles/brightpart.tga", "data/particles/cloud.png",
    "data/particles/beam.tga",            "data/particles/laserbeam.tga",  "data/particles/magneticpulse.png",
    "data/particles/lightning2.png",      "data/particles/lightning3.png", "data/particles/plasma2.png",
    "data/particles/plasma3.png",         "data/particles/plasma4.png",
};

// Matches whole ids, so "plasmabullet" and "plasmahit" are not beams although "plasma" is. A beam
// is given two separate endpoints when drawn and has lifetime rules of its own; "text" is left out
// here and handled by name where it shares one of those rules.
bool isBeamKind(const std::string& id)
{
    return id == "rail" || id == "tracer" || id == "lightning" || id == "plasma";
}

// The shipped run directory, copied so nothing tracked is touched, with the shipped
// definitions loaded through the real manager.
class ShippedParticles : public ::testing::Test {
protected:
    // The order matters: the copy must be complete before the working directory moves into it, and
    // the move must come before loading, because the definitions path is relative. The capture has
    // to exist before init() so that the messages of both calls end up in loadLog.
    void SetUp() override
    {
        copyGameDir(dir.path());
        cwd.reset(new ScopedWorkingDir(dir.path()));
        StdoutCapture out;
        manager.init();
        manager.loadDefinitions("data/particles/particles.xml");
        loadLog = out.text();
    }

    // Members are destroyed in reverse order, so the manager and the working directory change go
    // before the directory they rely on.
    TempDir dir;
    std::unique_ptr<ScopedWorkingDir> cwd;
    ParticleManager manager;
    // What the manager printed during init() and loading. A test searches it for the message of a
    // failed load, which would otherwise show only as missing ids.
    std::string loadLog;
};

// The sizes stay zero when the load fails, so check ok before reading them.
struct LoadedImage {
    bool ok = false;
    int width = 0, height = 0, bytesPerPixel = 0;
};

// Reads the image with no conversion, so bytesPerPixel describes the picture as DevIL loaded it.
// The image name is deleted on failure as well as on success, which keeps repeated calls from
// piling up images.
LoadedImage loadThroughDevIL(const std::string& path)
{
    // DevIL has to be initialised before its first use, and the static flag limits that to one
    // call per process however many images are loaded.
    static bool started = false;
    if (!started) {
        ilInit();
        started = true;
    }
    LoadedImage result;
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    if (ilLoadImage(path.c_str())) {
        result.ok = true;
        result.width = ilGetInteger(IL_IMAGE_WIDTH);
        result.height = ilGetInteger(IL_IMAGE_HEIGHT);
        result.bytesPerPixel = ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL);
    }
    ilDeleteImages(1, &image);
    return result;
}

bool powerOfTwo(int n)
{
    // Clearing the lowest set bit leaves nothing only if there was a single one: 64 & 63 is 0,
    // while 96 & 95 is 64. The n > 0 test is needed because 0 would pass the bit test too.
    return n > 0 && (n & (n - 1)) == 0;
}

// The ids that the sheet test moves along while they emit; left in place, they would pile up at
// one point. A new moving effect has to be added here to be shown that way.
bool isTrail(const std::string& id)
{
    return id == "bloodtrail" || id == "debugtrail" || id == "rocketflame" || id == "rocketflameenemy" ||
           id == "plasmabullet";
}

// How long an effect has run when the picture is taken: a beam or a burst a third of its way
// through, a marker or a trail long enough to fill up.
float momentFor(const ParticleSystemParams& d)
{
    // Beams and text are picked out first because they have positive lifetimes too and would
    // otherwise fall into the 0.35 case. The rail has a fixed moment of 0.3 seconds; the other
    // beams are caught at half their system lifetime.
    if (isBeamKind(d.id))
        return d.id == "rail" ? 0.3f : d.systemLifeTime * 0.5f;
    if (d.id == "text")
        return 0.5f;
    // A burst of 2 seconds is caught at 0.7. A lifetime of zero or less means an endless effect,
    // which gets the full second below.
    if (d.systemLifeTime > 0)
        return d.systemLifeTime * 0.35f;
    return 1.0f;
}

} // namespace

// An id passes only if the manager prints no complaint and the new system points at the very
// definition stored under that id. Comparing pointers catches a system that was handed some other
// definition in its place.
TEST_F(ShippedParticles, EveryIdTheGameAsksForHasItsOwnDefinition)
{
    EXPECT_EQ(loadLog.find("Could not load particle defs file"), std::string::npos) << loadLog;
    for (const char* id : gameIds) {
        SCOPED_TRACE(id);
        StdoutCapture out;
        ParticleSystem* system = manager.createSystem(id);
        EXPECT_EQ(out.text().find("Couldn't find particle def"), std::string::npos) << out.text();
        ASSERT_NE(system, nullptr);
        ASSERT_NE(manager.findDefinition(id), nullptr);
        EXPECT_EQ(system->params, manager.findDefinition(id));
        EXPECT_EQ(system->params->id, id);
    }

    // The kinds come with their own definitions' looks.
    EXPECT_NE(dynamic_cast<RailParticleSystem*>(manager.createSystem("rail")), nullptr);
    // A system of the general class would pass every check in the loop above; only the cast shows
    // that the id produced its own class.
    EXPECT_NE(dynamic_cast<TracerParticleSystem*>(manager.createSystem("tracer")), nullptr);
    EXPECT_NE(dynamic_cast<LightningParticleSystem*>(manager.createSystem("lightning")), nullptr);
    EXPECT_NE(dynamic_cast<PlasmaParticleSystem*>(manager.createSystem("plasma")), nullptr);
    EXPECT_NE(dynamic_cast<TextParticleSystem*>(manager.createSystem("text")), nullptr);
}

TEST_F(ShippedParticles, EveryImageNamedIsOnDiskAndLoadsAsRGBA)
{
    // A set, so an image named both in the list and by several definitions is checked once.
    std::set<std::string> paths(std::begin(namedImages), std::end(namedImages));
    for (const auto& entry : manager.definitions) {
        ASSERT_FALSE(entry.second->texture.empty()) << entry.first;
        // Definitions name textures relative to data/, so "particles/beam.tga" becomes the same
        // path as the entry in namedImages. The check for an empty name comes first because the
        // path would otherwise be just the directory.
        paths.insert("data/" + entry.second->texture);
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(fileExists(toNativePath(path)));
        LoadedImage image = loadThroughDevIL(toNativePath(path));
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.bytesPerPixel, 4);
        EXPECT_TRUE(powerOfTwo(image.width) && powerOfTwo(image.height)) << image.width << "x" << image.height;
    }
    LoadedImage bright = loadThroughDevIL(toNativePath("data/particles/brightpart.tga"));
    EXPECT_EQ(bright.width, 64);
    EXPECT_EQ(bright.height, 64);
}

// Rules that keep the effects whole: pools that hold what is emitted, bursts that outlive
// their particles, and beams that do not flash a second time just before they end.
TEST_F(ShippedParticles, PoolsAndLifetimesFitWhatEachEffectEmits)
{
    for (const auto& entry : manager.definitions) {
        const std::string& id = entry.first;
        const ParticleSystemParams& d = *entry.second;
        SCOPED_TRACE(id);
        if (id == "default")
            continue;
        EXPECT_GE(d.maxParticles, d.initialParticles);
        // The number alive at once under steady flow is the rate times the lifetime: 50 a second
        // living 2 seconds need a pool of 100. The line above covers the opening burst separately,
        // so the two are not added together.
        EXPECT_GE(d.maxParticles, d.flowRate * d.particleLifeTime);
        EXPECT_TRUE(d.blendMode == 1 || d.blendMode == 2) << d.blendMode;
        EXPECT_GT(d.particleLifeTime, 0);
        // Adds the low end of the variation to the base alpha, so that even the faintest particle
        // starts visible: 200 with a low variation of -50 leaves 150.
        EXPECT_GT(d.colour.a + d.colourVarLow.a, 0) << "visible from the start";
        if (isBeamKind(id) || id == "text") {
            EXPECT_EQ(d.flowRate, 0) << "never emitted by flow";
            EXPECT_GT(d.systemLifeTime, 0);
            // Lightning alone re-forms while it lives: a flickering bolt.
            if (id != "lightning") {
                // If the system outlived its particle, the beam would run empty and form again:
                // with a system of 0.5 seconds and a particle of 0.4, that would happen 0.1
                // seconds before the end.
                EXPECT_LE(d.systemLifeTime, d.particleLifeTime);
            }
        } else if (d.systemLifeTime > 0) {
            // The opposite of the beam rule: particles that live 1 second in a system of 0.6 would
            // vanish in the middle of their fade.
            EXPECT_GE(d.systemLifeTime, d.particleLifeTime) << "a burst that is cut short";
        } else {
            EXPECT_GT(d.flowRate, 0) << "an endless effect that shows nothing after its burst";
        }
    }
}

TEST_F(ShippedParticles, CommittedImagesAreWhatTheGeneratorWrites)
{
    TempDir out;
    // Needs python3 at this fixed path. Both output streams go to the log, so a failing run can
    // show the script's own error in the assertion message.
    std::string command = "/usr/bin/python3 '" + std::string(BX_SOURCE_DIR) + "/tools/make_particles.py' --out '" +
                          out.path() + "' > '" + out.file("log.txt") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(out.file("log.txt"));
    std::set<std::string> generated = filesIn(out.path());
    // The log lies in the same directory as the generated images and would count as one of them.
    // On the committed side the definitions file is the one that the generator does not write.
    generated.erase("log.txt");
    std::set<std::string> committed = filesIn(std::string(BX_GAME_DIR) + "/data/particles");
    committed.erase("particles.xml");
    // Comparing the sets finds strays in both directions: an image no longer generated but still
    // committed, and a new one never committed.
    EXPECT_EQ(generated, committed);
    for (const std::string& name : generated) {
        // Compares inside EXPECT_TRUE so that a mismatch prints the file name and not the binary
        // contents of both images.
        EXPECT_TRUE(readFile(out.file(name)) == readFile(std::string(BX_GAME_DIR) + "/data/particles/" + name))
            << name << " differs from the generator's output";
    }
}

// Each effect drawn by the real renderer a moment after it starts, as its callers start it.
TEST_F(ShippedParticles, EveryEffectShowsOnScreen)
{
    RenderWindow window(256, 256);
    ASSERT_TRUE(window.ok()) << window.error();
    Renderer& renderer = window.renderer();
    ImageFontRenderer* fonts = new ImageFontRenderer();
    renderer.setFontRenderer(fonts);
    fonts->setRenderer(&renderer);
    ASSERT_TRUE(fonts->init());
    manager.setRenderer(&renderer);

    const Vector centre(128, 128, 0.2f);
    const Vector beamEnd(228, 168, 0.2f);
    for (const char* id : gameIds) {
        SCOPED_TRACE(id);
        window.begin2DPicture();
        ParticleSystem* system = manager.createSystem(id);
        ASSERT_NE(system, nullptr);
        system->cullable = false;
        if (TextParticleSystem* text = dynamic_cast<TextParticleSystem*>(system))
            text->text = "+25 HEALTH";
        system->setEndpoints(centre, isBeamKind(id) ? beamEnd : centre);
        system->emitInitialBurst();
        if (isBeamKind(id))
            system->onEmpty();
        for (int i = 0; i < 4; ++i)
            manager.update(ParticleManager::stepSeconds, &renderer);

        // 2-D mode keeps depths between -1 and 1; particles lie at 2 and beams at 2.2.
        glPushMatrix();
        // Moves particles from 2 to -0.2 and beams from 2.2 to 0, both inside the range that 2-D
        // mode keeps. Without the shift they would be clipped and no pixel would light.
        glTranslatef(0, 0, -2.2f);
        manager.draw(&renderer);
        glPopMatrix();

        std::vector<Rgba> pixels = window.readPixels(0, 0, 256, 256);
        int lit = 0;
        // A pixel counts when any one channel is above 24, so a strongly coloured effect counts as
        // much as a white one and a nearly black background does not count.
        for (const Rgba& p : pixels)
            lit += (p.r > 24 || p.g > 24 || p.b > 24) ? 1 : 0;
        EXPECT_GE(lit, 10) << "pixels lit";
        // Without this, the systems of earlier ids would still be drawn and could light the pixels
        // that a later, invisible effect is tested for.
        manager.destroyAllSystems();
    }
}

// Sheets of the effects laid out one per 256-unit cell, each caught a moment after it started
// as the game starts it, at one pixel per unit, with its id over its cell. Written to
// $BX_SCREENSHOT_DIR when that is set (for looking at), else into the test's own directory.
TEST_F(ShippedParticles, SheetsOfEveryEffectAMomentAfterItStarts)
{
    // The grid has 20 cells in a 1280 by 1024 window, so a sheet can hold at most 20 ids; a longer
    // list would place cells outside the picture.
    const int columns = 5, rows = 4, cell = 256;
    RenderWindow window(columns * cell, rows * cell);
    ASSERT_TRUE(window.ok()) << window.error();
    Renderer& renderer = window.renderer();
    ImageFontRenderer* fonts = new ImageFontRenderer();
    renderer.setFontRenderer(fonts);
    fonts->setRenderer(&renderer);
    ASSERT_TRUE(fonts->init());
    manager.setRenderer(&renderer);
    const char* outDir = std::getenv("BX_SCREENSHOT_DIR");
    // A variable that is set but empty counts as unset. SetUp has already changed the working
    // directory, so a relative path is resolved inside the copied game directory.
    const std::string out = outDir && *outDir ? std::string(outDir) : dir.path();
    std::filesystem::create_directories(out);

    // The ids are the same as in gameIds, but the lists are separate: a new effect must be added
    // here by hand, and the first sheet is already full.
    const std::vector<std::vector<std::string>> sheets = {
        {"explosionfire", "explosionspark", "explosionshock", "rocketflame", "rocketflameenemy", "debugtrail",
         "plasma", "plasmabullet", "plasmahit", "lightning", "rail", "tracer", "spark", "bullethit", "teleporter",
         "jumppad", "watersplash", "text", "attractor", "megahealth"},
        {"bloodtrail", "deathghost", "debugblood", "debugbloodexplosion", "debugbloodsmall", "engineering",
         "invincibleeffect", "invinciblepickup", "itemrespawn2", "megaquadpickup", "quadeffect", "quadpickup",
         "smallbloodexplosion", "swarmburst"},
    };
    for (std::size_t sheet = 0; sheet < sheets.size(); ++sheet) {
        const std::vector<std::string>& ids = sheets[sheet];
        SCOPED_TRACE(sheet);
        // The world point under the middle of a cell, one pixel per unit on the particles' plane.
        auto centreOf = [&](std::size_t i) {
            // Centres the grid on the world origin, with row 0 at the top. Index 0 lands at (-512,
            // 384), and index 7, in column 2 of row 1, at (0, 128).
            float x = (static_cast<int>(i % columns) - (columns - 1) * 0.5f) * cell;
            float y = ((rows - 1) * 0.5f - static_cast<int>(i / columns)) * cell;
            return Vector(x, y, 0.2f);
        };
        renderer.end2D();
        renderer.beginFrame();
        // The 512 is half the height of the sheet in units, and the extra 2 is the depth at which
        // the particles lie, so their plane stays 512 away.
        renderer.setCamera(0, 0, -(cell * rows * 0.5f + 2));

        // Each effect starts so that it has run its own moment when the last step is taken.
        const int totalSteps = 150;
        // An entry is null until its effect starts. Afterwards only the trails are reached through
        // it, to be moved.
        std::vector<ParticleSystem*> systems(ids.size(), nullptr);
        std::vector<int> startStep(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const ParticleSystemParams* d = manager.findDefinition(ids[i]);
            ASSERT_NE(d, nullptr) << ids[i];
            // An effect due to run 30 steps starts at step 120 and is updated in steps 120 to 149.
            // The moment must fit into totalSteps: a longer one gives a negative start that the
            // loop never reaches, and the cell stays dark.
            startStep[i] = totalSteps - static_cast<int>(std::lround(momentFor(*d) / ParticleManager::stepSeconds));
        }
        for (int step = 0; step < totalSteps; ++step) {
            for (std::size_t i = 0; i < ids.size(); ++i) {
                const Vector centre = centreOf(i);
                if (step == startStep[i]) {
                    ParticleSystem* system = manager.createSystem(ids[i]);
                    if (TextParticleSystem* text = dynamic_cast<TextParticleSystem*>(system))
                        text->text = "+25 HEALTH";
                    // The system shares its definition with the manager, so this changes every
                    // later "plasmabullet" of this manager too. The fixture builds a new manager
                    // for each test, so the change ends with this one.
                    if (ids[i] == "plasmabullet")
                        system->params->vel.setXYZ(300, 0, 0);
                    if (isTrail(ids[i]))
                        system->cullable = false;
                    // Beams reach 110 units to either side of the centre, which leaves 18 to the
                    // border of the cell. A trail starts at the left end of that span and, over a
                    // full second at 200 units per second, ends near 90 on the right, still in its
                    // own cell.
                    if (isBeamKind(ids[i]))
                        system->setEndpoints(centre + Vector(-110, -25, 0), centre + Vector(110, 25, 0));
                    else if (isTrail(ids[i]))
                        system->setEndpoints(centre + Vector(-110, 0, 0), centre + Vector(-110, 0, 0));
                    else
                        system->setEndpoints(centre, centre);
                    system->emitInitialBurst();
                    systems[i] = system;
                } else if (systems[i] && isTrail(ids[i])) {
                    // Carried along by its projectile at 200 units per second.
                    Vector at = systems[i]->origin + Vector(200 * ParticleManager::stepSeconds, 0, 0);
                    systems[i]->setEndpoints(at, at);
                }
            }
            manager.update(ParticleManager::stepSeconds, &renderer);
        }
        // Selected before drawing so that the check afterwards can tell whether the text effect,
        // which draws with a font of its own, restored this one.
        fonts->selectFont("vera", 12);
        manager.draw(&renderer);
        const Font* afterText = fonts->currentFont();
        ASSERT_NE(afterText, nullptr);
        EXPECT_EQ(afterText->size, 12) << "the floating text put back the font selected before it";

        std::vector<Rgba> pixels = window.readPixels(0, 0, columns * cell, rows * cell);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            int left = static_cast<int>(i % columns) * cell;
            // Pixel rows count from the bottom while the cells count from the top, so row 0 covers
            // pixel rows 768 to 1023, which matches centreOf.
            int bottom = (rows - 1 - static_cast<int>(i / columns)) * cell;
            int lit = 0;
            for (int y = bottom; y < bottom + cell; ++y) {
                for (int x = left; x < left + cell; ++x) {
                    const Rgba& p = pixels[static_cast<std::size_t>(y) * columns * cell + x];
                    lit += (p.r > 24 || p.g > 24 || p.b > 24) ? 1 : 0;
                }
            }
            EXPECT_GE(lit, 10) << ids[i] << ": pixels lit in its cell";
        }

        // Cell frames and names, drawn after the check so they do not count as the effects.
        renderer.begin2D();
        // Lines carry no texture of their own, so texturing is off while they are drawn and back
        // on for the names, whose glyphs come from images.
        renderer.enableTexturing(false);
        // Starts at 1 to draw only the borders between cells. The added half puts each line
        // through the middle of a pixel, not on the edge between two.
        for (int c = 1; c < columns; ++c)
            renderer.drawLine2D(c * cell + 0.5f, 0, c * cell + 0.5f, rows * cell, 60, 60, 60, 255);
        for (int r = 1; r < rows; ++r)
            renderer.drawLine2D(0, r * cell + 0.5f, columns * cell, r * cell + 0.5f, 60, 60, 60, 255);
        renderer.enableTexturing(true);
        fonts->selectFont("vera", 12);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            renderer.colour4ub(200, 200, 200, 255);
            // Places the name 5 units in from the left of the cell and 15 below its top: 1009 for
            // the first row.
            fonts->drawText(static_cast<int>(i % columns) * cell + 5.0f,
                            (rows - static_cast<int>(i / columns)) * cell - 15.0f, ids[i]);
        }
        const std::string path = out + "/particle-effects-" + std::to_string(sheet + 1) + ".png";
        EXPECT_TRUE(window.saveScreenshot(path)) << path;
        std::cout << "effects sheet: " << path << std::endl;
        manager.destroyAllSystems();
    }
}
