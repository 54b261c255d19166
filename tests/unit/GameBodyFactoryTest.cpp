#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/app/GameResourceBundle.h"
#include "core/world/Body.h"
#include "core/world/BodyFactory.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/GameBody.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/WeaponMappings.h"
#include "objects/GameBodyFactory.h"
#include "objects/Gib.h"
#include "objects/NamedPoint.h"
#include "objects/SpawnPoint.h"
#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

// The vocabulary of level files, in registration order, written out here on its own so a
// name dropped, misspelt or moved in the factory shows.
const char* const expectedTypeNames[] = {
    "detail", "clip", "cashpickup", "health", "quickhealth", "megahealth", "armour", "quickarmour", "quad",
    "megaquad", "invincibility", "screenwiper", "player", "spawnpoint", "levelchange", "door", "alphadoor",
    "switch", "trigger", "wavecontroller", "messagebody", "messengerbody", "soundbody", "jumppad",
    "triggeredjumppad", "teleporter", "teleportervisual", "water", "lava", "textbody", "spawner", "battery",
    "batteryslot", "explodingbarrel", "attractor", "painbody", "particlesystembody", "checkpoint", "skytransition",
    "skyinfo", "namedpoint", "targetgroup", "rocketlauncher", "grenadelauncher", "shotgun", "chaingun", "railgun",
    "lightninggun", "plasmagun", "rocketlauncherammo", "grenadelauncherammo", "shotgunammo", "chaingunammo",
    "railgunammo", "lightninggunammo", "plasmagunammo", "grenadeprojectile", "rocketprojectile",
    "plasmapistolprojectile", "engineer", "harddrive", "cpu", "turret", "ballofdeath", "searchlight",
    "electrogrid", "electrotower", "egglayer", "egg", "swarmer", "bacteria", "proxygrenade", "sniper",
    "meleegrunt", "plasmagrunt", "kamikazegrunt", "shotgungrunt", "rocketgrunt", "chaingungrunt", "spawnergrunt",
    "destroyer", "blockboss", "bossblock", "swarmmember", "friendly", "gib", "racecheckpoint", "racestart",
    "raceend", "raceendblock", "raceblock", "racereset", "debugmoveable"};

// The fourteen names that only choose between the weapon and the ammunition pickup.
const std::set<std::string> pickupNames = {
    "rocketlauncher",     "grenadelauncher",     "shotgun",     "chaingun",     "railgun",
    "lightninggun",       "plasmagun",           "rocketlauncherammo", "grenadelauncherammo",
    "shotgunammo",        "chaingunammo",        "railgunammo", "lightninggunammo", "plasmagunammo"};

bool isPlainBody(const Body* body)
{
    return body && typeid(*body) == typeid(Body) && body->type == "default";
}

// Counts its own deletions, to see the factory let go of each prototype exactly once.
class CountedPrototype : public Body {
public:
    CountedPrototype(const std::string& typeName, std::vector<std::string>* log) : deletions(log) { type = typeName; }
    ~CountedPrototype() override { deletions->push_back(type); }
    Body* newInstance() const override { return new Body(); }
    std::vector<std::string>* deletions;
};

} // namespace

TEST(GameBodyFactory, TypeTableHoldsEveryNameOnceInRegistrationOrder)
{
    const std::vector<GameBodyFactory::TypeEntry>& table = GameBodyFactory::typeTable();
    ASSERT_EQ(table.size(), std::size(expectedTypeNames));
    ASSERT_EQ(static_cast<int>(table.size()), GameBodyFactory::kTypeNameCount);
    std::set<std::string> seen;
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_STREQ(table[i].name, expectedTypeNames[i]) << "row " << i + 1;
        EXPECT_TRUE(seen.insert(table[i].name).second) << table[i].name << " twice";
        EXPECT_EQ(GameBodyFactory::findType(expectedTypeNames[i]), &table[i]);
    }
    EXPECT_STREQ(table[12].name, "player") << "the player is registered thirteenth";
    EXPECT_EQ(GameBodyFactory::findType("Player"), nullptr) << "names are exact, case included";
    EXPECT_EQ(GameBodyFactory::findType("pistol"), nullptr);
}

