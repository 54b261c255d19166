// Mistakes level authors make, played through the real level reader and the running game:
// each must be reported against the file and the object, and the level must still play.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/console/GameVar.h"
#include "core/world/Body.h"
#include "frontend/gui/GUIManager.h"
#include "frontend/menus/CutSceneFrame.h"
#include "objects/Health.h"
#include "objects/LevelChange.h"
#include "objects/Spawner.h"
#include "objects/Trigger.h"
#include "objects/enemies/BlockBoss.h"
#include "objects/enemies/SpawnerGrunt.h"
#include "support/TestFiles.h"
#include "LevelObjectsTestGame.h"

namespace {

class BrokenExitTest : public LevelObjectsTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        FixtureObject exit = fixture("levelchange", "broken", 60, 0, "", {{"leveltarget", "nowhere"}});
        resized(exit, 32, 64);
        FixtureObject story = fixture("levelchange", "story", 1000, 0, "",
                                      {{"iscutscene", "true"}, {"cutscene", "data/cutscenes/lost.xml"}});
        FixtureObject blank = fixture("levelchange", "blank", 400, 0);
        resized(blank, 32, 64);
        FixtureObject untold = fixture("levelchange", "untold", 700, 0, "", {{"iscutscene", "true"}});
        return {exit, story, blank, untold};
    }
};

// Standing on an exit whose level is missing used to try the load again at every other frame:
// the screen stayed black under a fade restarted each time and the log filled up.
TEST_F(BrokenExitTest, AnExitToAMissingLevelIsTriedOnceAndThePlayerPlaysOn)
{
    LevelChange* exit = find<LevelChange>("broken");
    ASSERT_NE(exit, nullptr);
    setGameVar("recordleveltimes", "1");
    const std::string header = levelTimes();

    StdoutCapture out;
    ASSERT_TRUE(walkRightUntil([] { return gameInstance.pendingLevelChange; }));
    // Two seconds on the exit: longer than a fade lasts.
    for (int i = 0; i < 80; ++i) {
        placePlayer(exit->pos.x, exit->pos.y);
        frame();
    }
    const std::string log = out.text();
    EXPECT_EQ(occurrences(log, "Could not load level file: maps/nowhere.xml"), 1) << log;
    EXPECT_EQ(gameInstance.overlay, nullptr) << "the fade has run out over the level";
    EXPECT_EQ(gameInstance.currentLevelName, "fixture");
    EXPECT_TRUE(gameInstance.levelActive);
    EXPECT_EQ(occurrences(levelTimes().substr(header.size()), "\n"), 1) << levelTimes();

    // Once another level has loaded, the exit is tried again: the author may have added it.
    writeFile("maps/nowhere.xml", groundLevel({fixture("recorder", "arrived", 300, 0)}));
    run("map fixture");
    exit = find<LevelChange>("broken");
    ASSERT_NE(exit, nullptr);
    touchByPlayer(exit);
    frame();
    EXPECT_EQ(gameInstance.currentLevelName, "nowhere.xml");
    EXPECT_NE(findByIdName("arrived"), nullptr);
}

// The same for an exit to a cut-scene file that is not there: the scene was asked for at every
// step the player stood on the exit.
TEST_F(BrokenExitTest, AnExitToAMissingCutSceneIsTriedOnce)
{
    CutSceneFrame* viewer = new CutSceneFrame();
    gameInstance.getGUIManager()->root.addChild(viewer);
    viewer->visible = false;
    LevelChange* story = find<LevelChange>("story");
    ASSERT_NE(story, nullptr);
    StdoutCapture out;
    for (int i = 0; i < 40; ++i) {
        placePlayer(story->pos.x, story->pos.y);
        frame();
    }
    const std::string log = out.text();
    EXPECT_EQ(occurrences(log, "Could not load cutscene file: data/cutscenes/lost.xml"), 1) << log;
    EXPECT_TRUE(gameInstance.levelActive);
    EXPECT_FALSE(viewer->visible);
}

