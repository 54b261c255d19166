// Values a hostile level author, save file or console line can hand the game, through the real
// readers and the real running game: each ends bounded, with its message where it came from a
// definition file. The sanitizer build turns any overflow on the way into a failure.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "core/console/GameVar.h"
#include "core/resources/ResourceManager.h"
#include "core/util/Bounds.h"
#include "core/util/StringUtil.h"
#include "core/world/BodyFactory.h"
#include "core/world/TouchInfo.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameHUD.h"
#include "gameplay/weapons/WeaponDefinitions.h"
#include "objects/QuickArmour.h"
#include "objects/enemies/EnemyBase.h"
#include "objects/QuickHealth.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/hud/TextHudItem.h"
#include "presentation/render/CharacterDescriptor.h"
#include "presentation/render/Font.h"
#include "presentation/render/ImageFontRenderer.h"
#include "presentation/sound/Sound.h"
#include "support/TestFiles.h"
#include "unit/GameRulesTestGame.h"

namespace {

// The inventory's ceiling for ammunition given above a weapon's own maximum.
const int kAmmoCap = 999;

TEST(SaturatingArithmetic, HoldsEveryResultInsideItsType)
{
    struct Case {
        int got;
        int want;
    };
    const Case cases[] = {
        {saturatingAdd(INT_MAX, 1), INT_MAX},
        {saturatingAdd(INT_MIN, -1), INT_MIN},
        {saturatingAdd(40, 2), 42},
        {saturatingSub(INT_MIN, 1), INT_MIN},
        {saturatingSub(0, INT_MIN), INT_MAX},
        {saturatingSub(5, 7), -2},
        {saturatingMul(INT_MAX, 2), INT_MAX},
        {saturatingMul(INT_MIN, -1), INT_MAX},
        {saturatingMul(-65536, 65536), INT_MIN},
        {saturatingMul(-3, 4), -12},
        {boundedFloatToInt(1e30), INT_MAX},
        {boundedFloatToInt(-1e30), INT_MIN},
        {boundedFloatToInt(std::nan("")), 0},
        {boundedFloatToInt(HUGE_VAL), INT_MAX},
        {boundedFloatToInt(-7.9), -7},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
    EXPECT_EQ(finiteFloat(1e300), FLT_MAX);
    EXPECT_EQ(finiteFloat(-1e300), -FLT_MAX);
    EXPECT_EQ(finiteFloat(HUGE_VAL, 3.0f), 3.0f);
    EXPECT_EQ(finiteFloat(std::nan("")), 0.0f);
    EXPECT_EQ(parseLeadingFloat("inf"), 0.0f);
    EXPECT_EQ(parseLeadingFloat("-1e999"), 0.0f);
    EXPECT_EQ(parseLeadingFloat("1e39"), FLT_MAX);
    EXPECT_EQ(parseLeadingFloat("  2.5x"), 2.5f);
}

// The real game in a window on the shipped test level, with files and commands as the player's
// machine would see them.
class HostileValuesTest : public RunningGameTest {
protected:
    void SetUp() override
    {
        RunningGameTest::SetUp();
        if (HasFatalFailure())
            return;
        run("map test");
        ASSERT_TRUE(gameInstance.levelLoaded);
        frame();
    }

    void TearDown() override
    {
        // Other tests expect the shipped weapon numbers.
        weaponDefinitions = shippedWeaponDefinitions();
        RunningGameTest::TearDown();
    }

    // The first element below `at` that carries `attribute`.
    static TiXmlElement* elementWith(TiXmlElement* at, const char* attribute)
    {
        if (!at)
            return nullptr;
        if (at->Attribute(attribute))
            return at;
        for (TiXmlElement* child = at->FirstChildElement(); child; child = child->NextSiblingElement())
            if (TiXmlElement* found = elementWith(child, attribute))
                return found;
        return nullptr;
    }

    // Saves, lets `edit` change the player's part of the file, and loads it again.
    void loadEditedSave(const std::function<void(TiXmlElement* playerPart)>& edit)
    {
        run("savegame hostile");
        frame();
        TiXmlDocument save;
        ASSERT_TRUE(save.LoadFile("saves/hostile.xml"));
        TiXmlElement* playerPart = save.RootElement()->FirstChildElement("Player");
        ASSERT_NE(playerPart, nullptr);
        edit(playerPart);
        ASSERT_TRUE(save.SaveFile("saves/hostile.xml"));
        ASSERT_TRUE(gameInstance.loadGame("hostile"));
        player = dynamic_cast<Player*>(gameInstance.player);
        ASSERT_NE(player, nullptr);
    }

    void setOnPlayer(TiXmlElement* playerPart, const char* attribute, const char* value)
    {
        TiXmlElement* element = elementWith(playerPart, attribute);
        ASSERT_NE(element, nullptr) << "the save has no \"" << attribute << "\"";
        element->SetAttribute(attribute, value);
    }

public:
    template <class Kind>
    void touchNewPickup(const std::string& amount)
    {
        Kind pickup;
        pickup.setParams({{"amount", amount}});
        TouchInfo info;
        info.self = &pickup;
        info.other = player;
        pickup.onTouch(&info);
    }
};

TEST_F(HostileValuesTest, ConsoleAndPickupAmountsSaturate)
{
    struct Case {
        const char* what;
        std::vector<std::string> commands;
        std::function<void(HostileValuesTest&)> after;
        std::function<int(Player*)> value;
        int want;
    };
    const std::vector<Case> cases = {
        {"cash given past the top", {"give cash 2147483647", "give cash 2147483647"}, nullptr,
         [](Player* p) { return p->properties.cash; }, INT_MAX},
        {"cash taken past the bottom", {"give cash -2147483648", "give cash -99999999999"}, nullptr,
         [](Player* p) { return p->properties.cash; }, 0},
        {"a cash amount beyond an int", {"give cash 99999999999999"}, nullptr,
         [](Player* p) { return p->properties.cash; }, INT_MAX},
        {"health lowered by a pickup", {"give health -2147483647"},
         [](HostileValuesTest& t) { t.touchNewPickup<QuickHealth>("-99999999999"); },
         [](Player* p) { return p->health; }, INT_MIN},
        // Down to none: armour below 0 would add itself to the next hit.
        {"armour lowered by a pickup", {"give armour -2147483647"},
         [](HostileValuesTest& t) { t.touchNewPickup<QuickArmour>("-99999999999"); },
         [](Player* p) { return p->armour; }, 0},
        {"ammunition given past the top", {"give shotgun", "give shotgunammo 2147483647", "give shotgunammo"}, nullptr,
         [](Player* p) { return p->inventory.getAmmo(3); }, kAmmoCap},
        {"an upgrade level past the top", {"upgrade swarm 2147483647", "upgrade health 2147483647", "upgrade health"},
         nullptr, [](Player* p) { return p->properties.healthLevel <= 5 && p->properties.swarmLevel <= 5; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->properties.cash = 0;
        player->health = 100;
        player->armour = 0;
        for (const std::string& command : c.commands)
            run(command);
        if (c.after)
            c.after(*this);
        EXPECT_EQ(c.value(player), c.want);
        frame();
    }
    EXPECT_GE(player->properties.getCashToNextLevel(), 0);
}

// A level's armour pickup of a negative amount leaves the player with armour below none; the
// next hit took that much health again on top of its own.
TEST_F(HostileValuesTest, ArmourBelowNoneTakesNoExtraHealth)
{
    // A quick armour stops at none, but a saved armour or "give armour" can still be below it.
    for (int armour : {-50, INT_MIN}) {
        SCOPED_TRACE(armour);
        player->health = 100;
        player->armour = armour;
        player->takeDamage(10, DamageType::pistol);
        EXPECT_EQ(player->health, 90);
        EXPECT_FALSE(player->dying);
        EXPECT_EQ(player->armour, 0);
        frame();
    }
}

// A damage factor edited below none in a save (the shooter's quad factor, or the invincibility's
// factor of the one hit) made every hit a negative one, and a negative hit healed: a shot of 10
// with a factor of -4 gave 40 health, past the maximum.
TEST_F(HostileValuesTest, AHitBelowNoneHurtsNothingAndHealsNothing)
{
    GameBody* grunt = dynamic_cast<GameBody*>(gameInstance.bodyFactory->create("meleegrunt"));
    ASSERT_NE(grunt, nullptr);
    grunt->makeRectangleWhite(16, 16);
    EnemyBase::placeInWorld(grunt, Vector(player->pos.x + 20, player->pos.y, 0));
    grunt->health = 50;
    grunt->maxhealth = 50;
    player->damagefactor = -4.0f;
    const Vector from(player->pos.x + 10, player->pos.y, 0);
    hitScanAttack(from, from + Vector(200, 0, 0), player, nullptr, 0, scaledShotDamage(player, 10), DamageType::pistol);
    EXPECT_EQ(grunt->health, 50) << "the player's edited quad factor healed the grunt";

    player->health = 100;
    player->armour = 20;
    player->hasinvinc = true;
    player->invinctime = gameTime() + 5000;
    player->damagetakenfactor = -3.0f;
    player->takeDamage(10, DamageType::pistol);
    EXPECT_EQ(player->health, 100) << "the edited invincibility factor healed the player";
    EXPECT_EQ(player->armour, 20);
    EXPECT_FALSE(player->dying);

    // A hit above none still hurts as before.
    player->damagetakenfactor = 0.5f;
    player->takeDamage(40, DamageType::pistol);
    EXPECT_EQ(player->health + player->armour, 100);
}

TEST_F(HostileValuesTest, HealthGivenAtOrBelowZeroKillsAndTheNextSaveStillLoads)
{
    for (const char* command : {"give health 0", "give health -40", "give health -99999999999"}) {
        SCOPED_TRACE(command);
        run("give health 100");
        run("savegame nohealth");
        frame();
        run(command);
        EXPECT_TRUE(player->dying) << "walks on with no health";
        // The dead are not saved, so the save made before is kept; one of a player with no
        // health was written over it, and refused at its load.
        run("savegame nohealth");
        frame();
        EXPECT_TRUE(gameInstance.loadGame("nohealth"));
        player = dynamic_cast<Player*>(gameInstance.player);
        ASSERT_NE(player, nullptr);
        EXPECT_GT(player->health, 0);
        EXPECT_FALSE(player->dying);
    }
    run("give health 1");
    EXPECT_FALSE(player->dying);
    EXPECT_EQ(player->health, 1);
}

TEST_F(HostileValuesTest, SavedValuesNearTheLimitsStayBounded)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> saved;
        std::function<void(Player*)> act;
        std::function<bool(Player*)> bounded;
    };
    const std::vector<Case> cases = {
        {"a huge damage factor",
         {{"damagefactor", "1e30"}},
         [](Player*) {},
         [](Player* p) { return p->scaleOutgoingDamage(10000) == INT_MAX && p->scaleOutgoingDamage(-5) == INT_MIN; }},
        {"a damage factor beyond a float",
         {{"damagefactor", "1e999"}},
         [](Player*) {},
         [](Player* p) { return p->damagefactor == 0.0f && p->scaleOutgoingDamage(100) == 0; }},
        {"health at the top, then healed",
         {{"health", "99999999999"}, {"maxhealth", "2147483647"}},
         [](Player* p) { p->GameBody::giveHealth(INT_MAX); },
         [](Player* p) { return p->health == INT_MAX; }},
        {"health at the bottom, then hurt",
         {{"health", "-99999999999"}, {"takedamage", "true"}},
         [](Player* p) {
             p->godMode = false;
             p->takeDamage(INT_MAX, 1);
         },
         [](Player* p) { return p->health == INT_MIN; }},
        {"armour at the bottom, then hit",
         {{"armour", "-2147483648"}, {"takedamage", "true"}},
         [](Player* p) {
             p->godMode = false;
             p->health = 100;
             p->takeDamage(50, 1);
         },
         [](Player* p) { return p->armour == 0 && p->health <= 100; }},
        {"an invincibility factor beyond an int",
         {{"hasinvinc", "true"}, {"damagetakenfactor", "3e38"}, {"takedamage", "true"}, {"invinctime", "1e38"}},
         [](Player* p) {
             p->godMode = false;
             p->health = 100;
             p->takeDamage(100, 1);
         },
         [](Player* p) { return p->health == INT_MIN || p->dying || p->inlimbo || p->health <= 100; }},
        {"lives at the bottom, then killed",
         {{"numlives", "-2147483648"}},
         [](Player* p) { p->GameBody::die(); },
         [](Player* p) { return p->numlives == INT_MIN; }},
        {"power-up timers far in the future",
         {{"hasquad", "true"}, {"quadtime", "3e38"}, {"hasinvinc", "true"}, {"invinctime", "-3e38"}},
         [](Player*) {},
         // No longer than one just taken.
         [](Player* p) { return p->quadtime <= gameTime() + kPowerUpMilliseconds && p->invinctime < 0.0f; }},
        {"cash at the top, then more",
         {{"cash", "2147483647"}},
         [](Player* p) { p->addCash(5); },
         [](Player* p) { return p->properties.cash == INT_MAX && p->properties.getCashToNextLevel() == 0; }},
        {"cash at the bottom",
         {{"cash", "-2147483648"}},
         [](Player*) {},
         [](Player* p) { return p->properties.getCashToNextLevel() == INT_MAX; }},
        {"a weapon slot at the top, then the next weapon",
         {{"activeweap", "2147483647"}},
         [](Player* p) {
             p->inventory.nextWeapon();
             p->inventory.activeSlot = INT_MIN;
             p->inventory.previousWeapon();
         },
         [](Player* p) { return p->inventory.activeSlot >= 1 && p->inventory.activeSlot <= 10; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadEditedSave([&](TiXmlElement* playerPart) {
            for (const auto& entry : c.saved)
                setOnPlayer(playerPart, entry.first, entry.second);
        });
        c.act(player);
        EXPECT_TRUE(c.bounded(player));
        // The HUD shows whatever was loaded without a conversion out of range.
        frame();
        frame();
    }
}

// The game clock and the race timer as a save may give them: start and now a float's width
// apart, so the game time is infinite.
TEST_F(HostileValuesTest, SavedClocksFarApartKeepTheGameDrawing)
{
    for (const char* timer : {"3.4e38,-3.4e38,0,1000,true", "-3.4e38,3.4e38,3.4e38,1e38,true", "1e39,nan,inf,-1e39,true"}) {
        SCOPED_TRACE(timer);
        run("savegame clocks");
        frame();
        TiXmlDocument save;
        ASSERT_TRUE(save.LoadFile("saves/clocks.xml"));
        save.RootElement()->SetAttribute("timer", timer);
        save.RootElement()->SetAttribute("raceactive", "true");
        save.RootElement()->SetAttribute("racetimer", timer);
        ASSERT_TRUE(save.SaveFile("saves/clocks.xml"));
        ASSERT_TRUE(gameInstance.loadGame("clocks"));
        player = dynamic_cast<Player*>(gameInstance.player);
        ASSERT_NE(player, nullptr);
        run("give quad");
        run("give invincibility");
        run("fireplayer 100,100,0 50");
        for (int i = 0; i < 10; ++i)
            frame();
        EXPECT_FALSE(std::isnan(gameTime()));
    }
}

TEST_F(HostileValuesTest, SavedAmmunitionAndIdsSaturate)
{
    player->inventory.ammo[3] = 1;
    loadEditedSave([&](TiXmlElement* playerPart) {
        TiXmlElement* ammo = elementWith(playerPart, "a3");
        ASSERT_NE(ammo, nullptr);
        ammo->SetAttribute("a3", "99999999999");
    });
    // Held to the most a pickup could reach.
    EXPECT_EQ(player->inventory.getAmmo(3), kAmmoCap);
    player->inventory.addAmmo(3, INT_MAX);
    EXPECT_EQ(player->inventory.getAmmo(3), kAmmoCap);

    run("savegame ids");
    frame();
    TiXmlDocument save;
    ASSERT_TRUE(save.LoadFile("saves/ids.xml"));
    save.RootElement()->SetAttribute("nextbodyid", "99999999999");
    ASSERT_TRUE(save.SaveFile("saves/ids.xml"));
    ASSERT_TRUE(gameInstance.loadGame("ids"));
    EXPECT_EQ(gameInstance.nextBodyId, INT_MAX);
    Body* late = gameInstance.bodyFactory->create("namedpoint");
    late->makeRectangleWhite(8, 8);
    gameInstance.spawnBody(late);
    EXPECT_EQ(late->autoid, INT_MAX);
    EXPECT_EQ(gameInstance.nextBodyId, INT_MAX);
}

// Each definition file with values far outside what the game can use: read by the real reader,
// clamped, and reported once with the file and the element.
TEST_F(HostileValuesTest, DefinitionValuesAreClampedAndReportedOnce)
{
    struct Case {
        const char* file;
        std::string content;
        std::function<void()> read;
        std::string message;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"data/weapons.xml",
         "<weapons><pistol damage=\"99999999999\" delay=\"400\" knockback=\"20\" range=\"8096\" dualdamage=\"15\" "
         "dualdelay=\"250\" dualknockback=\"15\"/><shotgun numshots=\"2147483647\" damage=\"10\" delay=\"-1e30\" "
         "knockback=\"8\" range=\"1e999\" spread=\"180\"/><grenade damage=\"120\" delay=\"800\" radius=\"72\" "
         "mass=\"5\" lifetime=\"2500\" speed=\"320\" bounceenergy=\"40\"/></weapons>",
         [this] { run("reloadweapondefs"); },
         "data/weapons.xml: <shotgun> \"numshots\" 2147483647 is out of range 0..100, using 100",
         [] {
             EXPECT_EQ(weaponDefinitions.shotgun.numshots, 100);
             EXPECT_EQ(weaponDefinitions.pistol.damage, 10000);
             EXPECT_EQ(weaponDefinitions.shotgun.delay, 0.0f);
             EXPECT_EQ(weaponDefinitions.shotgun.range, 0.0f) << "a non-number reads as 0";
             EXPECT_EQ(weaponDefinitions.grenade.bounceenergy, 1.0f);
         }},
        {"data/particles/hostile.xml",
         "<particles><hostile id=\"hostile\" maxParticles=\"2147483647\" initialParticles=\"99999999999\" "
         "flowRate=\"2000000000\" glowSteps=\"-5\" particleLifeTime=\"1\"/></particles>",
         [] { particleManager.loadDefinitions("data/particles/hostile.xml"); },
         "data/particles/hostile.xml: <hostile> \"maxParticles\" 2147483647 is out of range 0..10000, using 10000",
         [] {
             ParticleSystemParams* def = particleManager.findDefinition("hostile");
             ASSERT_NE(def, nullptr);
             EXPECT_EQ(def->maxParticles, 10000);
             EXPECT_EQ(def->initialParticles, 10000);
             EXPECT_EQ(def->flowRate, 100000);
             EXPECT_EQ(def->glowSteps, 0);
         }},
        {"data/fonts/hostile.xml",
         "<font><descriptors><glyph charcode=\"0\" image=\"vera_12.png\" x=\"2147483647\" y=\"-2147483648\" "
         "width=\"2147483647\" height=\"99999999999\" top=\"7\" xadvance=\"1e999\"/></descriptors>"
         "<imageindex><image filename=\"vera_12.png\"/></imageindex></font>",
         [] {
             Font font;
             ASSERT_TRUE(font.load("hostile.xml"));
             CharacterDescriptor* glyph = font.descriptor(0);
             ASSERT_NE(glyph, nullptr);
             EXPECT_EQ(glyph->x, 4096);
             EXPECT_EQ(glyph->y, 0);
             EXPECT_EQ(glyph->width, 4096);
             EXPECT_EQ(glyph->height, 4096);
             EXPECT_EQ(glyph->top, 7);
             EXPECT_FLOAT_EQ(glyph->s2, 32.0f);
             EXPECT_FLOAT_EQ(glyph->t2, -16.0f);
         },
         "data/fonts/hostile.xml: <glyph> \"x\" 2147483647 is out of range 0..4096, using 4096", nullptr},
        {"data/sounds/hostile.xml",
         "<sounds><sound id=\"99999999999\" path=\"data/sounds/test/test.ogg\" channel=\"99999999999\" "
         "volume=\"-7\"/></sounds>",
         [] { gameInstance.sound->loadSoundDefs("data/sounds/hostile.xml"); },
         "data/sounds/hostile.xml: <sound> \"channel\" 2147483647 is out of range -1..255, using 255",
         [] { gameInstance.sound->playKey(INT_MAX, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(c.file, c.content);
        std::string log;
        {
            StdoutCapture out;
            c.read();
            c.read();
            log = out.text();
        }
        EXPECT_EQ(occurrences(log, c.message), 1) << log;
        if (c.check)
            c.check();
    }
}

TEST_F(HostileValuesTest, AHugeShotgunWithQuadDamageFiresABoundedShot)
{
    writeFile("data/weapons.xml", "<weapons><shotgun numshots=\"2147483647\" damage=\"2147483647\" delay=\"900\" "
                                  "knockback=\"8\" range=\"900\" spread=\"180\"/></weapons>");
    {
        StdoutCapture quiet;
        run("reloadweapondefs");
    }
    run("give shotgun");
    run("give shotgunammo 50");
    run("give megaquad");
    EXPECT_EQ(player->scaleOutgoingDamage(weaponDefinitions.shotgun.damage), 80000);
    const std::size_t before = particleManager.systems.size();
    ASSERT_TRUE(player->inventory.weaponAt(4));
    player->inventory.fire(player, player->pos, Vector(1, 0, 0), gameTime(), 4);
    const std::size_t made = particleManager.systems.size() - before;
    EXPECT_GT(made, 0u);
    EXPECT_LE(made, 100u * 4) << "a few effects per pellet, at most 100 pellets";
    EXPECT_EQ(player->inventory.getAmmo(3), 49);
    frame();
}

TEST_F(HostileValuesTest, ConsoleNumbersBeyondAnIntSaturate)
{
    run("setvolume 99999999999");
    run("volumeup 2147483647");
    run("volumeup 2147483647");
    EXPECT_EQ(gameInstance.sound->volume(), 128);
    run("volumedown 99999999999");
    EXPECT_EQ(gameInstance.sound->volume(), 0);
    run("con_height 1e999");
    // Colour channels past a float reach the renderer's byte conversion.
    run("con_colour 1e39,-1e39,inf,nan");
    run("maxgibs 99999999999");
    EXPECT_EQ(getGameVar("maxgibs")->intValue, INT_MAX);
    EXPECT_EQ(getGameVar("con_height")->floatValue, 0.0f);
    // Drawn open, with the hostile height and colour.
    gameInstance.console->open = true;
    frame();
    frame();
    gameInstance.console->open = false;
}

// The mixing frequency from the configuration or the console: SDL_mixer converts every loaded
// sound for the device, and at 1 Hz or two billion that conversion overflows its size or writes
// out of bounds.
TEST_F(HostileValuesTest, MixerFrequenciesOutOfRangeAreHeldToWhatTheMixerHandles)
{
    Sound* sound = dynamic_cast<Sound*>(gameInstance.sound);
    ASSERT_NE(sound, nullptr);
    struct Case {
        const char* variable;
        const char* value;
        int want;
        const char* message;
    };
    const Case cases[] = {
        {"soundfrequency", "2000000000", 96000, "soundfrequency 2000000000 is out of range 8000..96000, using 96000"},
        {"soundfrequency", "1", 8000, "soundfrequency 1 is out of range 8000..96000, using 8000"},
        {"soundfrequency", "-99999999999", 8000, "soundfrequency -2147483648 is out of range 8000..96000, using 8000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " " + c.value);
        std::string log;
        {
            StdoutCapture out;
            run(std::string(c.variable) + " " + c.value);
            run("soundrestart");
            run("playsound");
            log = out.text();
        }
        EXPECT_EQ(occurrences(log, c.message), 1) << log;
        EXPECT_EQ(getGameVar(c.variable)->intValue, c.want);
        EXPECT_TRUE(sound->mixerOpen);
        frame();
        // Back to the shipped settings for the next case.
        run("soundfrequency 22050");
        run("soundrestart");
    }
    EXPECT_TRUE(sound->mixerOpen);
}

// A font whose glyphs advance as far as a descriptor may give, and a long message (a level's
// message body may carry any text): the measured width passes what an int holds.
TEST_F(HostileValuesTest, AMessageWiderThanAnIntStaysInsideTheWindow)
{
    std::string glyphs;
    for (int code = 0; code < 128; ++code)
        glyphs += "<glyph charcode=\"" + std::to_string(code) +
                  "\" image=\"vera_12.png\" width=\"9\" height=\"12\" xadvance=\"99999\"/>";
    writeFile("data/fonts/wide.xml", "<font><descriptors>" + glyphs +
                                         "</descriptors><imageindex><image filename=\"vera_12.png\"/></imageindex></font>");
    ImageFontRenderer fonts;
    {
        StdoutCapture out;
        ASSERT_TRUE(fonts.addFont("wide.xml", "vera", 18));
        EXPECT_EQ(occurrences(out.text(), "data/fonts/wide.xml: <glyph> \"xadvance\" 99999 is out of range -4096..4096, "
                                      "using 4096"),
                  1);
    }
    const std::string message(600000, 'W');
    fonts.selectFont("vera", 18);
    ASSERT_GT(fonts.textWidth(message), 2147483647.0f);

    GameHUD hud;
    hud.measureFonts = &fonts;
    hud.createItems();
    hud.resize(640, 480);
    hud.showMessage(message);
    hud.showWeaponName(1);
    hud.weaponNameText->setText(message);
    hud.draw(gameInstance.getRenderer(), 0.0f);
    EXPECT_EQ(hud.messageText->x, 0);
    EXPECT_EQ(hud.weaponNameText->x, 0);
}

// A file the fuzzer found: an attribute value of UTF-8 first bytes running to the end of the
// file. TinyXML steps over a whole sequence at its first byte, past the text's terminating NUL.
// Placed right before an unreadable page, the text shows any read beyond its end.
TEST(XmlTextEnd, TextEndingInTheFirstByteOfACharacterIsParsedWithinIt)
{
    const std::string text = readFile(std::string(BX_SOURCE_DIR) + "/tests/fuzz/corpus/variables/utf8_lead_at_end.xml");
    ASSERT_FALSE(text.empty());
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t pages = (text.size() + 1 + page - 1) / page + 1;
    void* map = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    char* guard = static_cast<char*>(map) + (pages - 1) * page;
    ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
    char* at = guard - (text.size() + 1);
    std::memcpy(at, text.c_str(), text.size() + 1);
    for (const std::string& ending : {std::string(""), std::string("<g"), std::string("<v a=\"")}) {
        SCOPED_TRACE(ending);
        // The same text, and shorter ones ending in a first byte after other markup.
        char* start = at;
        std::string variant;
        if (!ending.empty()) {
            variant = "<gamevars>" + ending + "\xc3";
            start = guard - (variant.size() + 1);
            std::memcpy(start, variant.c_str(), variant.size() + 1);
        }
        TiXmlDocument document;
        parseXmlText(document, start, std::strlen(start));
        EXPECT_TRUE(document.Error());
    }
    munmap(map, pages * page);
}

} // namespace
