#include <gtest/gtest.h>

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/app/LevelFile.h"
#include "core/world/BodyFactory.h"
#include "gameplay/GameBody.h"
#include "objects/enemies/EnemyBase.h"
#include "support/RenderTestSupport.h"
#include "unit/EnemyWorldFixture.h"
#include "unit/GameRulesTestGame.h"

// Every shipped level saved through the real game and loaded again, at its start and in the
// middle of play, compared object for object against the world that was saved.
namespace {

using Fields = std::map<std::string, std::string>;

// One element's attributes and those of its children, under dotted names.
void flatten(const TiXmlElement* element, const std::string& prefix, Fields& out)
{
    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
        out[prefix + a->Name()] = a->Value();
    std::map<std::string, int> seen;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        std::string name = child->Value();
        if (name == "a" && child->Attribute("name")) {
            out[prefix + "a." + child->Attribute("name")] = child->Attribute("value") ? child->Attribute("value") : "";
            continue;
        }
        const int n = seen[name]++;
        flatten(child, prefix + name + (n ? "[" + std::to_string(n) + "]" : "") + ".", out);
    }
}

// A body that a think moved after the world step filed it keeps its corners where the step
// left them until the next step; loaded, they are rebuilt around its saved position. Its
// shape is what must come back, so the corners are compared relative to the first one.
// Returns the largest coordinate of the corners as saved: each was written with six significant
// digits of its own size, so the shape can come back off by about a hundred-thousandth of it.
double shapeOnly(TiXmlElement* verts)
{
    if (!verts || !verts->FirstChildElement("v"))
        return 0.0;
    Vector first;
    first.fromString(verts->FirstChildElement("v")->Attribute("origin"));
    double reach = 0.0;
    for (TiXmlElement* v = verts->FirstChildElement("v"); v; v = v->NextSiblingElement("v")) {
        Vector corner;
        corner.fromString(v->Attribute("origin"));
        reach = std::max({reach, std::fabs(static_cast<double>(corner.x)), std::fabs(static_cast<double>(corner.y))});
        v->SetAttribute("origin", (corner - first).toString());
    }
    return reach;
}

// A field that is not compared: how far from the origin the object's corners lie.
const char* const shapeReach = "~shape reach";

// The saved clocks are rebased on the tick count of the run that loads them: what must come
// back is their elapsed and last-step times.
std::string clockText(const std::string& text)
{
    std::vector<double> v;
    std::stringstream in(text);
    std::string piece;
    while (std::getline(in, piece, ','))
        v.push_back(std::atof(piece.c_str()));
    if (v.size() < 5)
        return text;
    std::ostringstream out;
    out << "elapsed " << v[1] - v[0] << ", step " << v[1] - v[2] << ", interval " << v[3]
        << text.substr(text.rfind(','));
    return out.str();
}

// What a save of the world as it stands holds: the rules' attributes, the player, and every
// saved object under its kind and id.
struct WorldState {
    std::map<std::string, Fields> objects;
    // Kinds of the level's objects that are not saved but rebuilt from its file.
    std::map<std::string, int> staticKinds;
};

WorldState captureWorld()
{
    WorldState state;
    TiXmlElement root("save");
    root.SetAttribute("currentlevel", gameInstance.currentLevelName);
    root.SetAttribute("nextbodyid", gameInstance.nextBodyId);
    writeLevelObjects(&root, gameInstance.bodies);
    if (gameInstance.gameplay)
        gameInstance.gameplay->writeState(&root);
    Fields& rules = state.objects["(save)"];
    for (const TiXmlAttribute* a = root.FirstAttribute(); a; a = a->Next())
        rules[a->Name()] = a->Value();
    for (const char* clock : {"timer", "racetimer"})
        rules[clock] = clockText(rules[clock]);
    TiXmlElement playerState("Player");
    gameInstance.player->writeState(&playerState);
    flatten(&playerState, "", state.objects["(player)"]);

    std::map<std::string, int> count;
    for (TiXmlElement* p = root.FirstChildElement("Objects")->FirstChildElement("P"); p;
         p = p->NextSiblingElement("P")) {
        Fields fields;
        const double reach = shapeOnly(p->FirstChildElement("verts"));
        flatten(p, "", fields);
        fields[shapeReach] = std::to_string(reach);
        std::string key = fields["type"] + " #" + fields["custom.autoid"] + " " + fields["idname"];
        if (count[key]++)
            key += " (" + std::to_string(count[key]) + ")";
        state.objects[key] = fields;
    }
    for (Body* body : gameInstance.bodies) {
        if (!body->entity)
            ++state.staticKinds[body->type];
    }
    return state;
}