// An exit with no "leveltarget" asked for the level "" at every step the player stood on it
// (the failed name "" is no name to remember): the log filled with "maps/.xml" and a line of
// "leveltimes.txt" was written per touch. The same for a cut-scene exit without "cutscene".
TEST_F(BrokenExitTest, AnExitThatLeadsNowhereIsReportedOnceAndDoesNothing)
{
    CutSceneFrame* viewer = new CutSceneFrame();
    gameInstance.getGUIManager()->root.addChild(viewer);
    viewer->visible = false;
    setGameVar("recordleveltimes", "1");
    const std::string header = levelTimes();
    std::string loadLog;
    {
        StdoutCapture out;
        run("map fixture");
        loadLog = out.text();
    }
    EXPECT_EQ(occurrences(loadLog, "maps/fixture.xml: object 'blank' of type \"levelchange\" has no \"leveltarget\""), 1)
        << loadLog;
    EXPECT_EQ(occurrences(loadLog, "maps/fixture.xml: object 'untold' of type \"levelchange\" has \"iscutscene\" "
                                   "but no \"cutscene\""),
              1)
        << loadLog;
    for (const char* name : {"blank", "untold"}) {
        SCOPED_TRACE(name);
        LevelChange* exit = find<LevelChange>(name);
        ASSERT_NE(exit, nullptr);
        StdoutCapture out;
        for (int i = 0; i < 40; ++i) {
            placePlayer(exit->pos.x, exit->pos.y);
            frame();
        }
        const std::string log = out.text();
        EXPECT_EQ(log.find("Could not load"), std::string::npos) << log;
        EXPECT_FALSE(gameInstance.pendingLevelChange);
        EXPECT_EQ(gameInstance.overlay, nullptr) << "no fade over the level";
        EXPECT_TRUE(gameInstance.levelActive);
        EXPECT_EQ(gameInstance.currentLevelName, "fixture");
        EXPECT_FALSE(viewer->visible);
    }
    EXPECT_EQ(levelTimes(), header) << "an exit that leads nowhere ends no level";
}

// A level of the author's own, loaded with "map" after the fixture's.
class AuthoredLevelTest : public LevelObjectsTest {
protected:
    std::vector<FixtureObject> objects() const override { return {}; }

    std::string load(const std::vector<FixtureObject>& objects)
    {
        writeFile("maps/authored.xml", groundLevel(objects));
        StdoutCapture out;
        run("map authored");
        return out.text();
    }
};

TEST_F(AuthoredLevelTest, MistakesInTypesAndTargetsNameTheFileAndTheObject)
{
    struct Case {
        FixtureObject object;
        std::string expected;
    } cases[] = {
        {fixture("grnut", "typo", 100, 0),
         "maps/authored.xml, line 27: object 'typo' of type \"grnut\" is of a type this game does not know"},
        {fixture("Health", "capital", 100, 0),
         "maps/authored.xml, line 27: object 'capital' of type \"Health\" is of a type this game does not know"},
        {fixture("trigger", "wired", 100, 0, "door1,,nosuchdoor"),
         "maps/authored.xml: object 'wired' of type \"trigger\" targets \"nosuchdoor\", but no object of the "
         "level has that idname"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object.idname);
        const std::string log = load({c.object, fixture("recorder", "door1", 300, 0)});
        EXPECT_NE(log.find(c.expected), std::string::npos) << log;
        EXPECT_EQ(gameInstance.currentLevelName, "authored");
        EXPECT_NE(findByIdName(c.object.idname), nullptr) << "the object stays in the level";
        EXPECT_EQ(occurrences(log, "but no object of the level has that idname"), c.object.targets.empty() ? 0 : 1)
            << log;
    }

    // The names that are there still link.
    load({fixture("trigger", "wired", 100, 0, "door1,nosuchdoor"), fixture("recorder", "door1", 300, 0)});
    Trigger* wired = find<Trigger>("wired");
    ASSERT_NE(wired, nullptr);
    ASSERT_EQ(wired->targetBodies.size(), 1u);
    EXPECT_EQ(wired->targetBodies[0]->idname, "door1");
}

TEST_F(AuthoredLevelTest, AWellWiredLevelLoadsWithoutAWord)
{
    const std::string log = load({fixture("trigger", "wired", 100, 0, "door1"), fixture("recorder", "door1", 300, 0),
                                  fixture("health", "aid", 200, 0)});
    ASSERT_NE(find<Body>("aid"), nullptr) << "the level is loaded: " << log;
    EXPECT_EQ(log.find("does not know"), std::string::npos) << log;
    EXPECT_EQ(log.find("no object of the level"), std::string::npos) << log;
}