// The pickup names are the weapon table's names of seven weapons, then their ammunition in
// the same order; the other weapons and their ammunition have no pickup name.
// A level may name any of them: none falls back to a plain body any more.
TEST(GameBodyFactory, EveryTypeNameHasItsOwnKind)
{
    for (const GameBodyFactory::TypeEntry& row : GameBodyFactory::typeTable())
        EXPECT_NE(row.make, nullptr) << row.name;
}

TEST(GameBodyFactory, PickupNamesAreTheWeaponTablesNames)
{
    initWeaponMappings();
    const std::vector<GameBodyFactory::TypeEntry>& table = GameBodyFactory::typeTable();
    for (int i = 0; i < 7; ++i) {
        const std::string weapon = table[42 + i].name;
        const int id = getWeaponIdByName(weapon);
        ASSERT_GE(id, 0) << weapon << " is no weapon of the table";
        EXPECT_EQ(getAmmoName(getWeaponAmmoType(id)), table[49 + i].name) << weapon;
    }
    for (const char* weapon : {"grapple", "pistol", "swarm", "magneticgun"}) {
        const int id = getWeaponIdByName(weapon);
        ASSERT_GE(id, 0) << weapon;
        EXPECT_EQ(GameBodyFactory::findType(weapon), nullptr) << weapon;
        EXPECT_EQ(GameBodyFactory::findType(getAmmoName(getWeaponAmmoType(id))), nullptr) << weapon;
    }
}

TEST(GameBodyFactory, PrototypesAreTheBuiltKindsInTableOrderEachCarryingItsName)
{
    GameBodyFactory factory;
    EXPECT_TRUE(factory.prototypes.empty());
    EXPECT_EQ(factory.fallback, nullptr);
    factory.registerPrototypes();

    std::vector<std::string> built;
    for (const GameBodyFactory::TypeEntry& row : GameBodyFactory::typeTable())
        if (row.make)
            built.push_back(row.name);
    std::vector<std::string> registered;
    for (const Body* prototype : factory.prototypes)
        registered.push_back(prototype->type);
    EXPECT_EQ(registered, built);
    EXPECT_EQ(factory.fallback, nullptr) << "the rules' factory is the end of the chain";

    // The kinds that exist so far, each with its own class.
    for (const char* name : {"player", "spawnpoint", "namedpoint", "gib"})
        EXPECT_NE(std::find(built.begin(), built.end(), name), built.end()) << name;
    const auto prototypeOf = [&](const std::string& name) -> Body* {
        for (Body* prototype : factory.prototypes)
            if (prototype->type == name)
                return prototype;
        return nullptr;
    };
    EXPECT_NE(dynamic_cast<Player*>(prototypeOf("player")), nullptr);
    EXPECT_NE(dynamic_cast<SpawnPoint*>(prototypeOf("spawnpoint")), nullptr);
    EXPECT_NE(dynamic_cast<NamedPoint*>(prototypeOf("namedpoint")), nullptr);
    EXPECT_NE(dynamic_cast<Gib*>(prototypeOf("gib")), nullptr);

    // Registering again adds no second prototype of a name.
    factory.registerPrototypes();
    EXPECT_EQ(factory.prototypes.size(), built.size());
}

// Every name of the table, as the level reader would ask for it.
class GameBodyFactoryTypeName : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite()
    {
        factory = new GameBodyFactory();
        factory->registerPrototypes();
    }
    static void TearDownTestSuite()
    {
        delete factory;
        factory = nullptr;
    }
    static GameBodyFactory* factory;
};

GameBodyFactory* GameBodyFactoryTypeName::factory = nullptr;

TEST_P(GameBodyFactoryTypeName, MakesItsKindOrAPlainBodyUntilTheKindExists)
{
    const std::string name = GetParam();
    const GameBodyFactory::TypeEntry* row = GameBodyFactory::findType(name);
    ASSERT_NE(row, nullptr);

    StdoutCapture out;
    std::unique_ptr<Body> body(factory->create(name));
    const std::string printed = out.text();
    ASSERT_NE(body, nullptr);

    if (!row->make) {
        EXPECT_TRUE(isPlainBody(body.get())) << typeid(*body).name();
        EXPECT_EQ(printed, "Defaulting to Body for: " + name + "\n");
        return;
    }
    EXPECT_EQ(printed, "") << "a registered name makes its object without a word";
    const Body* prototype = nullptr;
    for (const Body* p : factory->prototypes)
        if (p->type == name)
            prototype = p;
    ASSERT_NE(prototype, nullptr);
    EXPECT_NE(body.get(), prototype) << "a fresh object, never the prototype";
    EXPECT_EQ(typeid(*body), typeid(*prototype));
    EXPECT_NE(dynamic_cast<GameBody*>(body.get()), nullptr) << "every registered kind is a GameBody";
    // The weapon and ammunition pickups take their final name from their parameters.
    if (!pickupNames.count(name)) {
        EXPECT_EQ(body->type, name);
    } else {
        EXPECT_TRUE(body->type == "weaponsbase" || body->type == "ammobase") << body->type;
    }

    // Two asks give two objects.
    std::unique_ptr<Body> again(factory->create(name));
    EXPECT_NE(again.get(), body.get());
}