// Numbers, and lists of them, equal to what a float written with six significant digits and
// read again keeps; slack adds to what they may differ by.
bool sameValue(const std::string& a, const std::string& b, double slack = 0.0)
{
    if (a == b)
        return true;
    std::stringstream inA(a), inB(b);
    std::string pieceA, pieceB;
    while (std::getline(inA, pieceA, ',')) {
        if (!std::getline(inB, pieceB, ','))
            return false;
        char* endA = nullptr;
        char* endB = nullptr;
        const double x = std::strtod(pieceA.c_str(), &endA);
        const double y = std::strtod(pieceB.c_str(), &endB);
        if (pieceA.empty() || pieceB.empty() || *endA || *endB)
            return pieceA == pieceB;
        if (std::fabs(x - y) > 1e-4 + 2e-5 * std::max(std::fabs(x), std::fabs(y)) + slack)
            return false;
    }
    return !std::getline(inB, pieceB, ',');
}

// Every difference between a capture and the capture of its save loaded again, one line each.
std::vector<std::string> differences(const WorldState& before, const WorldState& after)
{
    std::vector<std::string> out;
    for (const auto& [key, fields] : before.objects) {
        auto found = after.objects.find(key);
        if (found == after.objects.end()) {
            out.push_back(key + ": gone");
            continue;
        }
        // Corners taken relative to the first keep the rounding of where they were saved.
        const auto reach = fields.find(shapeReach);
        const double shapeSlack = reach == fields.end() ? 0.0 : 1.2e-5 * std::atof(reach->second.c_str());
        for (const auto& [name, value] : fields) {
            if (name == shapeReach)
                continue;
            auto other = found->second.find(name);
            if (other == found->second.end())
                out.push_back(key + " " + name + ": \"" + value + "\" then missing");
            else if (!sameValue(value, other->second, name.rfind("verts.", 0) == 0 ? shapeSlack : 0.0))
                out.push_back(key + " " + name + ": \"" + value + "\" then \"" + other->second + "\"");
        }
        for (const auto& [name, value] : found->second) {
            if (!fields.count(name))
                out.push_back(key + " " + name + ": missing then \"" + value + "\"");
        }
    }
    for (const auto& [key, fields] : after.objects) {
        if (!before.objects.count(key))
            out.push_back(key + ": appeared");
    }
    if (before.staticKinds != after.staticKinds)
        out.push_back("the level's own objects differ");
    return out;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::ostringstream text;
    for (const std::string& line : lines)
        text << "  " << line << "\n";
    return text.str();
}

class SaveRoundTrip : public RunningGameTest {
protected:
    // Saved by the console command in the frame that follows; the world does not step in it.
    void saveAs(const std::string& name)
    {
        RunningGameTest::saveAs(name);
        ASSERT_TRUE(fileExists("saves/" + name + ".xml"));
    }
};

class ShippedLevelSaves : public SaveRoundTrip, public ::testing::WithParamInterface<const char*> {
protected:
    std::string level() const { return GetParam(); }

    // Saves, goes elsewhere, plays there, loads the save and compares what came back.
    void expectRoundTrip(const std::string& name)
    {
        const WorldState before = captureWorld();
        saveAs(name);
        ASSERT_TRUE(gameInstance.loadLevel("corridor", ""));
        play(300);
        run("loadgame " + name);
        ASSERT_TRUE(gameInstance.levelLoaded);
        ASSERT_EQ(gameInstance.currentLevelName, level());
        const std::vector<std::string> changed = differences(before, captureWorld());
        EXPECT_TRUE(changed.empty()) << "after loading " << name << ":\n" << joined(changed);

        // A second load of the same save gives the same world again.
        run("loadgame " + name);
        const std::vector<std::string> again = differences(before, captureWorld());
        EXPECT_TRUE(again.empty()) << "after loading " << name << " a second time:\n" << joined(again);
    }