// Kinds that never pass an event on: targets wired from them look right in the file and do
// nothing in play.
TEST_F(AuthoredLevelTest, TargetsOfAKindThatNeverFiresThemAreTold)
{
    const FixtureObject quiet[] = {
        fixture("checkpoint", "save", 100, 0, "door1"),
        fixture("messengerbody", "speaker", 100, 40, "door1", {{"message", "hi"}}),
        fixture("spawner", "hatch", 100, 80, "door1", {{"spawnedtype", "meleegrunt"}}),
        fixture("levelchange", "exit", 100, 120, "door1", {{"leveltarget", "authored"}}),
        fixture("spawnpoint", "arrival", 100, 160, "door1"),
        fixture("namedpoint", "mark", 100, 200, "door1"),
        fixture("racestart", "line", 100, 240, "door1"),
        fixture("raceendblock", "goal", 100, 280, "door1"),
    };
    for (const FixtureObject& o : quiet) {
        SCOPED_TRACE(o.type);
        const std::string log = load({o, fixture("recorder", "door1", 300, 0)});
        ASSERT_EQ(gameInstance.currentLevelName, "authored") << log;
        EXPECT_EQ(occurrences(log, "maps/authored.xml: object '" + o.idname + "' of type \"" + o.type +
                                       "\" has \"targets\" \"door1\", but a \"" + o.type +
                                       "\" never fires its targets"),
                  1)
            << log;
    }
    // Kinds that do fire them are not told so, and nor is a quiet kind without targets.
    const std::string log = load({fixture("trigger", "wired", 100, 0, "door1"), fixture("checkpoint", "save", 100, 40),
                                  fixture("switch", "button", 100, 80, "door1"), fixture("recorder", "door1", 300, 0)});
    EXPECT_EQ(log.find("never fires its targets"), std::string::npos) << log;
}

// Float sums of whole coordinates lost a pickup's area far from the origin: the object was
// refused as having "no usable polygon", or placed away from its own corners.
TEST_F(AuthoredLevelTest, ObjectsFarFromTheOriginKeepTheirShapeAndCentre)
{
    // Six digits: the fixture writes corners at the stream's precision.
    for (float at : {2e4f, 1e5f, 4e5f, 9e5f}) {
        SCOPED_TRACE(at);
        const std::string log = load({fixture("health", "far", at, at)});
        EXPECT_EQ(log.find("no usable polygon"), std::string::npos) << log;
        Health* far = find<Health>("far");
        ASSERT_NE(far, nullptr);
        EXPECT_NEAR(far->pos.x, at + 8.0f, at * 1e-6f + 0.5f);
        EXPECT_NEAR(far->pos.y, at + 8.0f, at * 1e-6f + 0.5f);
    }
}

// A misspelt kind to spawn made a plain white square at every trigger (the spawner) or a
// "Defaulting to Body for: " line at every think (the spawner grunt), naming neither the level
// nor the spawner.
class MisspeltSpawnTest : public LevelObjectsTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        return {fixture("spawner", "hatch", 200, 40, "", {{"spawnedtype", "meleegrnut"}, {"untriggertimer", "100"}}),
                fixture("spawnergrunt", "mother", 120, 0, "", {{"spawntype", "kamikazegrnut"}, {"maxalive", "3"}})};
    }
};

TEST_F(MisspeltSpawnTest, AnUnknownKindToSpawnIsReportedOnceAndNothingIsSpawned)
{
    Spawner* hatch = find<Spawner>("hatch");
    ASSERT_NE(find<SpawnerGrunt>("mother"), nullptr);
    ASSERT_NE(hatch, nullptr);
    const size_t before = gameInstance.bodies.size();
    StdoutCapture out;
    for (int i = 0; i < 120; ++i) {
        if (i % 10 == 0)
            hatch->trigger(player);
        frame();
    }
    const std::string log = out.text();
    EXPECT_EQ(occurrences(log, "maps/fixture.xml: object 'hatch' of type \"spawner\" spawns \"meleegrnut\", a type "
                               "this game does not know; it spawns nothing"),
              1)
        << log;
    EXPECT_EQ(occurrences(log, "maps/fixture.xml: object 'mother' of type \"spawnergrunt\" spawns \"kamikazegrnut\""), 1)
        << log;
    EXPECT_EQ(log.find("Defaulting to Body for: "), std::string::npos) << log;
    EXPECT_EQ(gameInstance.bodies.size(), before);
}