INSTANTIATE_TEST_SUITE_P(AllNames, GameBodyFactoryTypeName,
                         ::testing::ValuesIn(std::vector<std::string>(std::begin(expectedTypeNames),
                                                                      std::end(expectedTypeNames))),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(GameBodyFactory, KindsMadeSoFarComeOutAsTheirClass)
{
    GameBodyFactory factory;
    factory.registerPrototypes();
    StdoutCapture out;
    std::unique_ptr<Body> player(factory.create("player"));
    std::unique_ptr<Body> spawn(factory.create("spawnpoint"));
    std::unique_ptr<Body> named(factory.create("namedpoint"));
    std::unique_ptr<Body> gib(factory.create("gib"));
    EXPECT_EQ(out.text(), "");

    ASSERT_NE(dynamic_cast<Player*>(player.get()), nullptr);
    EXPECT_EQ(player->bodyKind, 1);
    ASSERT_NE(dynamic_cast<SpawnPoint*>(spawn.get()), nullptr);
    EXPECT_EQ(spawn->bodyKind, 4);
    ASSERT_NE(dynamic_cast<NamedPoint*>(named.get()), nullptr);
    EXPECT_FALSE(named->visible);
    ASSERT_NE(dynamic_cast<Gib*>(gib.get()), nullptr);
    EXPECT_EQ(gib->texture, "data/images/gib.png");
}

struct UnknownName {
    const char* label;
    const char* name;
};

void PrintTo(const UnknownName& c, std::ostream* os)
{
    *os << c.label;
}

class GameBodyFactoryUnknownName : public ::testing::TestWithParam<UnknownName> {};

TEST_P(GameBodyFactoryUnknownName, GivesAPlainBodyAndSaysSoOnce)
{
    GameBodyFactory factory;
    factory.registerPrototypes();
    StdoutCapture out;
    std::unique_ptr<Body> body(factory.create(GetParam().name));
    EXPECT_TRUE(isPlainBody(body.get())) << typeid(*body).name();
    EXPECT_EQ(out.text(), std::string("Defaulting to Body for: ") + GetParam().name + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Names, GameBodyFactoryUnknownName,
    ::testing::Values(
        // Capitals make another name.
        UnknownName{"CapitalHealth", "Health"}, UnknownName{"CapitalDoor", "Door"},
        UnknownName{"CapitalPlayer", "Player"}, UnknownName{"ShoutedPlayer", "PLAYER"},
        UnknownName{"CamelSpawnPoint", "SpawnPoint"}, UnknownName{"CapitalGib", "Gib"},
        // Weapons and ammunition without a pickup name, and the pickups' own start names.
        UnknownName{"Pistol", "pistol"}, UnknownName{"Swarm", "swarm"}, UnknownName{"GrapplingHook", "grapple"},
        UnknownName{"PistolAmmo", "pistolammo"}, UnknownName{"WeaponsBase", "weaponsbase"},
        UnknownName{"AmmoBase", "ammobase"},
        // The base classes are never registered.
        UnknownName{"GameBodyBase", "gamebody"}, UnknownName{"RespawnableBody", "respawnablebody"},
        UnknownName{"EnemyBase", "enemybase"}, UnknownName{"Projectile", "projectile"},
        // "default" belongs to the Game's own factory.
        UnknownName{"Default", "default"},
        // Spaces are part of the name.
        UnknownName{"Empty", ""}, UnknownName{"LeadingSpace", " player"}, UnknownName{"TrailingSpace", "gib "}),
    [](const ::testing::TestParamInfo<UnknownName>& info) { return std::string(info.param.label); });

// The Game's factory holds the plain body and falls back to the rules' factory, as the start-up
// wires them: "default" is the Game's own name, everything else goes on to the rules.
TEST(GameBodyFactory, DefaultIsTheGamesNameAndOtherNamesReachTheRulesOnce)
{
    GameBodyFactory rules;
    rules.registerPrototypes();
    BodyFactory game;
    game.registerPrototypes();
    game.setFallback(&rules);

    {
        StdoutCapture out;
        std::unique_ptr<Body> body(game.create("default"));
        EXPECT_TRUE(isPlainBody(body.get()));
        EXPECT_EQ(out.text(), "") << "the Game's factory knows \"default\"";
    }
    {
        StdoutCapture out;
        std::unique_ptr<Body> body(rules.create("default"));
        EXPECT_TRUE(isPlainBody(body.get()));
        EXPECT_EQ(out.text(), "Defaulting to Body for: default\n") << "the rules' factory does not";
    }
    {
        StdoutCapture out;
        std::unique_ptr<Body> body(game.create("spawnpoint"));
        EXPECT_NE(dynamic_cast<SpawnPoint*>(body.get()), nullptr);
        EXPECT_EQ(out.text(), "");
    }
    {
        // An unknown name is reported by the rules' factory alone, not a second time.
        StdoutCapture out;
        std::unique_ptr<Body> body(game.create("Door"));
        EXPECT_TRUE(isPlainBody(body.get()));
        EXPECT_EQ(occurrences(out.text(), "Defaulting to Body for: Door"), 1) << out.text();
    }
}

TEST(GameBodyFactory, DeletesEachPrototypeOnceFrontToBack)
{
    std::vector<std::string> deletions;
    {
        GameBodyFactory factory;
        factory.addPrototype(new CountedPrototype("first", &deletions));
        factory.registerPrototypes();
        factory.addPrototype(new CountedPrototype("last", &deletions));
        ASSERT_GE(factory.prototypes.size(), 3u);
    }
    EXPECT_EQ(deletions, (std::vector<std::string>{"first", "last"}));
}

// The rules own their factory: shutting them down deletes it with every prototype once, and
// deleting the rules afterwards deletes nothing a second time (the ASan build sees a double
// delete of the real prototypes).
TEST(GameBodyFactory, TheRulesDeleteTheirPrototypesExactlyOnceAtShutdown)
{
    TempDir dir;
    copyGameDir(dir.path());
    ScopedWorkingDir cwd(dir.path());
    declareShippedGameVars();

    std::vector<std::string> deletions;
    {
        StdoutCapture out;
        DefaultGameplay rules;
        GameResourceBundle* bundle = new GameResourceBundle();
        ASSERT_TRUE(rules.init(bundle));
        GameBodyFactory* factory = dynamic_cast<GameBodyFactory*>(rules.getBodyFactory());
        ASSERT_NE(factory, nullptr);
        EXPECT_FALSE(factory->prototypes.empty()) << "the rules register the prototypes at once";
        EXPECT_EQ(factory->fallback, nullptr);
        factory->addPrototype(new CountedPrototype("probe", &deletions));

        rules.shutdown();
        EXPECT_EQ(deletions, std::vector<std::string>{"probe"});
        EXPECT_EQ(rules.getBodyFactory(), nullptr);
    }
    EXPECT_EQ(deletions, std::vector<std::string>{"probe"}) << "deleting the rules after shutdown deletes no more";
}

// The pictures of the player, the gibs and the cash pickup come from one generator; the
// committed files are what it writes.
TEST(GameImages, CommittedImagesAreWhatTheGeneratorWrites)
{
    TempDir out;
    const std::string command = "/usr/bin/python3 '" + std::string(BX_SOURCE_DIR) + "/tools/make_game_images.py' --out '" +
                                out.path() + "' > '" + out.file("log.txt") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(out.file("log.txt"));
    for (const char* name : {"debugsmiley.tga", "gib.png", "cash.png"}) {
        const std::string committed = std::string(BX_GAME_DIR) + "/data/images/" + name;
        ASSERT_TRUE(fileExists(committed)) << name;
        EXPECT_TRUE(readFile(out.file(name)) == readFile(committed)) << name << " differs from the generator's output";
    }
}

// Read as the game reads them (DevIL, upper-left origin): the right size, transparent outside
// the shape, and the smiley the right way up.
TEST(GameImages, LoadThroughDevILAsShapesOnTransparency)
{
    struct Expected {
        const char* path;
        int size;
    } images[] = {{"data/images/debugsmiley.tga", 64}, {"data/images/gib.png", 32}, {"data/images/cash.png", 32}};
    for (const Expected& e : images) {
        SCOPED_TRACE(e.path);
        int w = 0, h = 0;
        std::vector<Rgba> pixels;
        ASSERT_TRUE(readTestImage(std::string(BX_GAME_DIR) + "/" + e.path, w, h, pixels));
        ASSERT_EQ(w, e.size);
        ASSERT_EQ(h, e.size);
        const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * w + x)]; };
        EXPECT_EQ(at(0, 0).a, 0) << "corners lie outside the shape";
        EXPECT_EQ(at(w - 1, h - 1).a, 0);
        EXPECT_EQ(at(w / 2, h / 2).a, 255) << "the middle is solid";
    }

    int w = 0, h = 0;
    std::vector<Rgba> smiley;
    ASSERT_TRUE(readTestImage(std::string(BX_GAME_DIR) + "/data/images/debugsmiley.tga", w, h, smiley));
    const auto at = [&](int x, int y) { return smiley[static_cast<std::size_t>(y * w + x)]; };
    // Eyes (dark) in the upper half, over the yellow face; the grin (dark) low in the middle.
    EXPECT_TRUE(colourNear(at(22, 23), 40, 24, 0, 30)) << describe(at(22, 23));
    EXPECT_TRUE(colourNear(at(42, 23), 40, 24, 0, 30)) << describe(at(42, 23));
    EXPECT_TRUE(colourNear(at(32, 50), 40, 24, 0, 30)) << describe(at(32, 50));
    EXPECT_GT(at(32, 36).r, 200) << describe(at(32, 36));
    EXPECT_GT(at(32, 36).g, 150) << "the face between eyes and grin is yellow";
    EXPECT_LT(at(32, 36).b, 80);
}

