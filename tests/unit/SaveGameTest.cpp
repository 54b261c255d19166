#include <gtest/gtest.h>

#include <tinyxml.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/LevelFile.h"
#include "core/app/ScratchFiles.h"
#include "core/console/ConLine.h"
#include "core/world/BodyFactory.h"
#include "objects/NamedPoint.h"
#include "presentation/fx/SimpleFadeOverlay.h"
#include "support/RenderTestSupport.h"
#include "unit/GameRulesTestGame.h"

namespace {

// The mean difference of red, green and blue between two pictures over the first 1/`part` of
// their pixels (the picture's first rows); pictures that cannot be read or differ in size
// count as far apart.
double pictureDifference(const std::string& a, const std::string& b, size_t part = 1)
{
    int w = 0, h = 0;
    std::vector<Rgba> first, second;
    if (!readTestImage(a, w, h, first) || !readTestImage(b, w, h, second) || first.size() != second.size() ||
        first.size() < part)
        return 1e9;
    const size_t count = first.size() / part;
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
        sum += std::abs(first[i].r - second[i].r) + std::abs(first[i].g - second[i].g) +
               std::abs(first[i].b - second[i].b);
    return sum / count;
}

std::string object(const std::string& type, const std::string& idname, bool entity, float x, float y, float w,
                   float h, const std::string& attributes = "")
{
    auto corner = [](float cx, float cy) {
        return "<v origin=\"" + std::to_string(cx) + "," + std::to_string(cy) +
               ",0\" colour=\"255,255,255,255\" texcoords=\"0,0\"/>";
    };
    return "<P type=\"" + type + "\" idname=\"" + idname +
           "\"><params targets=\"\" solid=\"true\" entity=\"" + (entity ? "true" : "false") +
           "\" outlined=\"false\" outlinecolour=\"0,0,0,255\" outlinewidth=\"1\" texhscale=\"1\" texhshift=\"0\" "
           "texvscale=\"1\" texvshift=\"0\" texrotate=\"0\" texture=\"\" textured=\"false\" visible=\"true\" "
           "z-shift=\"0\" mass=\"0\"/><verts>" +
           corner(x, y) + corner(x + w, y) + corner(x + w, y + h) + corner(x, y + h) + "</verts><attributes>" +
           attributes + "</attributes></P>";
}

// A floor, a start point and three crates that are entities, so they live in the save.
std::string vaultLevel()
{
    return "<Level><Objects>" + object("default", "floor", false, -200, -40, 800, 40) +
           object("spawnpoint", "start", false, 0, 0, 16, 16, "<a name=\"startpoint\" value=\"true\"/>") +
           object("namedpoint", "crate1", true, 100, 0, 16, 16) + object("namedpoint", "crate2", true, 200, 0, 16, 16) +
           object("namedpoint", "crate3", true, 300, 0, 16, 16) + "</Objects></Level>";
}

class SaveGameTest : public RunningGameTest {
protected:
    void prepare() override { writeFile("maps/vault.xml", vaultLevel()); }

    void SetUp() override
    {
        RunningGameTest::SetUp();
        if (HasFatalFailure())
            return;
        run("map vault");
        ASSERT_TRUE(gameInstance.levelLoaded);
        ASSERT_NE(findByIdName("crate1"), nullptr);
    }

    // A saved level's entities, in list order.
    std::vector<std::string> entityNames() const
    {
        std::vector<std::string> names;
        for (Body* body : gameInstance.bodies) {
            if (body->entity && body != gameInstance.player)
                names.push_back(body->idname);
        }
        return names;
    }