// The Game keeps its one player for the whole run: a "player" placed by a level or spawned by an
// object was never deleted, so it leaked and went on into every later level.
TEST_F(AuthoredLevelTest, APlayerPlacedOrSpawnedByTheLevelIsRefusedWithItsReason)
{
    const std::string log =
        load({fixture("player", "twin", 100, 0),
              fixture("spawner", "hatch", 200, 40, "", {{"spawnedtype", "player"}, {"untriggertimer", "100"}})});
    EXPECT_EQ(occurrences(log, "object 'twin' of type \"player\" is a player, whom levels do not place"), 1) << log;
    EXPECT_NE(log.find("maps/authored.xml"), std::string::npos) << log;
    Spawner* hatch = find<Spawner>("hatch");
    ASSERT_NE(hatch, nullptr);
    StdoutCapture out;
    for (int i = 0; i < 60; ++i) {
        if (i % 10 == 0)
            hatch->trigger(player);
        frame();
    }
    EXPECT_EQ(occurrences(out.text(), "maps/authored.xml: object 'hatch' of type \"spawner\" spawns \"player\", but the "
                                      "game has one player of its own; it spawns nothing"),
              1)
        << out.text();
    auto players = [] {
        int count = 0;
        for (const Body* body : gameInstance.bodies)
            count += body->type == "player";
        return count;
    };
    EXPECT_EQ(players(), 1);
    run("map fixture");
    EXPECT_EQ(players(), 1) << "a player of the last level came along";
}

// A block boss calls its reinforcements by idname every twenty seconds; a misspelt name made
// every call pass without a word.
TEST_F(AuthoredLevelTest, ABlockBossCallingOnNoObjectNamesTheFileTheBossAndTheName)
{
    const std::string log =
        load({fixture("blockboss", "boss", 100, 0, "", {{"adds1", "gaurds"}, {"adds2", "guards"}, {"level", "1"}}),
              fixture("recorder", "guards", 300, 0)});
    EXPECT_EQ(occurrences(log, "maps/authored.xml: object 'boss' of type \"blockboss\" calls \"gaurds\" (\"adds1\") for "
                               "reinforcements, but no object of the level is named so"),
              1)
        << log;
    EXPECT_EQ(occurrences(log, "\"guards\""), 0) << "the name that is there links: " << log;
    BlockBoss* boss = find<BlockBoss>("boss");
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->firstAdds, nullptr);
    ASSERT_NE(boss->secondAdds, nullptr);
    EXPECT_EQ(boss->secondAdds->idname, "guards");
}

// A level number the kind has no settings for left it as made (a block boss of 50 health, an egg
// layer of 50) without a word.
TEST_F(AuthoredLevelTest, AnEnemyOfALevelItsKindDoesNotHaveIsReported)
{
    struct Case {
        std::string type, level, expected;
    } cases[] = {
        {"blockboss", "3", "has \"level\" 3, but its kind has level 1 only"},
        {"kamikazegrunt", "-1", "has \"level\" -1, but its kind has levels 1 to 2"},
        {"chaingungrunt", "six", "has \"level\" 0 (or no number), but its kind has levels 1 to 5"},
        {"bacteria", "5", "has \"level\" 5, but its kind has levels 1 to 4"},
        {"chaingungrunt", "5", ""},
        {"egg", "2", ""},
        {"turret", "7", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + " " + c.level);
        const std::string log = load({fixture(c.type, "foe", 100, 0, "", {{"level", c.level}})});
        if (c.expected.empty()) {
            EXPECT_EQ(occurrences(log, "\"level\""), 0) << log;
            continue;
        }
        EXPECT_EQ(occurrences(log, "maps/authored.xml: object 'foe' of type \"" + c.type + "\" " + c.expected +
                                       "; it keeps the health, weapons and pictures it was made with"),
                  1)
            << log;
    }
}