    // A stretch of play: every weapon fired, enemies and the player hurt, the level's switches,
    // doors and triggers worked, cash and ammunition changed; ends with shots in flight.
    void playAMoment()
    {
        run("giveall");
        player->properties.cash = 275;
        play(500);
        std::vector<GameBody*> worked;
        for (Body* body : gameInstance.bodies) {
            GameBody* object = dynamic_cast<GameBody*>(body);
            if (!object || object == player)
                continue;
            if (dynamic_cast<EnemyBase*>(object) && object->health > 2)
                object->takeDamage(object->health / 2, DamageType::railgun);
            static const std::vector<std::string> worksOnTrigger = {"door",   "alphadoor",      "switch",
                                                                    "spawner", "wavecontroller", "targetgroup"};
            for (const std::string& kind : worksOnTrigger) {
                if (object->type == kind)
                    worked.push_back(object);
            }
        }
        for (GameBody* object : worked)
            object->trigger(player);
        for (const char* weapon : {"pistol", "plasmagun", "shotgun", "chaingun", "grenadelauncher", "rocketlauncher",
                                   "railgun", "lightninggun", "swarm"}) {
            run(std::string("useitem ") + weapon);
            run("+attack");
            play(250);
            run("-attack");
        }
        player->takeDamage(23, DamageType::railgun);
        player->inventory.ammo[2] = 17;
        run("+attack");
        play(150);
    }
};

TEST_P(ShippedLevelSaves, ASaveInTheFirstFrameComesBackAsTheLevelStarted)
{
    run("map " + level() + "; savegame start");
    ASSERT_TRUE(gameInstance.levelLoaded);
    const WorldState before = captureWorld();
    frame();
    ASSERT_TRUE(fileExists("saves/start.xml"));
    int w = 0, h = 0;
    std::vector<Rgba> pixels;
    ASSERT_TRUE(readTestImage("saves/start.png", w, h, pixels));
    const size_t unlikeTheFirst = std::count_if(pixels.begin(), pixels.end(), [&](const Rgba& p) {
        return p.r != pixels[0].r || p.g != pixels[0].g || p.b != pixels[0].b;
    });
    EXPECT_GT(unlikeTheFirst, pixels.size() / 10) << "the save's picture is of one colour";
    ASSERT_TRUE(gameInstance.loadLevel("corridor", ""));
    run("loadgame start");
    ASSERT_EQ(gameInstance.currentLevelName, level());
    const std::vector<std::string> changed = differences(before, captureWorld());
    EXPECT_TRUE(changed.empty()) << joined(changed);
}

TEST_P(ShippedLevelSaves, ASaveInThePlayComesBackObjectForObject)
{
    run("map " + level());
    ASSERT_TRUE(gameInstance.levelLoaded);
    play(1000);
    expectRoundTrip("early");
    playAMoment();
    expectRoundTrip("fight");
    // Played on from a loaded save and saved again.
    play(2000);
    expectRoundTrip("later");
}

using enemytest::attribute;
using enemytest::levelObject;

// A floor and a start point; the kinds placed along the floor 16 units wide.
std::string roomLevel(const std::vector<std::pair<std::string, std::string>>& kinds, bool pairs)
{
    std::string objects = levelObject("default", "floor", -200, -40, 3000, 40) +
                          levelObject("spawnpoint", "start", 0, 0, 16, 16, false, attribute("startpoint", "true"));
    float x = 100.0f;
    for (const auto& [kind, attributes] : kinds) {
        objects += levelObject(kind, kind + (pairs ? "1" : ""), x, 0, 16, 16, true, attributes);
        if (pairs)
            objects += levelObject(kind, kind + "2", x + 60.0f, 0, 16, 16, true, attributes);
        x += pairs ? 150.0f : 90.0f;
    }
    return "<Level><Objects>" + objects + "</Objects></Level>";
}

