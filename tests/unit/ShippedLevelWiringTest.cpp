/*
 * Reads the shipped level, adventure and scene files as XML and checks that the names written in
 * them lead to something that exists, then plays two of the levels in a running game. The first
 * two tests work on plain records taken from the files: names are looked up within one level for
 * targets and wave events, and across levels for exits and spawn points. The wave test runs the
 * generator again and compares the text. The play tests set the player's velocity before every
 * frame and watch the level name, because objects found in a level belong to that level.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <dirent.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/util/StringUtil.h"
#include "objects/Door.h"
#include "objects/GameBodyFactory.h"
#include "objects/Switch.h"
#include "objects/Teleporter.h"
#include "support/TestFiles.h"
#include "GameRulesTestGame.h"

namespace {

// What a level author wires by name in the shipped levels: every name leads somewhere.
struct ShippedObject {
    // targets keeps the comma-separated text as it stands in the file and is split where it is
    // checked. The keys of params are lower case, so lookups must be written in lower case too.
    std::string type, idname, targets;
    std::map<std::string, std::string> params;
};

// Gives bare file names, not paths, in whatever order the directory yields them. A directory that
// cannot be opened gives an empty list, which is why callers assert that the list is not empty
// before looping: a loop over nothing would pass.
std::vector<std::string> shippedFiles(const std::string& directory)
{
    std::vector<std::string> names;
    if (DIR* d = opendir((std::string(BX_GAME_DIR) + "/" + directory).c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            // The length test comes first because size() is unsigned: for a two-letter name,
            // size() - 4 would wrap to a huge position and compare would throw.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
                names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

// A file that does not load is recorded as a failure, but the function still returns, with an
// empty list. The handle makes that work: it passes a null root or a missing Objects element along
// until ToElement() gives null and the loop does not start.
std::vector<ShippedObject> readObjects(const std::string& file)
{
    std::vector<ShippedObject> out;
    TiXmlDocument doc;
    EXPECT_TRUE(doc.LoadFile(file.c_str())) << file;
    TiXmlHandle list = TiXmlHandle(doc.FirstChildElement()).FirstChild("Objects");
    for (const TiXmlElement* p = list.FirstChild("P").ToElement(); p; p = p->NextSiblingElement("P")) {
        ShippedObject o;
        o.type = p->Attribute("type") ? p->Attribute("type") : "";
        o.idname = p->Attribute("idname") ? p->Attribute("idname") : "";
        if (const TiXmlElement* params = p->FirstChildElement("params"))
            o.targets = params->Attribute("targets") ? params->Attribute("targets") : "";
        // Several attributes blocks are merged into one map, and a later value replaces an earlier
        // one of the same name. Lower-casing makes "LevelTarget" and "leveltarget" the same key.
        for (const TiXmlElement* list2 = p->FirstChildElement("attributes"); list2;
             list2 = list2->NextSiblingElement("attributes"))
            for (const TiXmlElement* a = list2->FirstChildElement("a"); a; a = a->NextSiblingElement("a"))
                if (a->Attribute("name") && a->Attribute("value"))
                    o.params[toLowerCase(a->Attribute("name"))] = a->Attribute("value");
        out.push_back(o);
    }
    return out;
}

// An empty type takes the names of every object. Being a set, the result folds duplicates
// together, so count() on it is 0 or 1 and says only whether a name exists.
std::set<std::string> idnamesOf(const std::vector<ShippedObject>& objects, const std::string& type = "")
{
    std::set<std::string> names;
    for (const ShippedObject& o : objects)
        if (type.empty() || o.type == type)
            names.insert(o.idname);
    return names;
}

TEST(ShippedLevelWiring, EveryNameALevelUsesLeadsToSomething)
{
    const std::vector<std::string> levels = shippedFiles("maps");
    ASSERT_FALSE(levels.empty());
    for (const std::string& level : levels) {
        SCOPED_TRACE(level);
        const std::vector<ShippedObject> objects = readObjects(std::string(BX_GAME_DIR) + "/maps/" + level);
        const std::set<std::string> names = idnamesOf(objects);
        // A copy, not a reference: params[...] below inserts an empty value for a missing key,
        // which a const object would not allow.
        for (ShippedObject o : objects) {
            SCOPED_TRACE(o.idname);
            // A type needs a table row with a make function; "default" alone is accepted without
            // one.
            const GameBodyFactory::TypeEntry* row = GameBodyFactory::findType(o.type);
            EXPECT_TRUE(o.type == "default" || (row && row->make)) << o.type << " would load as a plain body";
            std::vector<std::string> targets;
            tokenize(o.targets, ",", targets);
            for (const std::string& target : targets)
                EXPECT_EQ(names.count(target), 1u) << "targets " << target;
            // Exits that carry an iscutscene attribute are passed over here, since a scene file
            // and not leveltarget may say where they lead.
            if (o.type == "levelchange" && o.params.count("iscutscene") == 0) {
                // leveltarget is written without its extension: "cave" becomes maps/cave.xml. The
                // assertion stops the test before a file that is not there is read.
                const std::string next = std::string(BX_GAME_DIR) + "/maps/" + o.params["leveltarget"] + ".xml";
                ASSERT_TRUE(fileExists(next)) << next;
                const std::vector<ShippedObject> there = readObjects(next);
                EXPECT_EQ(idnamesOf(there, "spawnpoint").count(o.params["targetspawn"]), 1u)
                    << "no spawn point " << o.params["targetspawn"] << " in " << next;
            }
            if (o.type == "switch") {
                for (const char* key : {"untriggeredimage", "triggeredimage"})
                    EXPECT_TRUE(fileExists(std::string(BX_GAME_DIR) + "/" + o.params[key])) << o.params[key];
            }
            // Wave events name objects of the level that holds the controller, so they are looked
            // up in this level's names. The count matters because a file without event elements
            // would otherwise pass with nothing checked.
            if (o.type == "wavecontroller") {
                TiXmlDocument wave;
                ASSERT_TRUE(wave.LoadFile((std::string(BX_GAME_DIR) + "/" + o.params["wavefile"]).c_str()))
                    << o.params["wavefile"];
                int events = 0;
                for (const TiXmlElement* e = wave.FirstChildElement()->FirstChildElement("event"); e;
                     e = e->NextSiblingElement("event"), ++events)
                    EXPECT_EQ(names.count(e->Attribute("target") ? e->Attribute("target") : ""), 1u)
                        << "wave event for " << (e->Attribute("target") ? e->Attribute("target") : "nothing");
                EXPECT_GT(events, 0);
            }
        }
    }
}

// Each adventure leads from its first level (or its opening scene) through the exits and the
// scenes between levels to its closing scene: none ends in a level the player cannot leave.
TEST(ShippedLevelWiring, EveryAdventureLeadsThroughItsLevelsToTheVault)
{
    const std::string game = BX_GAME_DIR;
    // The level a scene file (and the scenes it chains to) ends in; empty when it loads none.
    const auto sceneEnd = [&](std::string scene) {
        // The bound stands in for loop detection: when the eighth file still asks for another
        // scene, the chain is reported as a loop and counts as loading no level.
        for (int hops = 0; hops < 8; ++hops) {
            TiXmlDocument doc;
            EXPECT_TRUE(doc.LoadFile((game + "/" + scene).c_str())) << scene;
            const TiXmlElement* root = doc.FirstChildElement();
            if (!root)
                return std::string();
            // onend decides what the level attribute means: with "scene" it is the path of the
            // next scene file, with "level" the name of a level. With anything else the chain ends
            // without a level.
            const std::string onend = root->Attribute("onend") ? root->Attribute("onend") : "";
            const std::string next = root->Attribute("level") ? root->Attribute("level") : "";
            if (onend != "scene")
                return onend == "level" ? next : std::string();
            scene = next;
        }
        ADD_FAILURE() << "the scenes chain in a loop from " << scene;
        return std::string();
    };
    const std::vector<std::string> adventures = shippedFiles("data/adventures");
    ASSERT_FALSE(adventures.empty());
    for (const std::string& file : adventures) {
        SCOPED_TRACE(file);
        TiXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile((game + "/data/adventures/" + file).c_str()));
        const TiXmlElement* root = doc.FirstChildElement();
        ASSERT_TRUE(root && root->Attribute("startlevel"));
        // An opening scene decides the first level when there is one; startlevel must be present
        // all the same. If that scene loads no level the name is empty, and the file check below
        // fails.
        std::string level = root->Attribute("introscene") ? sceneEnd(root->Attribute("introscene"))
                                                          : root->Attribute("startlevel");
        std::set<std::string> seen;
        std::vector<std::string> ends;
        // Levels whose exit plays a scene that loads no level: the adventure's close.
        std::vector<std::string> finales;
        // Walks the levels depth first. Levels may lead back to each other: with a to b and b to
        // a, the second a is popped, found in seen and skipped, so the walk ends.
        std::vector<std::string> todo = {level};
        while (!todo.empty()) {
            level = todo.back();
            todo.pop_back();
            if (!seen.insert(level).second)
                continue;
            const std::string path = game + "/maps/" + level + ".xml";
            ASSERT_TRUE(fileExists(path)) << path;
            bool exits = false;
            for (ShippedObject o : readObjects(path)) {
                if (o.type != "levelchange")
                    continue;
                // Set before the kind of exit is known, so a level that only closes the adventure
                // is not also counted among the dead ends.
                exits = true;
                const bool scene = o.params["iscutscene"] == "true";
                const std::string next = scene ? sceneEnd(o.params["cutscene"]) : o.params["leveltarget"];
                if (scene && next.empty()) {
                    finales.push_back(level);
                    continue;
                }
                EXPECT_FALSE(next.empty()) << o.idname << " in " << level << " leads to no level";
                if (!next.empty())
                    todo.push_back(next);
            }
            if (!exits)
                ends.push_back(level);
        }
        EXPECT_EQ(ends, std::vector<std::string>{}) << "the levels without a way on";
        // The caverns end in the vault, the works in the block boss's hall.
        const std::vector<std::string> finale = {file == "03_iron_works.xml" ? "blockarena" : "big"};
        // The whole list is compared, so the expected level must appear once: a second closing
        // exit, in that level or another, adds an entry and fails.
        EXPECT_EQ(finales, finale) << "the levels whose exit closes the adventure";
    }
}

// The wave files are written by the level generator: a hand edit would be lost.
TEST(ShippedLevelWiring, WaveFilesAreWhatTheGeneratorWrites)
{
    TempDir out;
    // The single quotes keep a path with spaces in one piece. Output and errors go to the same
    // log, which the assertion prints when the script fails.
    const std::string command = "/usr/bin/python3 '" + std::string(BX_SOURCE_DIR) + "/tools/make_levels.py' --out '" +
                                out.file("maps") + "' --waves '" + out.file("waves") + "' > '" +
                                out.file("log.txt") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(out.file("log.txt"));
    for (const char* name : {"outpost.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readFile(out.file(std::string("waves/") + name)),
                  readFile(std::string(BX_GAME_DIR) + "/data/waves/" + name));
    }
}

// The outpost played from its start: the player pushes east through both gates and the
// teleporter to the exit, and the cave comes next.
class OutpostLevelTest : public RunningGameTest {};

TEST_F(OutpostLevelTest, ThePlayerCrossesFromTheStartThroughTheGatesToTheExit)
{
    {
        // The block limits the capture to the loading of the level.
        StdoutCapture out;
        run("map outpost");
        EXPECT_EQ(out.text().find("Defaulting to Body for: "), std::string::npos) << out.text();
    }
    ASSERT_TRUE(gameInstance.levelLoaded);
    Door* gate1 = dynamic_cast<Door*>(findByIdName("gate1"));
    Door* gate2 = dynamic_cast<Door*>(findByIdName("gate2"));
    Switch* button = dynamic_cast<Switch*>(findByIdName("gateswitch"));
    // dynamic_cast gives null both for a missing object and for one of another class, so this one
    // check covers either before the pointers are used.
    ASSERT_TRUE(gate1 && gate2 && button);

    bool teleported = false;
    float lastX = player->pos.x;
    for (int i = 0; i < 4000 && gameInstance.currentLevelName == "outpost"; ++i) {
        // Set again before every frame, so a push that a closed gate stops is taken up once the
        // gate opens. The 4000 frames bound the test if it never does.
        player->vel.x = 150.0f;
        frame();
        // Compares with the position before this frame, so lastX may be updated only afterwards. A
        // step from 400 to 520 counts as being carried, one from 400 to 403 does not.
        teleported = teleported || player->pos.x - lastX > 100.0f;
        lastX = player->pos.x;
        // The cave's own save, asked for as the exit loads it, comes after the gates are gone.
        if (gameInstance.pendingSave && gameInstance.currentLevelName == "outpost") {
            EXPECT_TRUE(gate1->isopen && gate2->isopen) << "the checkpoint lies past both gates";
        }
    }
    EXPECT_TRUE(teleported) << "carried through the dividing wall";
    EXPECT_TRUE(fileExists("saves/temp.xml")) << "the checkpoint saved";
    // The console command left the name as "outpost", while an exit stores it with the extension,
    // hence "cave.xml" here.
    ASSERT_EQ(gameInstance.currentLevelName, "cave.xml");
    EXPECT_EQ(gameInstance.currentSpawnName, "eastledge");
    EXPECT_NEAR(player->pos.x, 2440, 20);
}

// The server room's exit door opens once the main CPU dies, and behind it the way leads on to
// the tank yard; until then the door holds the player in.
class ServerRoomLevelTest : public RunningGameTest {
protected:
    // Frames flying east a little above the machines on the floor, until the level changes.
    void flyEast(int frames)
    {
        for (int i = 0; i < frames && gameInstance.currentLevelName == "serverroom"; ++i) {
            player->vel.x = 150.0f;
            // Steers back to a height of 80 in proportion to the distance: at 60 the speed is 80
            // upwards, at 100 it is 80 downwards, and at 80 it is zero.
            player->vel.y = (80.0f - player->pos.y) * 4.0f;
            frame();
        }
    }
};

TEST_F(ServerRoomLevelTest, TheExitDoorOpensOnTheWayToTheTankYardOnceTheMainCpuDies)
{
    run("map serverroom");
    ASSERT_TRUE(gameInstance.levelLoaded);
    run("god");
    Door* door = dynamic_cast<Door*>(findByIdName("exitdoor"));
    GameBody* cpu = dynamic_cast<GameBody*>(findByIdName("maincpu"));
    ASSERT_TRUE(door && cpu);

    // Past the machines and their engineers, a little short of the door.
    player->setPosition(Vector(door->pos.x - 120, 80, 0));
    flyEast(160);
    EXPECT_EQ(gameInstance.currentLevelName, "serverroom") << "the closed door holds the player in";
    EXPECT_LT(player->pos.x, door->pos.x);

    // cpu is not used again after this, since the object may not outlive its death. The door is
    // checked only after the game has run on, as it need not open in the same frame.
    cpu->takeDamage(100000, 0);
    play(2500);
    EXPECT_TRUE(door->isopen);
    // The same number of frames that left the player behind the closed door must now be enough to
    // reach the exit.
    flyEast(160);
    ASSERT_EQ(gameInstance.currentLevelName, "tankyard.xml");
    EXPECT_EQ(gameInstance.currentSpawnName, "start");
}

} // namespace