// A trigger, switch, message or group wired to something a trigger does nothing to (another
// trigger, a switch, a spawn point, a wall) looked right in the file and did nothing in play.
TEST_F(AuthoredLevelTest, TargetsThatIgnoreTriggersAreReportedOncePerName)
{
    writeFile("data/waves/deaf.xml", "<wave>\n<event time=\"0\" target=\"pad\" />\n"
                                     "<event time=\"100\" target=\"door1\" />\n</wave>\n");
    const std::string log =
        load({fixture("trigger", "wired", 100, 0, "pad,door1,wall"), fixture("switch", "button", 140, 0, "pad"),
              fixture("messagebody", "sign", 180, 0, "waves"), fixture("targetgroup", "group", 220, 0, "pad,spawn"),
              // A checkpoint fires nothing: its targets are not wiring of a trigger.
              fixture("checkpoint", "save", 260, 0, "pad"), fixture("trigger", "pad", 300, 0),
              fixture("trigger", "pad", 340, 0), fixture("recorder", "door1", 380, 0),
              fixture("wavecontroller", "waves", 420, 0, "", {{"wavefile", "data/waves/deaf.xml"}}),
              fixture("spawnpoint", "spawn", 460, 0), fixture("default", "wall", 500, 0)});
    const std::string deaf = ", which does nothing when triggered";
    for (const std::string expected :
         {"object 'wired' of type \"trigger\" targets 'pad' of type \"trigger\"",
          "object 'wired' of type \"trigger\" targets 'wall' of type \"default\"",
          "object 'button' of type \"switch\" targets 'pad' of type \"trigger\"",
          "object 'group' of type \"targetgroup\" targets 'pad' of type \"trigger\"",
          "object 'group' of type \"targetgroup\" targets 'spawn' of type \"spawnpoint\"",
          "data/waves/deaf.xml, line 2: an event of object 'waves' targets \"pad\", of type \"trigger\""}) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(occurrences(log, expected + deaf), 1) << log;
    }
    EXPECT_EQ(occurrences(log, deaf), 6) << log;
    EXPECT_EQ(occurrences(log, "maps/authored.xml: object 'wired'"), 2) << log;
}

// A boss block no state accepts, and offspring of a level their kind does not have, played
// on without a word.
TEST_F(AuthoredLevelTest, ABlockTypeOrSpawnLevelNothingMatchesIsReportedOnce)
{
    writeFile("maps/authored.xml",
              groundLevel({fixture("bossblock", "odd", 100, 0, "", {{"blocktype", "3"}}),
                           fixture("egglayer", "layer", 200, 0, "", {{"spawnlevel", "3"}, {"spawndelay", "100"}}),
                           fixture("spawnergrunt", "mother", 300, 0, "",
                                   {{"spawntype", "kamikazegrunt"}, {"spawnlevel", "9"}, {"maxalive", "3"}}),
                           fixture("spawnergrunt", "fine", 400, 0, "",
                                   {{"spawntype", "chaingungrunt"}, {"spawnlevel", "5"}, {"maxalive", "2"}}),
                           fixture("spawner", "gate", 500, 0, "",
                                   {{"spawnedtype", "bacteria"}, {"spawnlevel", "0"}, {"maxalive", "2"}})}));
    StdoutCapture out;
    run("map authored");
    Spawner* gate = find<Spawner>("gate");
    ASSERT_NE(gate, nullptr);
    gate->trigger(nullptr);
    gate->trigger(nullptr);
    for (int i = 0; i < 80; ++i)
        frame();
    const std::string log = out.text();
    EXPECT_EQ(occurrences(log, "maps/authored.xml: object 'odd' of type \"bossblock\" has \"blocktype\" 3, but the "
                               "block boss's states take 0, 1 or 2; it never hurts the boss"),
              1)
        << log;
    EXPECT_EQ(occurrences(log, "maps/authored.xml: object 'layer' of type \"egglayer\" spawns \"egg\" at "
                               "\"spawnlevel\" 3, but that kind has levels 1 to 2; they keep the health, weapons "
                               "and pictures they were made with"),
              1)
        << log;
    EXPECT_EQ(occurrences(log, "object 'mother' of type \"spawnergrunt\" spawns \"kamikazegrunt\" at \"spawnlevel\" "
                               "9, but that kind has levels 1 to 2"),
              1)
        << log;
    EXPECT_EQ(occurrences(log, "object 'gate' of type \"spawner\" spawns \"bacteria\" at \"spawnlevel\" 0, but "
                               "that kind has levels 1 to 4"),
              1)
        << log;
    EXPECT_EQ(occurrences(log, "'fine'"), 0) << log;
    SpawnerGrunt* mother = find<SpawnerGrunt>("mother");
    ASSERT_NE(mother, nullptr);
    EXPECT_EQ(mother->numalive, 3) << "it spawns all the same";
}