// Pickups of every kind in a room of their own, since the shipped levels place none.
class PickupSaves : public SaveRoundTrip {
protected:
    void prepare() override
    {
        writeFile("maps/pickups.xml", roomLevel({{"health", ""},
                                                 {"quickhealth", ""},
                                                 {"megahealth", ""},
                                                 {"armour", ""},
                                                 {"quickarmour", ""},
                                                 {"quad", ""},
                                                 {"megaquad", ""},
                                                 {"invincibility", ""},
                                                 {"cashpickup", attribute("amount", "15")},
                                                 {"railgun", attribute("weapontype", "railgun") + attribute("ammo", "5")},
                                                 {"shotgun", attribute("weapontype", "pistol")},
                                                 {"rocketlauncher", attribute("weapontype", "swarm")},
                                                 {"shotgunammo", attribute("ammotype", "shotgun") + attribute("ammo", "12")},
                                                 {"chaingunammo", attribute("ammotype", "pistol")}},
                                                true));
    }
};

TEST_F(PickupSaves, TakenAndWaitingPickupsComeBackAsTheyWere)
{
    run("map pickups");
    ASSERT_TRUE(gameInstance.levelLoaded);
    player->health = 40;
    player->armour = 0;
    // The first of each pair taken; the second left.
    for (Body* body : std::vector<Body*>(gameInstance.bodies.begin(), gameInstance.bodies.end())) {
        if (body->idname.size() > 1 && body->idname.back() == '1') {
            player->setPosition(body->pos);
            player->vel.setXYZ(0, 0, 0);
            play(50);
        }
    }
    player->setPosition(Vector(40, 8, 0));
    play(200);
    const WorldState before = captureWorld();
    saveAs("pickups");
    ASSERT_TRUE(gameInstance.loadLevel("corridor", ""));
    run("loadgame pickups");
    ASSERT_EQ(gameInstance.currentLevelName, "pickups");
    const std::vector<std::string> changed = differences(before, captureWorld());
    EXPECT_TRUE(changed.empty()) << joined(changed);
}

// The other kinds that no shipped level places, mid-fight.
class OtherKindSaves : public SaveRoundTrip {
protected:
    void prepare() override
    {
        writeFile("maps/room.xml",
                  roomLevel({{"meleegrunt", ""},
                             {"shotgungrunt", attribute("level", "2")},
                             {"rocketgrunt", ""},
                             {"kamikazegrunt", ""},
                             {"swarmer", ""},
                             {"spawnergrunt", attribute("spawntype", "swarmer") + attribute("spawndelay", "500") +
                                                  attribute("maxalive", "3")},
                             {"battery", ""},
                             {"batteryslot", ""},
                             {"soundbody", ""},
                             {"triggeredjumppad", ""},
                             {"screenwiper", ""},
                             {"debugmoveable", ""},
                             {"namedpoint", ""}},
                            false));
    }
};

TEST_F(OtherKindSaves, ComeBackAsTheyWere)
{
    run("map room");
    ASSERT_TRUE(gameInstance.levelLoaded);
    run("giveall; useitem shotgun; +attack");
    play(2500);
    run("-attack");
    const WorldState before = captureWorld();
    saveAs("room");
    ASSERT_TRUE(gameInstance.loadLevel("corridor", ""));
    run("loadgame room");
    ASSERT_EQ(gameInstance.currentLevelName, "room");
    const std::vector<std::string> changed = differences(before, captureWorld());
    EXPECT_TRUE(changed.empty()) << joined(changed);
}

// Every shipped level but the big benchmark level.
const char* const kShippedLevels[] = {"test",   "cave",       "outpost",    "hazards", "corridor",
                                      "bunker", "serverroom", "blockarena", "tankyard"};

TEST(ShippedLevelSavesTable, HoldsEveryShippedLevel)
{
    std::set<std::string> onDisk;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(BX_GAME_DIR) + "/maps")) {
        if (entry.path().extension() == ".xml" && entry.path().stem() != "big")
            onDisk.insert(entry.path().stem().string());
    }
    EXPECT_EQ(onDisk, std::set<std::string>(std::begin(kShippedLevels), std::end(kShippedLevels)));
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelSaves, ::testing::ValuesIn(kShippedLevels),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