    Body* spawnCrate(const std::string& idname, float x)
    {
        Body* crate = gameInstance.bodyFactory->create("namedpoint");
        crate->idname = idname;
        crate->entity = true;
        crate->makeRectangleWhite(16, 16);
        crate->setPosition(Vector(x, 8, 0));
        Body::updateWorldVertices(crate);
        crate->calculateBounds();
        gameInstance.spawnBody(crate);
        return crate;
    }
};

TEST_F(SaveGameTest, ASaveBringsBackTheObjectsThePlayerAndTheClocks)
{
    // Seventeen seconds of frames: the glow pass is most of a frame's drawing and nothing here
    // looks at it (the save's picture is still drawn).
    ScopedGameVar bloom("drawbloom", "0");
    play(10000);
    rules->startRace();
    play(2500);
    const float savedGameTime = gameTime();
    const float savedRaceTime = rules->raceSeconds();

    GameBody* crate1 = dynamic_cast<GameBody*>(findByIdName("crate1"));
    ASSERT_NE(crate1, nullptr);
    crate1->setPosition(Vector(150, 30, 0));
    crate1->health = 37;
    crate1->armour = 5;
    Body* crate2 = findByIdName("crate2");
    gameInstance.removeBodyNow(crate2);
    delete crate2;
    const int spawnedId = spawnCrate("late", 400)->autoid;
    EXPECT_EQ(spawnedId, 5);

    player->setPosition(Vector(250, 20, 0));
    player->vel.setXYZ(0, 0, 0);
    player->health = 42;
    player->armour = 17;
    player->properties.cash = 60;
    player->inventory.ammo[2] = 33;
    const Vector playerAt = player->pos;

    saveAs("vault1");
    ASSERT_TRUE(fileExists("saves/vault1.xml"));
    ASSERT_TRUE(gameInstance.saveGameExists("vault1"));
    int w = 0, h = 0;
    std::vector<Rgba> pixels;
    ASSERT_TRUE(readTestImage("saves/vault1.png", w, h, pixels));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    // The file: the level, the id counter and the clocks on the root; the player only under "Player".
    TiXmlDocument saved;
    ASSERT_TRUE(saved.LoadFile("saves/vault1.xml"));
    EXPECT_EQ(saved.FirstChild()->ToDeclaration(), nullptr);
    TiXmlElement* root = saved.RootElement();
    ASSERT_STREQ(root->Value(), "save");
    std::vector<std::string> attributes;
    for (TiXmlAttribute* a = root->FirstAttribute(); a; a = a->Next())
        attributes.push_back(a->Name());
    EXPECT_EQ(attributes, (std::vector<std::string>{"version", "currentlevel", "nextbodyid", "timer", "raceactive",
                                                    "racetimer"}));
    EXPECT_STREQ(root->Attribute("currentlevel"), "vault");
    EXPECT_STREQ(root->Attribute("nextbodyid"), "6");
    ASSERT_NE(root->FirstChildElement("Objects"), nullptr);
    EXPECT_EQ(root->FirstChildElement()->ValueStr(), "Objects");
    ASSERT_NE(root->FirstChildElement("Player"), nullptr);
    for (TiXmlElement* p = root->FirstChildElement("Objects")->FirstChildElement("P"); p; p = p->NextSiblingElement("P"))
        EXPECT_STRNE(p->Attribute("type"), "player");

    // Elsewhere, later, changed.
    ASSERT_TRUE(gameInstance.loadLevel("test", ""));
    play(3000);
    player->health = 1;
    player->properties.cash = 0;
    player->inventory.ammo[2] = 0;

    run("loadgame vault1");
    EXPECT_EQ(gameInstance.currentLevelName, "vault");
    EXPECT_EQ(gameInstance.saveName, "vault1");
    EXPECT_TRUE(gameInstance.levelLoaded);
    EXPECT_TRUE(gameInstance.levelActive);
    EXPECT_EQ(gameInstance.inputManager.currentTarget, "game");
    EXPECT_EQ(entityNames(), (std::vector<std::string>{"crate1", "crate3", "late"}))
        << "the destroyed crate stays destroyed, the spawned one comes back";
    ASSERT_NE(findByIdName("floor"), nullptr) << "the level's static objects come from its file";
    GameBody* restored = dynamic_cast<GameBody*>(findByIdName("crate1"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->autoid, 2);
    EXPECT_FLOAT_EQ(restored->pos.x, 150.0f);
    EXPECT_FLOAT_EQ(restored->pos.y, 30.0f);
    EXPECT_EQ(restored->health, 37);
    EXPECT_EQ(restored->armour, 5);
    EXPECT_EQ(findByIdName("late")->autoid, spawnedId);

    EXPECT_EQ(gameInstance.bodies.back(), player);
    EXPECT_EQ(player->autoid, 1);
    EXPECT_FLOAT_EQ(player->pos.x, playerAt.x) << "the save's place, not the start point";
    EXPECT_FLOAT_EQ(player->pos.y, playerAt.y);
    EXPECT_TRUE(player->quadTreeNode && player->quadTreeNode->contains(player));
    EXPECT_EQ(player->health, 42);
    EXPECT_EQ(player->armour, 17);
    EXPECT_EQ(player->properties.cash, 60);
    EXPECT_EQ(player->inventory.ammo[2], 33);

    // The clocks go on from the saved times instead of starting again.
    EXPECT_NEAR(gameTime(), savedGameTime, 30.0f);
    EXPECT_TRUE(rules->raceActive);
    EXPECT_NEAR(rules->raceSeconds(), savedRaceTime, 0.03f);
    play(1000);
    EXPECT_NEAR(gameTime(), savedGameTime + 1000.0f, 60.0f);

    // Ids go on above every saved one.
    EXPECT_EQ(spawnCrate("after", 500)->autoid, 6);
}

// The chase camera trails the player within a level, but a level or a save just loaded opens on
// him: it swept in from where he had been, across the whole picture behind the fade.
TEST_F(SaveGameTest, ALevelOrASaveJustLoadedOpensWithTheCameraOnThePlayer)
{
    player->setPosition(Vector(250, 20, 0));
    player->camera.setXY(250, 20);
    saveAs("camera");

    player->camera.setXY(-4000, 3000);
    ASSERT_TRUE(gameInstance.loadLevel("test", ""));
    EXPECT_FLOAT_EQ(player->camera.x, player->pos.x);
    EXPECT_FLOAT_EQ(player->camera.y, player->pos.y);

    player->camera.setXY(-4000, 3000);
    run("loadgame camera");
    ASSERT_EQ(gameInstance.currentLevelName, "vault");
    EXPECT_FLOAT_EQ(player->camera.x, 250.0f);
    EXPECT_FLOAT_EQ(player->camera.y, 20.0f);

    // Within the level it trails him as before: a jump of 500 leaves it 128 behind.
    player->setPosition(Vector(750, 20, 0));
    gameInstance.updateCamera(0.0f);
    EXPECT_FLOAT_EQ(player->camera.x, 750.0f - 128.0f);
}

TEST_F(SaveGameTest, WithoutANameTheSaveIsTemp)
{
    player->health = 55;
    run("savegame");
    EXPECT_EQ(gameInstance.saveName, "temp");
    frame();
    EXPECT_TRUE(fileExists("saves/temp.xml"));
    EXPECT_TRUE(fileExists("saves/temp.png"));
    player->health = 3;
    run("loadgame");
    EXPECT_EQ(player->health, 55);
}

TEST_F(SaveGameTest, ARequestedSaveIsWrittenAfterTheSwapOfTheNextFrameEvenWhilePaused)
{
    gameInstance.requestSave();
    EXPECT_FALSE(fileExists("saves/temp.xml")) << "not before the frame";
    const int frames = gameInstance.frameCount;
    frame();
    EXPECT_TRUE(fileExists("saves/temp.xml"));
    EXPECT_EQ(gameInstance.frameCount, frames + 1);

    run("pause");
    run("savegame paused");
    frame();
    EXPECT_TRUE(fileExists("saves/paused.xml"));
    EXPECT_TRUE(gameInstance.paused);
}

TEST_F(SaveGameTest, ADeferredLoadWaitsForTheLevelBehindTheMenu)
{
    player->health = 70;
    saveAs("quick");
    player->health = 10;

    pressEscape();
    gameInstance.requestLoadGame("quick");
    EXPECT_TRUE(gameInstance.pendingLoad);
    EXPECT_NE(dynamic_cast<SimpleFadeOverlay*>(gameInstance.overlay), nullptr);
    play(500);
    EXPECT_EQ(player->health, 10) << "loaded while the level was inactive";

    gameInstance.inputManager.hideGUI();
    frame();
    EXPECT_FALSE(gameInstance.pendingLoad);
    EXPECT_EQ(player->health, 70);
}

TEST_F(SaveGameTest, SavesFromOneVisitToTheMenuAllGetAPicture)
{
    play(200);
    pressEscape();
    saveAs("first");
    saveAs("second");
    int w = 0, h = 0;
    std::vector<Rgba> pixels;
    EXPECT_TRUE(readTestImage("saves/first.png", w, h, pixels));
    EXPECT_TRUE(readTestImage("saves/second.png", w, h, pixels)) << "the second save has no thumbnail";
    EXPECT_EQ(w, 320);
}

TEST_F(SaveGameTest, AMissingSavesFolderIsMade)
{
    std::filesystem::remove_all("saves");
    saveAs("fresh");
    EXPECT_TRUE(fileExists("saves/fresh.xml"));
}

TEST_F(SaveGameTest, ExistsOnlyForAReadableSaveFile)
{
    saveAs("there");
    std::filesystem::create_directories("saves/folder.xml");
    EXPECT_TRUE(gameInstance.saveGameExists("there"));
    EXPECT_FALSE(gameInstance.saveGameExists("nothere"));
    EXPECT_FALSE(gameInstance.saveGameExists(""));
    EXPECT_FALSE(gameInstance.saveGameExists("folder"));
}

TEST_F(SaveGameTest, ASaveWithoutItsIdCounterStillHandsOutFreshIds)
{
    spawnCrate("late", 400);
    saveAs("noid");
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile("saves/noid.xml"));
    document.RootElement()->RemoveAttribute("nextbodyid");
    ASSERT_TRUE(document.SaveFile("saves/noid.xml"));

    StdoutCapture out;
    ASSERT_TRUE(gameInstance.loadGame("noid"));
    EXPECT_NE(out.text().find("saves/noid.xml"), std::string::npos) << out.text();
    EXPECT_EQ(gameInstance.nextBodyId, 6) << "above the saved ids 2 to 5 and the player's 1";
}

// A save that cannot be used is refused before anything of the running game is thrown away.
struct BadSave {
    const char* name;
    const char* file;    // under saves/, without ".xml"
    const char* content; // null: no file; "DIR": a directory of that name
    const char* message;
    // What the load panel shows: the start of Game::loadFailure.
    const char* reason;
};

void PrintTo(const BadSave& c, std::ostream* os)
{
    *os << c.name;
}

class SaveGameLoadFailureTest : public SaveGameTest, public ::testing::WithParamInterface<BadSave> {};

TEST_P(SaveGameLoadFailureTest, KeepsTheRunningLevelAndNamesTheFile)
{
    const BadSave& c = GetParam();
    if (c.content && std::string(c.content) == "DIR")
        std::filesystem::create_directories(std::string("saves/") + c.file + ".xml");
    else if (c.content)
        writeFile(std::string("saves/") + c.file + ".xml", c.content);
    player->setPosition(Vector(123, 8, 0));
    const std::vector<Body*> before(gameInstance.bodies.begin(), gameInstance.bodies.end());

    StdoutCapture out;
    EXPECT_FALSE(gameInstance.loadGame(c.file));
    const std::string text = out.text();
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    // Said where "loadgame" was typed, too.
    EXPECT_TRUE(consoleHas("Can't load save file: saves/" + std::string(c.file) + ".xml")) << text;
    EXPECT_EQ(gameInstance.loadFailure.rfind(c.reason, 0), 0u) << gameInstance.loadFailure;

    EXPECT_EQ(std::vector<Body*>(gameInstance.bodies.begin(), gameInstance.bodies.end()), before);
    EXPECT_EQ(gameInstance.currentLevelName, "vault");
    EXPECT_TRUE(gameInstance.levelLoaded);
    EXPECT_TRUE(gameInstance.levelActive);
    EXPECT_FLOAT_EQ(player->pos.x, 123.0f);
    play(100);
    EXPECT_GT(gameTime(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveGameLoadFailureTest,
    ::testing::Values(
        BadSave{"Missing", "nothere", nullptr, "Can't load save file: saves/nothere.xml", "there is no such file"},
        BadSave{"ADirectory", "folder", "DIR", "Can't load save file: saves/folder.xml", "it is no file the game can read"},
        BadSave{"NotWellFormed", "broken", "<save version=\"1\">\n<Objects>\n", "Can't load save file: saves/broken.xml, line",
                "line 3: "},
        BadSave{"NoPlayer", "noplayer", "<save version=\"1\" currentlevel=\"vault\" nextbodyid=\"3\"><Objects/></save>",
                "saves/noplayer.xml, line 1: the root element \"save\" has no \"Player\" element",
                "saves/noplayer.xml, line 1: the root element \"save\" has no \"Player\" element"},
        BadSave{"NoObjects", "noobjects", "<save version=\"1\" currentlevel=\"vault\"><Player/></save>",
                "saves/noobjects.xml, line 1: the root element \"save\" has no \"Objects\" element",
                "saves/noobjects.xml, line 1: the root element \"save\" has no \"Objects\" element"},
        BadSave{"LevelGone", "levelgone", "<save version=\"1\" currentlevel=\"gone\" nextbodyid=\"3\"><Objects/><Player health=\"100\"/></save>",
                "Could not load level file: maps/gone.xml",
                "its level \"gone\" cannot be read: "},
        BadSave{"NoLevelNamed", "nolevel", "<save version=\"1\"><Objects/><Player health=\"100\"/></save>",
                "Can't load save file: saves/nolevel.xml: its level \"\" cannot be read",
                "its level \"\" cannot be read"}),
    [](const ::testing::TestParamInfo<BadSave>& info) { return std::string(info.param.name); });

// The scratch files in "saves/" that saves write and move over their files.
std::vector<std::string> scratchFilesInSaves()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("saves")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".partial", 0) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A disk that fills while the save is written: the write fails, and the save that was there
// stays whole, its picture with it.
TEST_F(SaveGameTest, ASaveThatCannotBeWrittenLeavesTheOldOneAndSaysSo)
{
    player->health = 66;
    saveAs("keep");
    const std::string good = readFile("saves/keep.xml");
    const std::string picture = readFile("saves/keep.png");
    ASSERT_FALSE(picture.empty());

    player->health = 11;
    StdoutCapture out;
    gameInstance.saveName = "keep";
    bool saved = true;
    {
        // Files may grow to 256 bytes, far less than a save: the write stops as on a full disk.
        struct rlimit before;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = before;
        small.rlim_cur = 256;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        saved = gameInstance.saveGame();
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_FALSE(saved);
    EXPECT_NE(out.text().find("Can't write save file: saves/keep.xml"), std::string::npos) << out.text();
    EXPECT_EQ(readFile("saves/keep.xml"), good);
    EXPECT_EQ(readFile("saves/keep.png"), picture);
    EXPECT_FALSE(gameInstance.pendingSave);
    EXPECT_TRUE(scratchFilesInSaves().empty()) << ::testing::PrintToString(scratchFilesInSaves());
}

// Two copies of the game run from one directory and saving at the same moment: the one whose
// save is still half-written keeps its scratch file, which the other neither writes into nor
// moves over its own save (that left a cut-short save, or another copy's game, in its place).
TEST_F(SaveGameTest, AnotherCopysHalfWrittenSaveIsLeftAlone)
{
    const std::string halfWritten = "<save version=\"1\" currentlevel=\"vault\"><Objects><P type=\"nam";
    for (const char* name : {"saves/.partial", "saves/.partial-other1"})
        writeFile(name, halfWritten);
    const mode_t mask = umask(022);
    player->health = 42;
    saveAs("mine");
    umask(mask);

    for (const char* name : {"saves/.partial", "saves/.partial-other1"})
        EXPECT_EQ(readFile(name), halfWritten) << name;
    EXPECT_EQ(scratchFilesInSaves(), (std::vector<std::string>{".partial", ".partial-other1"}));
    const std::string mine = readFile("saves/mine.xml");
    EXPECT_NE(mine.find("</save>"), std::string::npos) << mine;
    EXPECT_NE(mine.find("health=\"42\""), std::string::npos) << mine;
    // The save gets the mode of any file the game makes, not the scratch file's private one.
    struct stat info;
    ASSERT_EQ(stat("saves/mine.xml", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    // Neither scratch file is a save to load.
    run("loadgame mine");
    EXPECT_EQ(player->health, 42);
}

// A save or config write cut off by a crash left its scratch file behind, and every such crash
// added one. The next start clears them, but not one another running copy writes into now
// (held locked by its writer, or younger than the moment between its making and its lock).
class LeftoverScratchTest : public RunningGameTest {
protected:
    void prepare() override
    {
        for (const char* name : {"saves/.partial-a1B2c3", "data/config.txt.partial-Zq81xy", "saves/.partial-fresh1",
                                 "saves/.partial-ab", "saves/.partial-x1y2z3.xml", "saves/note.partial-k9k9k9"})
            writeFile(name, "<save version=\"1\" currentlevel=\"va");
        // Another copy's save in the middle of its write: made and locked as every writer does.
        inUse = "saves/.partial-XXXXXX";
        inUseDescriptor = openScratchFile(inUse);
        ASSERT_GE(inUseDescriptor, 0);
        for (const std::string& name : {std::string("saves/.partial-a1B2c3"), std::string("data/config.txt.partial-Zq81xy"),
                                        std::string("saves/.partial-ab"), std::string("saves/.partial-x1y2z3.xml"),
                                        std::string("saves/note.partial-k9k9k9"), inUse})
            makeOld(name);
    }

    void TearDown() override
    {
        if (inUseDescriptor >= 0)
            ::close(inUseDescriptor);
        RunningGameTest::TearDown();
    }

    static void makeOld(const std::string& path)
    {
        struct utimbuf times;
        times.actime = times.modtime = std::time(nullptr) - 3600;
        ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
    }

    static bool exists(const std::string& path)
    {
        struct stat info;
        return lstat(path.c_str(), &info) == 0;
    }

    std::string inUse;
    int inUseDescriptor = -1;
};

TEST_F(LeftoverScratchTest, TheStartClearsWhatACrashLeftAndNothingInUse)
{
    struct Case {
        std::string path;
        bool kept;
    };
    const Case cases[] = {
        {"saves/.partial-a1B2c3", false},
        {"data/config.txt.partial-Zq81xy", false},
        {inUse, true},
        {"saves/.partial-fresh1", true},
        {"saves/.partial-ab", true},
        {"saves/.partial-x1y2z3.xml", true},
        {"saves/note.partial-k9k9k9", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exists(c.path), c.kept) << c.path;
        EXPECT_EQ(startupLog.find("Removed " + c.path + ", a file left half-written") != std::string::npos, !c.kept)
            << c.path << "\n" << startupLog;
    }

    // The other copy's save still goes through: its writer can still lock, fill and move it.
    ASSERT_EQ(::flock(inUseDescriptor, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(::write(inUseDescriptor, "<save/>", 7), 7);
    EXPECT_EQ(std::rename(inUse.c_str(), "saves/other.xml"), 0);
    EXPECT_EQ(readFile("saves/other.xml"), "<save/>");
}

// A save's own scratch file is locked for as long as it is written: a start of another copy in
// that time leaves it, however old its time stamp.
TEST(ScratchFiles, AFileBeingWrittenIsLockedAndLeftAlone)
{
    TempDir dir;
    std::string path = dir.file(".partial-XXXXXX");
    const int descriptor = openScratchFile(path);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(path.find("XXXXXX"), std::string::npos) << path;
    const int other = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "another opener could take the writer's lock";
    ::close(other);

    struct utimbuf times;
    times.actime = times.modtime = std::time(nullptr) - 3600;
    ASSERT_EQ(utime(path.c_str(), &times), 0);
    EXPECT_EQ(clearStaleScratchFiles(dir.path(), ".partial-"), 0);
    EXPECT_EQ(::access(path.c_str(), F_OK), 0);

    // Once its writer is gone (a crash closes it as surely as an exit) it goes.
    ::close(descriptor);
    StdoutCapture out;
    EXPECT_EQ(clearStaleScratchFiles(dir.path(), ".partial-"), 1);
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
}

TEST_F(SaveGameTest, WithNoLevelLoadedNothingIsSavedOverAGoodSave)
{
    player->health = 66;
    saveAs("keep");
    const std::string good = readFile("saves/keep.xml");
    run("unmap");

    StdoutCapture out;
    saveAs("keep");
    EXPECT_NE(out.text().find("Can't save game to saves/keep.xml: no level is loaded"), std::string::npos)
        << out.text();
    EXPECT_EQ(readFile("saves/keep.xml"), good);
    EXPECT_TRUE(gameInstance.loadGame("keep"));
    EXPECT_EQ(player->health, 66);
}

TEST_F(SaveGameTest, ANameThatReachesOutsideTheSavesFolderIsRefused)
{
    saveAs("good");
    const std::string good = readFile("saves/good.xml");
    writeFile("outside.xml", good);
    std::filesystem::create_directories("saves/sub");
    writeFile("saves/sub/inner.xml", good);

    for (const std::string name : {"../outside", "sub/inner", "sub\\inner", "..", "."}) {
        SCOPED_TRACE(name);
        StdoutCapture out;
        run("savegame " + name);
        EXPECT_FALSE(gameInstance.pendingSave);
        EXPECT_EQ(gameInstance.saveName, "good") << "a refused name replaced the current save";
        EXPECT_NE(out.text().find("is no save name"), std::string::npos) << out.text();
        EXPECT_FALSE(gameInstance.saveGameExists(name));
        EXPECT_FALSE(gameInstance.loadGame(name));
        EXPECT_EQ(gameInstance.saveName, "good");
    }
    EXPECT_EQ(readFile("outside.xml"), good);
    EXPECT_EQ(readFile("saves/sub/inner.xml"), good);
    EXPECT_FALSE(fileExists("outside.png"));
    EXPECT_FALSE(fileExists("saves/sub/inner.png"));
}

} // namespace

namespace {

// A good save with the first `from` after `after` replaced by `to`.
std::string edited(std::string text, const std::string& after, const std::string& from, const std::string& to)
{
    const size_t start = text.find(after);
    const size_t at = start == std::string::npos ? start : text.find(from, start);
    if (at == std::string::npos)
        return "";
    return text.replace(at, from.size(), to);
}

// A save edited by hand so that one object, or the player, cannot come back as it was saved:
// refused whole, naming the file and the line, before the running level is thrown away.
TEST_F(SaveGameTest, AnEditedSaveThatWouldLoseAnObjectIsRefused)
{
    run("savegame good");
    frame();
    const std::string good = readFile("saves/good.xml");
    struct Edit {
        const char* name;
        std::string text;
        const char* message;
    };
    const std::vector<Edit> edits = {
        {"unknownkind", edited(good, "idname=\"crate2\"", "type=\"namedpoint\"", "type=\"hoverbike\""),
         "object 'crate2' of type \"hoverbike\" is of a type this game does not know; the save is not loaded"},
        {"noidname", edited(good, "<Objects>", "idname=\"crate2\"", "name=\"crate2\""),
         "lacks the \"idname\" attribute; the save is not loaded"},
        {"twocorners", edited(good, "idname=\"crate3\"", "<v origin", "<w origin"),
         "object 'crate3' of type \"namedpoint\" has no usable polygon"},
        {"objectnowhere", edited(good, "idname=\"crate1\"", " pos=\"", " pos=\"nan,"),
         "object 'crate1' of type \"namedpoint\" has a saved position, velocity or timer that is no usable number"},
        {"playernowhere", edited(good, "<Player", " pos=\"", " pos=\"1e30,"),
         "the player has a saved position, velocity or timer that is no usable number; the save is not loaded"},
        {"playerstuck", edited(good, "<Player", " vel=\"", " vel=\"inf,"),
         "the player has a saved position, velocity or timer that is no usable number"},
        {"healthword", edited(good, "<Player", " health=\"100\"", " health=\"full\""),
         "the player's saved \"health\" \"full\" is no whole number; the save is not loaded"},
        {"healthgone", edited(good, "<Player", " health=\"100\"", ""),
         "the player's saved \"health\" (missing) is no whole number"},
    };
    player->setPosition(Vector(123, 8, 0));
    const std::vector<Body*> before(gameInstance.bodies.begin(), gameInstance.bodies.end());
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        ASSERT_FALSE(e.text.empty()) << "the edit found nothing to change";
        // The twocorners edit takes away two corners: the second one too.
        const std::string text =
            std::string(e.name) == "twocorners" ? edited(e.text, "idname=\"crate3\"", "<v origin", "<w origin") : e.text;
        writeFile(std::string("saves/") + e.name + ".xml", text);
        StdoutCapture out;
        EXPECT_FALSE(gameInstance.loadGame(e.name));
        const std::string log = out.text();
        EXPECT_NE(log.find("saves/" + std::string(e.name) + ".xml, line "), std::string::npos) << log;
        EXPECT_NE(log.find(e.message), std::string::npos) << log;
        EXPECT_EQ(log.find("Defaulting to Body"), std::string::npos) << log;
        EXPECT_TRUE(consoleHas("Can't load save file: saves/" + std::string(e.name) + ".xml"));
        EXPECT_EQ(std::vector<Body*>(gameInstance.bodies.begin(), gameInstance.bodies.end()), before);
        EXPECT_TRUE(gameInstance.levelLoaded);
        EXPECT_FLOAT_EQ(player->pos.x, 123.0f);
    }
    EXPECT_TRUE(gameInstance.loadGame("good")) << "the unedited save still loads";
}

// A save written while the player lies dead would bring him back where he fell.
TEST_F(SaveGameTest, NoSaveIsWrittenWhileThePlayerIsDead)
{
    player->health = 66;
    saveAs("keep");
    const std::string good = readFile("saves/keep.xml");
    player->takeDamage(100000, DamageType::railgun);
    play(300);
    ASSERT_TRUE(player->dead);

    StdoutCapture out;
    saveAs("keep");
    EXPECT_NE(out.text().find("Can't save game to saves/keep.xml: the player is dead"), std::string::npos)
        << out.text();
    EXPECT_EQ(readFile("saves/keep.xml"), good);
    EXPECT_TRUE(consoleHas("Can't save game to saves/keep.xml: the player is dead"));

    // The revive reloads the save that stayed.
    play(2500);
    EXPECT_FALSE(player->dead);
    EXPECT_FALSE(player->dying);
    EXPECT_EQ(player->health, player->properties.maxHealth);
}

// Such saves exist: loaded from the menu or the console they bring the player back revived,
// and he can die again.
TEST_F(SaveGameTest, ASaveFromBetweenDeathAndReviveBringsThePlayerBackAlive)
{
    saveAs("fell");
    std::string text = edited(readFile("saves/fell.xml"), "<Player", " dying=\"false\"", " dying=\"true\"");
    text = edited(text, "<Player", " health=\"100\"", " health=\"-400\"");
    ASSERT_NE(text.find("dying=\"true\""), std::string::npos);
    writeFile("saves/fell.xml", text);
    ASSERT_TRUE(gameInstance.loadLevel("test", ""));

    ASSERT_TRUE(gameInstance.loadGame("fell"));
    EXPECT_FALSE(player->dying);
    EXPECT_EQ(player->health, player->properties.maxHealth);
    EXPECT_TRUE(player->visible);
    play(500);
    player->takeDamage(100000, DamageType::railgun);
    play(100);
    EXPECT_TRUE(player->dead) << "a player restored dying could never die again";
    play(2500);
    EXPECT_FALSE(player->dead) << "nor come back";
}

// The longest name a file can have with ".xml" after it saves and loads; a longer one is
// refused before it takes the place of the current save name.
TEST_F(SaveGameTest, ANameAsLongAsAFileNameAllowsSavesAndALongerOneIsRefused)
{
    const std::string longest(251, 'n');
    player->health = 77;
    saveAs(longest);
    EXPECT_TRUE(fileExists("saves/" + longest + ".xml"));
    EXPECT_TRUE(fileExists("saves/" + longest + ".png"));
    player->health = 5;
    EXPECT_TRUE(gameInstance.loadGame(longest));
    EXPECT_EQ(player->health, 77);

    const std::string tooLong(252, 'n');
    StdoutCapture out;
    run("savegame " + tooLong);
    EXPECT_FALSE(gameInstance.pendingSave);
    EXPECT_EQ(gameInstance.saveName, longest) << "checkpoints would go on saving under a name that cannot be written";
    EXPECT_NE(out.text().find("is no save name"), std::string::npos) << out.text();
    EXPECT_FALSE(gameInstance.loadGame(tooLong));
}

// A load that fails keeps the current save: the revive and the checkpoints go on using it.
TEST_F(SaveGameTest, AFailedLoadKeepsTheCurrentSave)
{
    player->setPosition(Vector(250, 20, 0));
    player->vel.setXYZ(0, 0, 0);
    saveAs("mine");
    writeFile("saves/broken.xml", "<save version=\"1\">\n<Objects>\n");
    for (const char* name : {"mnie", "broken"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(gameInstance.loadGame(name));
        EXPECT_EQ(gameInstance.saveName, "mine");
    }
    player->setPosition(Vector(400, 20, 0));
    player->takeDamage(100000, DamageType::railgun);
    play(3000);
    EXPECT_FALSE(player->dead);
    EXPECT_NEAR(player->pos.x, 250.0f, 5.0f) << "revived at the level's start instead of from the save";
    EXPECT_EQ(gameInstance.saveName, "mine");
    run("savegame");
    run("savegame mine");
    frame();
    EXPECT_FALSE(fileExists("saves/mnie.xml"));
}

// "savegame" typed on the console: the picture is of the game, not of the console over it.
TEST_F(SaveGameTest, ASaveTypedOnTheConsoleShowsTheGameWithoutTheConsole)
{
    play(500);
    saveAs("plain");
    gameInstance.console->open = true;
    frame();
    saveAs("typed");
    // The console covers the top of the window in near black.
    EXPECT_LT(pictureDifference("saves/plain.png", "saves/typed.png", 3), 12.0);
    EXPECT_TRUE(gameInstance.console->open) << "the console stays open";
}

// Saved with the load of another level, the picture is of the new level, not of the old one
// that was last on the screen.
TEST_F(SaveGameTest, ASaveAskedForWithALevelLoadShowsTheNewLevel)
{
    play(500);
    saveAs("vault");
    run("map cave");
    play(500);
    saveAs("cave");
    run("map vault");
    play(500);

    run("map cave; savegame fresh");
    frame();
    ASSERT_TRUE(fileExists("saves/fresh.png"));
    // Not black either: nearer to the cave played for a while than the two levels are apart.
    const double fromCave = pictureDifference("saves/fresh.png", "saves/cave.png");
    const double apart = pictureDifference("saves/cave.png", "saves/vault.png");
    EXPECT_LT(fromCave, apart / 3) << "the picture is not of the level just loaded";
}

} // namespace