// Wave events that cannot fire as written were dropped without a word.
class WaveFileMistakesTest : public LevelObjectsTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        return {fixture("wavecontroller", "waves", 300, 100, "", {{"wavefile", "data/waves/authored.xml"}}),
                fixture("wavecontroller", "broken", 340, 100, "", {{"wavefile", "data/waves/broken.xml"}}),
                fixture("wavecontroller", "unnamed", 380, 100),
                fixture("wavecontroller", "lost", 420, 100, "", {{"wavefile", "data/waves/lost.xml"}}),
                fixture("recorder", "hatch", 400, 0)};
    }

    void prepareFiles() override
    {
        writeFile("data/waves/authored.xml", "<?xml version=\"1.0\" ?>\n<wave>\n"
                                             "    <event time=\"100\" target=\"hatch\" />\n"
                                             "    <event time=\"200\" target=\"hatchh\" />\n"
                                             "    <event time=\"soon\" target=\"hatch\" />\n"
                                             "    <event time=\"300\" />\n"
                                             "</wave>\n");
        writeFile("data/waves/broken.xml", "<?xml version=\"1.0\" ?>\n<wave>\n"
                                           "    <event time=\"100\" target=\"hatch\" />\n"
                                           "    <event time=\"200\" target=\"hatch\" time=\"300\" />\n"
                                           "</wave>\n");
    }
};

TEST_F(WaveFileMistakesTest, EventsThatCannotFireAreReportedAtTheirLine)
{
    StdoutCapture out;
    run("map fixture");
    const std::string log = out.text();
    for (const char* expected : {
             "data/waves/authored.xml, line 4: an event of object 'waves' targets \"hatchh\", but no object of the "
             "level has that idname",
             "data/waves/authored.xml, line 5: an event of object 'waves' has \"time\" = \"soon\", which is no "
             "number; it fires at once",
             "data/waves/authored.xml, line 6: an event of object 'waves' names no \"target\"; it triggers nothing",
             "Failed to parse: data/waves/broken.xml Error: ",
             "(line 4, column ",
             // The controller's own line names only the file: the author learns which object
             // and which level asked for it, and that nothing was named at all.
             "maps/fixture.xml: object 'unnamed' of type \"wavecontroller\" names no \"wavefile\"; it fires nothing",
             "maps/fixture.xml: object 'lost' of type \"wavecontroller\" could not load its \"wavefile\" "
             "data/waves/lost.xml; it fires nothing",
         }) {
        EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
    }
    EXPECT_EQ(log.find("line 3: an event"), std::string::npos) << log;
    EXPECT_EQ(log.find("Could not load wave file: \n"), std::string::npos) << "no file was named:\n" << log;

    // The good events still fire.
    find<GameBody>("waves")->trigger(player);
    playUntil(500, [] { return TriggerRecorder::hits().size() >= 2; });
    EXPECT_EQ(TriggerRecorder::hits().size(), 2u);
}

// A text body asking for a font that is not loaded was drawn in whichever font the HUD had used
// last, without a word.
class TextFontMistakeTest : public LevelObjectsTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        FixtureObject wrongSize = fixture("textbody", "sign", 40, 40, "", {{"text", "EXIT"}, {"size", "16"}});
        FixtureObject wrongName = fixture("textbody", "label", 80, 40, "", {{"text", "DOOR"}, {"font", "arial"}});
        FixtureObject right = fixture("textbody", "note", 120, 40, "", {{"text", "OK"}, {"size", "18"}});
        return {resized(wrongSize, 64, 16), resized(wrongName, 64, 16), resized(right, 64, 16)};
    }
};

TEST_F(TextFontMistakeTest, AFontThatIsNotLoadedIsReportedOnceAndTheDefaultIsUsed)
{
    StdoutCapture out;
    for (int i = 0; i < 20; ++i)
        frame();
    const std::string log = out.text();
    EXPECT_EQ(occurrences(log, "maps/fixture.xml: object 'sign' of type \"textbody\" asks for font \"vera\" at size "
                               "16, which is not loaded (the fonts are \"vera\" 12, \"vera\" 14, \"vera\" 18, \"vera\" "
                               "24); it is drawn in \"vera\" 12"),
              1)
        << log;
    EXPECT_EQ(occurrences(log, "object 'label' of type \"textbody\" asks for font \"arial\" at size 12"), 1) << log;
    EXPECT_EQ(log.find("object 'note'"), std::string::npos) << log;
}

} // namespace
