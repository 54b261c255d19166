/*
 * Checks the enemy pictures from three sides: the files on disk, the enemies that wear them and
 * the pixels the renderer makes of them. One list of file names drives both the comparison with
 * the Python generator's output and the search for duplicates. The enemy checks go through
 * GameBodyFactory, whose prototypes must be registered before create is called. The render test
 * works in its own copy of the game directory and reads single pixels back from the window.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "objects/GameBodyFactory.h"
#include "objects/enemies/EnemyBase.h"
#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

// File names relative to data/images. The generator must write each one under the same name, and
// no two may hold the same bytes, so a name listed twice would fail the duplicate check.
const char* const kEnemyImages[] = {
    "chaingunenemy1.png", "plasmaenemy1.png",   "plasmaenemy2.png",   "plasmaenemy3.png", "plasmaenemy4.png",
    "plasmaenemy5.png",   "rocketenemy1.png",   "rocketenemy2.png",   "shotgunenemy1.png", "meleeenemy1.png",
    "sniperenemy1.png",   "kamikazeenemy1.png", "spawnerenemy1.png",  "egglayerenemy1.png", "bacteria1.png",
    "bacteria2.png",      "bacteria3.png",      "bacteria4.png",      "egg1.png",          "egg2.png",
    "eggcracked1.png",    "eggcracked2.png",    "swarmer1.png",       "swarmer2.png",
    "Turret.png", "TurretSighted.png", "electrotower1.png", "electrotowersighted1.png", "searchlight.png",
    "proxygrenade.png", "harddrive.png", "cpu.png", "engineerenemy.png", "destroyer1.png", "friendly.png",
    "ballofdeath.png", "blockboss1.png", "blockboss2.png", "blockboss3.png", "bossblock1.png", "bossblock2.png",
    "bossblock3.png"};

TEST(EnemyImages, CommittedImagesAreWhatTheGeneratorWrites)
{
    TempDir out;
    // The single quotes keep paths with spaces whole. The 2>&1 has to follow the log redirection,
    // or error output would miss the log that the next assertion prints.
    const std::string command = "/usr/bin/python3 '" + std::string(BX_SOURCE_DIR) +
                                "/tools/make_enemy_images.py' --out '" + out.path() + "' > '" +
                                out.file("log.txt") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(out.file("log.txt"));
    for (const char* name : kEnemyImages) {
        const std::string committed = std::string(BX_GAME_DIR) + "/data/images/" + name;
        ASSERT_TRUE(fileExists(committed)) << name;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would dump both binary PNG files into the
        // failure message.
        EXPECT_TRUE(readFile(out.file(name)) == readFile(committed)) << name << " differs from the generator's output";
    }
}

// Every picture an enemy of any kind and level wears exists, loads through DevIL as a
// 64 by 64 shape on transparency, and no two kinds or levels share one by accident.
TEST(EnemyImages, EveryKindAndLevelWearsAPictureThatLoads)
{
    GameBodyFactory factory;
    factory.registerPrototypes();
    for (const char* type : {"chaingungrunt", "plasmagrunt", "rocketgrunt", "shotgungrunt", "meleegrunt", "sniper",
                             "kamikazegrunt", "spawnergrunt", "egglayer", "egg", "bacteria", "swarmer", "engineer",
                             "destroyer", "friendly"}) {
        // Levels 0 and 6 lie outside the 1 to 5 of the health and picture table in
        // EnemyLevelsTest.cpp, so an unusual level must still leave a picture that loads.
        for (int level = 0; level <= 6; ++level) {
            SCOPED_TRACE(std::string(type) + " level " + std::to_string(level));
            // A fresh enemy for each level, since applyLevel may keep the picture of an earlier
            // level and would then hide a missing one.
            std::unique_ptr<EnemyBase> enemy(dynamic_cast<EnemyBase*>(factory.create(type)));
            enemy->applyLevel(level);
            const std::string path = std::string(BX_GAME_DIR) + "/" + enemy->texture;
            int w = 0, h = 0;
            std::vector<Rgba> pixels;
            // Must stop the test on failure, because pixels[0] below needs a filled vector.
            ASSERT_TRUE(readTestImage(path, w, h, pixels)) << path;
            EXPECT_EQ(w, 64);
            EXPECT_EQ(h, 64);
            EXPECT_EQ(pixels[0].a, 0) << "transparent corner";
        }
    }
    std::vector<std::string> contents;
    for (const char* name : kEnemyImages)
        contents.push_back(readFile(std::string(BX_GAME_DIR) + "/data/images/" + name));
    // Starting j at i + 1 compares each pair once and never a file with itself.
    for (size_t i = 0; i < contents.size(); ++i) {
        for (size_t j = i + 1; j < contents.size(); ++j)
            EXPECT_NE(contents[i], contents[j]) << kEnemyImages[i] << " and " << kEnemyImages[j];
    }
}

// Drawn by the real renderer, large: the grunt's head is at the top, its legs at the
// bottom and its gun to the right, and the kinds are told apart by colour.
TEST(EnemyImages, TheRendererDrawsGruntsUprightInTheirColours)
{
    TempDir dir;
    copyGameDir(dir.path());
    // Texture paths such as data/images/plasmaenemy1.png are relative, so the copied game
    // directory has to be current before the window and the renderer load anything.
    ScopedWorkingDir cwd(dir.path());
    RenderWindow window(384, 192);
    ASSERT_TRUE(window.ok()) << window.error();
    ScopedGameVar draw("drawbodies", "1");
    GameBodyFactory factory;
    factory.registerPrototypes();
    const char* kinds[] = {"chaingungrunt", "plasmagrunt", "rocketgrunt"};
    std::vector<std::unique_ptr<EnemyBase>> grunts;
    for (int i = 0; i < 3; ++i) {
        grunts.emplace_back(dynamic_cast<EnemyBase*>(factory.create(kinds[i])));
        grunts.back()->applyLevel(1);
        grunts.back()->makeRectangleWhite(128, 128);
        // The centres fall at x 64, 192 and 320, so three 128 wide grunts fill the 384 wide window
        // side by side. At height 96 each one spans rows 32 to 160.
        grunts.back()->setPosition(Vector(64 + 128 * i, 96, 0));
        // Comes after the size and position are set, since the world vertices depend on both.
        Body::updateWorldVertices(grunts.back().get());
    }
    window.begin2DPicture();
    for (auto& grunt : grunts)
        window.renderer().drawBody(grunt.get());
    ASSERT_TRUE(window.saveScreenshot(dir.file("grunts.png")));
    // An optional copy for looking at by eye. Its result is ignored, so a failed write here does
    // not fail the test.
    if (const char* keep = std::getenv("BX_KEEP_SCREENSHOTS"))
        window.saveScreenshot(std::string(keep) + "/enemy_grunts.png");
    // Window rows count up from the bottom: the bright helmet above the dark legs, the visor
    // in the upper half.
    const char* colours[] = {"olive", "teal", "red"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kinds[i]);
        const int x0 = 128 * i;
        const Rgba helmet = window.pixel(x0 + 62, 138);
        const Rgba legs = window.pixel(x0 + 48, 54);
        // Brightness is the sum of the three channels. With legs at 150 the helmet needs at least
        // 211.
        EXPECT_GT(helmet.r + helmet.g + helmet.b, legs.r + legs.g + legs.b + 60)
            << "helmet " << describe(helmet) << " legs " << describe(legs);
        const Rgba body = window.pixel(x0 + 40, 80);
        // Each kind has its own channel test, chosen by its index in kinds: green over blue for
        // olive, blue over red for teal, red over green for red. The margins keep a grey body from
        // passing, as its channels are about equal.
        const bool right = i == 0   ? body.g > body.b + 30
                           : i == 1 ? body.b > body.r + 50
                                    : body.r > body.g + 80;
        EXPECT_TRUE(right) << colours[i] << " body, got " << describe(body);
    }
}

} // namespace