// The player as the renderer draws it: the factory's Player with the game's 16 by 16 shape,
// its own texture, shown large in window pixels. The face is upright: eyes above the grin.
TEST(GameImages, ThePlayerIsDrawnAsAnUprightSmiley)
{
    TempDir dir;
    copyGameDir(dir.path());
    ScopedWorkingDir cwd(dir.path());
    RenderWindow window(256, 256);
    ASSERT_TRUE(window.ok()) << window.error();
    ScopedGameVar draw("drawbodies", "1");

    GameBodyFactory factory;
    factory.registerPrototypes();
    std::unique_ptr<Body> player(factory.create("player"));
    ASSERT_NE(dynamic_cast<Player*>(player.get()), nullptr);
    ASSERT_EQ(player->texture, "data/images/debugsmiley.tga");
    // The game's 16 by 16 body, eight times larger so the picture can be read.
    player->makeRectangleWhite(128, 128);
    player->setPosition(Vector(128, 128, 0));
    player->outlined = false;
    player->bHasGlow = false;

    window.begin2DPicture();
    window.renderer().drawBody(player.get());
    const std::string shot = dir.file("player.png");
    ASSERT_TRUE(window.saveScreenshot(shot));
    if (const char* keep = std::getenv("BX_KEEP_SCREENSHOTS"))
        window.saveScreenshot(std::string(keep) + "/player_smiley.png");

    // Two window pixels per texel; window y runs upwards: the eyes lie above the centre,
    // the grin below it.
    const Rgba leftEye = window.pixel(128 - 20, 128 + 18);
    const Rgba rightEye = window.pixel(128 + 20, 128 + 18);
    const Rgba grin = window.pixel(128, 128 - 36);
    const Rgba face = window.pixel(128, 128 - 8);
    EXPECT_TRUE(colourNear(leftEye, 40, 24, 0, 40)) << describe(leftEye);
    EXPECT_TRUE(colourNear(rightEye, 40, 24, 0, 40)) << describe(rightEye);
    EXPECT_TRUE(colourNear(grin, 40, 24, 0, 40)) << describe(grin);
    EXPECT_GT(face.r, 200) << describe(face);
    EXPECT_GT(face.g, 150) << describe(face);
    EXPECT_LT(face.b, 90) << describe(face);
    // Outside the round face the black window shows through.
    EXPECT_TRUE(colourNear(window.pixel(128 - 62, 128 + 62), 0, 0, 0, 10)) << describe(window.pixel(66, 190));
}
