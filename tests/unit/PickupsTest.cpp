/*
 * Checks the pickups a player collects (health, armour, cash), from single objects up to a loaded
 * level and a rendered picture. Most tests run on a windowless game whose clock they set by hand:
 * they place a pickup, call its touch handler with a toucher, then read the outcome from the
 * player, the pickup, the recorded sounds, the HUD texts and the live particle systems. Taking a
 * pickup hides it and stores the time it is due back, and a later think shows it again, so the
 * clock has to be set before the touch and again before the think. The second fixture writes its
 * own small map and drives it through console commands, real frames, saving and loading. The last
 * test draws into a render window and reads pixels back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/app/GameResourceBundle.h"
#include "core/console/GameVar.h"
#include "core/util/BasicTimer.h"
#include "core/world/TouchInfo.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "objects/Armour.h"
#include "objects/CashPickup.h"
#include "objects/GameBodyFactory.h"
#include "objects/Health.h"
#include "objects/MegaHealth.h"
#include "objects/QuickArmour.h"
#include "objects/QuickHealth.h"
#include "objects/RespawnableBody.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/TextParticleSystem.h"
#include "presentation/render/Renderer.h"
#include "support/NullSound.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"
#include "support/WindowlessGame.h"
#include "unit/GameRulesTestGame.h"

namespace {

// Each override stores the text and then calls the real HUD, so the code behind the messages still
// runs while a test can compare what was shown. The position given to announce is passed on but
// not recorded.
class RecordingHud : public GameHUD {
public:
    void showMessage(const std::string& text) override
    {
        messages.push_back(text);
        GameHUD::showMessage(text);
    }
    void announce(int position, const std::string& text) override
    {
        announcements.push_back(text);
        GameHUD::announce(position, text);
    }
    // Texts pile up in the order shown for the length of a test, so a test that loops over cases
    // clears this list before each touch.
    std::vector<std::string> messages;
    std::vector<std::string> announcements;
};

// A windowless Game with the real rules object driving the steps (not initialised), a player,
// a recording sound and HUD, and the shipped particle definitions.
class PickupsTest : public WindowlessGameTest {
protected:
    void SetUp() override
    {
        WindowlessGameTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so it has to be asked
        // about here before using a game that may not exist.
        if (HasFatalFailure())
            return;
        gravityVar = getGameVar("gravity");
        installRules();
        hud.createItems();
        // The singleton gets a pointer to the fixture's own HUD member, so texts shown through it
        // reach the recorder. The pointer is good for no longer than the fixture itself.
        GameplaySingleton* singleton = GameplaySingleton::instance();
        singleton->hud = &hud;
        // With a null definition liveSystemsOf would compare against null and count the wrong
        // systems, so SetUp stops here when the particle definitions did not load.
        ASSERT_NE(particleManager.findDefinition("megahealth"), nullptr);
        ASSERT_NE(particleManager.findDefinition("itemrespawn2"), nullptr);

        player = new Player();
        player->makeRectangleWhite(16, 16);
        player->setPosition(Vector(-200, 8, 0));
        player->mass = 100.0f;
        // The inverse is stored beside the mass and must be kept in step by hand: 1 / 100 = 0.01.
        player->invMass = 0.01f;
        // Moving the body through setPosition is followed by recomputing its world vertices and
        // then its bounds, before it joins the world. The other hand-placed bodies of this fixture
        // follow the same order.
        Body::updateWorldVertices(player);
        player->calculateBounds();
        game.setPlayer(player);
        add(player, false);
        // The player is reachable both through the game and through the singleton's resources;
        // both must name the same object, or the rules and the pickups could work on different
        // players.
        singleton->resources->player = player;
        player->health = 100;
        player->armour = 0;
    }

    // A pickup placed in the world at `at`, ready as the level would leave it.
    template <class Kind>
    Kind* place(const Vector& at, const std::map<std::string, std::string>& params = {})
    {
        Kind* pickup = new Kind();
        pickup->makeRectangleWhite(16, 16);
        pickup->setPosition(at);
        Body::updateWorldVertices(pickup);
        pickup->calculateBounds();
        // Level parameters go in before init and postInit, and the world gets the pickup last. The
        // order shows in the results: a Health is built with a delay of 5000 but has 20000 once
        // placed, and a MegaHealth already runs its effect when this returns.
        pickup->setParams(params);
        pickup->init();
        pickup->postInit();
        add(pickup, true);
        return pickup;
    }

    // Sets the game clock to ms after its start. Nothing is stepped by this: a pickup notices the
    // new time only when a test calls think or touch on it.
    void setTime(float ms)
    {
        BasicTimer& clock = GameplaySingleton::instance()->clock;
        clock.now = clock.start + ms;
    }

    // Adds to the tick counter before updateTicks reads it, so that the world step after it has
    // that much time to move bodies in. Unlike setTime, this really runs the world, collisions
    // included.
    void frame(float ms)
    {
        ticks += ms;
        game.updateTicks();
        game.updateWorld();
    }

    // Calls the handler directly, so the two bodies need not overlap and no collision test is
    // involved. The pickup is self and the toucher is other; the toucher may be null.
    void touch(Body* pickup, Body* toucher)
    {
        TouchInfo info;
        info.other = toucher;
        info.self = pickup;
        pickup->onTouch(&info);
    }

    // Texts of the floating-text systems alive now, oldest first.
    static std::vector<std::string> floatingTexts()
    {
        std::vector<std::string> out;
        for (ParticleSystem* system : particleManager.systems) {
            if (TextParticleSystem* text = dynamic_cast<TextParticleSystem*>(system)) {
                // The look of each text is checked along the way, so every test that asks for the
                // texts also covers font, size, shadow and scale. EXPECT is used because an ASSERT
                // cannot stand in a function that returns a value.
                EXPECT_EQ(text->font, "vera");
                EXPECT_EQ(text->fontSize, 12);
                EXPECT_TRUE(text->shadow);
                EXPECT_FLOAT_EQ(text->scale, 0.75f);
                out.push_back(text->text);
            }
        }
        return out;
    }

    // Systems are matched by the address of their shared definition. One that has stopped emitting
    // still counts while the manager keeps it, so callers compare counts before and after instead
    // of expecting a fixed number.
    static int liveSystemsOf(const std::string& id)
    {
        int n = 0;
        for (ParticleSystem* system : particleManager.systems)
            if (system->params == particleManager.findDefinition(id))
                ++n;
        return n;
    }

    GameVar* gravityVar = nullptr;
    RecordingHud hud;
    Player* player = nullptr;
};

using Strings = std::vector<std::string>;

// ---- the respawn cycle ----

TEST_F(PickupsTest, TakenPickupShowsAgainOnlyAtTheFirstThinkAfterItsTime)
{
    QuickHealth* pickup = place<QuickHealth>(Vector(0, 0, 0), {{"respawndelay", "5000"}, {"amount", "5"}});
    player->health = 50;
    // The touch stores clock plus delay as the due time: 1000 + 5000 = 6000. Health is lowered
    // first because a player at the maximum would leave the pickup alone.
    setTime(1000);
    touch(pickup, player);
    ASSERT_FALSE(pickup->visible);
    EXPECT_FLOAT_EQ(pickup->nextrespawn, 6000);
    EXPECT_TRUE(pickup->solid) << "hiding keeps the pickup's solidity";

    // Drops the sound of the taking, so that whatever is recorded from here on comes from the
    // respawn.
    sound->plays.clear();
    setTime(6000);
    pickup->think(0.2f);
    EXPECT_FALSE(pickup->visible) << "due at 6000: only strictly after it";
    EXPECT_TRUE(sound->plays.empty());

    const int bursts = liveSystemsOf("itemrespawn2");
    setTime(6000.5f);
    pickup->think(0.2f);
    EXPECT_TRUE(pickup->visible);
    ASSERT_EQ(sound->keys(), std::vector<int>{15});
    EXPECT_FLOAT_EQ(sound->plays[0].pos.x, pickup->renderpos.x);
    EXPECT_EQ(liveSystemsOf("itemrespawn2"), bursts + 1);
    // A new system goes to the end of the manager's list, so the last one is the burst just made.
    // Its origin and end point both lie 0.2 above the pickup's own z.
    ParticleSystem* pop = particleManager.systems.back();
    EXPECT_FLOAT_EQ(pop->origin.z, pickup->pos.z + 0.2f);
    EXPECT_FLOAT_EQ(pop->endPoint.z, pickup->pos.z + 0.2f);
}

// A pickup that is waiting to return must do nothing when touched: no gain, no sound, no message,
// and no new due time, which would push its return back with each touch.
TEST_F(PickupsTest, HiddenPickupIgnoresEveryToucher)
{
    // These are functions and not ready objects, so each pickup is placed only when its turn in
    // the loop comes.
    std::vector<std::function<RespawnableBody*()>> kinds = {
        [&] { return place<Health>(Vector()); },      [&] { return place<QuickHealth>(Vector()); },
        [&] { return place<MegaHealth>(Vector()); },  [&] { return place<Armour>(Vector()); },
        [&] { return place<QuickArmour>(Vector()); }, [&] { return place<CashPickup>(Vector()); },
    };
    for (auto& make : kinds) {
        RespawnableBody* pickup = make();
        // Health 1 and armour 0 leave room for a gain, so a refusal can come only from the pickup
        // being hidden.
        player->health = 1;
        player->armour = 0;
        pickup->visible = false;
        // A due time this far off cannot be confused with clock plus delay, so a touch that
        // restarted the wait would show up in the check below.
        pickup->nextrespawn = 1e9f;
        sound->plays.clear();
        hud.messages.clear();
        const int cash = player->properties.cash;
        touch(pickup, player);
        EXPECT_EQ(player->health, 1) << pickup->type;
        EXPECT_EQ(player->armour, 0) << pickup->type;
        EXPECT_EQ(player->properties.cash, cash) << pickup->type;
        EXPECT_FLOAT_EQ(pickup->nextrespawn, 1e9f) << pickup->type;
        EXPECT_TRUE(sound->plays.empty()) << pickup->type;
        EXPECT_TRUE(hud.messages.empty()) << pickup->type;
    }
}

// Taking needs both a body kind of 1 and an object that really is a Player. The impostor has the
// kind without the class, the stray has the class without the kind, and either one alone must be
// refused.
TEST_F(PickupsTest, OnlyThePlayerTakesPickups)
{
    Health* health = place<Health>(Vector());
    CashPickup* cash = place<CashPickup>(Vector());
    player->health = 10;
    // Something of the player's kind that is no Player, and a Player that is not of its kind.
    Body impostor;
    impostor.bodyKind = 1;
    GameBody enemy;
    Player stray;
    stray.bodyKind = 0;
    // The null entry is a touch with no other body, which the handlers must survive without giving
    // anything.
    for (Body* toucher : std::vector<Body*>{&impostor, &enemy, &stray, nullptr}) {
        touch(health, toucher);
        touch(cash, toucher);
    }
    EXPECT_TRUE(health->visible);
    EXPECT_TRUE(cash->visible);
    EXPECT_TRUE(cash->solid);
    EXPECT_EQ(player->health, 10);
    EXPECT_TRUE(sound->plays.empty());
}

TEST_F(PickupsTest, PickupWithRespawningOffStaysHiddenForGood)
{
    // With a delay of 1, a respawning pickup taken at 100 would be due at 101, before the first
    // think at 200. Cash is still hidden after all 40 thinks, so it is the respawning flag that
    // decides and not the delay.
    CashPickup* cash = place<CashPickup>(Vector(), {{"respawndelay", "1"}, {"amount", "3"}});
    setTime(100);
    touch(cash, player);
    ASSERT_FALSE(cash->visible);
    for (float t = 200; t < 200000; t += 5000) {
        setTime(t);
        cash->think(0.2f);
    }
    EXPECT_FALSE(cash->visible);
    EXPECT_EQ(player->properties.cash, 3);
    touch(cash, player);
    EXPECT_EQ(player->properties.cash, 3) << "collected cash gives nothing twice";
}

TEST_F(PickupsTest, RespawnTimeTravelsThroughSavedState)
{
    Health original;
    // This value fits a float exactly, so the six decimals written to the attribute lose nothing
    // and the value read back is the same.
    original.nextrespawn = 123456.5f;
    TiXmlElement custom("custom");
    original.writeState(&custom);
    ASSERT_NE(custom.Attribute("nextrespawn"), nullptr);
    EXPECT_STREQ(custom.Attribute("nextrespawn"), "123456.500000");

    Health restored;
    restored.readState(&custom);
    EXPECT_FLOAT_EQ(restored.nextrespawn, 123456.5f);

    // An older save without it: a hidden pickup comes back at its first think.
    custom.RemoveAttribute("nextrespawn");
    // The object still holds 123456.5 from the read before, so a missing attribute has to reset
    // the field and not leave it alone. A due time of 0 is already past at any later clock.
    restored.readState(&custom);
    EXPECT_FLOAT_EQ(restored.nextrespawn, 0);
}

// The attribute name is matched whatever its letter case. Text that gives no finite number becomes
// 0 and does not fall back to the built-in 5000. A NaN due time would compare false with every
// clock and an infinite one would never pass, so either would keep the pickup hidden for good.
TEST_F(PickupsTest, RespawnDelayFromTheLevel)
{
    struct Case {
        const char* text;
        float delay;
    } cases[] = {{"1500", 1500}, {" 250.5", 250.5f}, {"soon", 0}, {"", 0}, {"nan", 0}, {"inf", 0}};
    for (const Case& c : cases) {
        QuickArmour pickup;
        pickup.setParams({{"RespawnDelay", c.text}});
        EXPECT_FLOAT_EQ(pickup.respawndelay, c.delay) << '"' << c.text << '"';
    }
}

// Reading skips leading blanks, takes a sign and digits and stops at the first other character, so
// 4.9 gives 4 and x5 gives 0. Numbers too large for an int stop at its limits instead of wrapping
// round to the other sign.
TEST_F(PickupsTest, AmountReadsTheLeadingWholeNumber)
{
    struct Case {
        const char* text;
        int amount;
    } cases[] = {{"25", 25}, {"  12abc", 12}, {"-3", -3}, {"+7", 7}, {"x5", 0}, {"", 0}, {"4.9", 4},
                 {"99999999999999999999", INT_MAX}, {"-99999999999999999999", INT_MIN}};
    for (const Case& c : cases) {
        QuickHealth pickup;
        pickup.setParams({{"AMOUNT", c.text}});
        EXPECT_EQ(pickup.amount, c.amount) << '"' << c.text << '"';
    }
}

// ---- health and armour ----

TEST_F(PickupsTest, KindsAndDefaults)
{
    // These objects come straight from their constructors, without parameters or init. That is why
    // Health and Armour show a delay of 5000 here and 20000 in the tests that place them, and why
    // Armour starts with an amount of 0 and not 50.
    Health health;
    QuickHealth quickHealth;
    MegaHealth megaHealth;
    Armour armour;
    QuickArmour quickArmour;
    CashPickup cash;
    struct Row {
        RespawnableBody* body;
        const char* type;
        int kind;
        float delay;
        bool glow;
    } rows[] = {{&health, "health", 2, 5000, false},         {&quickHealth, "quickhealth", 2, 10000, false},
                {&megaHealth, "megahealth", 2, 5000, true},  {&armour, "armour", 3, 5000, false},
                {&quickArmour, "quickarmour", 3, 5000, false}, {&cash, "cashpickup", 0, 5000, true}};
    for (const Row& r : rows) {
        EXPECT_EQ(r.body->type, r.type);
        EXPECT_EQ(r.body->bodyKind, r.kind) << r.type;
        EXPECT_FLOAT_EQ(r.body->respawndelay, r.delay) << r.type;
        EXPECT_EQ(r.body->bHasGlow, r.glow) << r.type;
        EXPECT_TRUE(r.body->thinks) << r.type;
        EXPECT_FLOAT_EQ(r.body->thinkInterval, 200) << r.type;
        EXPECT_TRUE(r.body->hitFlags.has(kHitFlagShotsPass)) << r.type;
        EXPECT_FALSE(r.body->showdamage) << r.type;
        if (r.body != &cash) {
            EXPECT_FALSE(r.body->outlined) << r.type;
        }
        EXPECT_EQ(r.body->respawning, r.body != &cash) << r.type;
        // The caller owns what newInstance returns, hence the unique_ptr.
        std::unique_ptr<Body> made(r.body->newInstance());
        EXPECT_EQ(made->type, r.type) << "a fresh object of the same class";
    }
    EXPECT_EQ(health.amount, 50);
    EXPECT_EQ(quickHealth.amount, 20);
    EXPECT_EQ(armour.amount, 0);
    EXPECT_EQ(cash.amount, 0);
    EXPECT_TRUE(cash.textured);
    EXPECT_EQ(cash.texture, "data/images/cash.png");
    EXPECT_EQ(cash.glowSteps, 2);
    EXPECT_TRUE(health.textured);
    // MegaHealth is a Health by inheritance, so a search for Health objects by dynamic_cast finds
    // it too.
    EXPECT_NE(dynamic_cast<Health*>(&megaHealth), nullptr);
    RespawnableBody base;
    EXPECT_EQ(base.type, "respawnablebody");
}

TEST_F(PickupsTest, FactoryMakesEachPickupKind)
{
    GameBodyFactory factory;
    // The factory creates bodies from registered prototypes, so this has to come before the first
    // create.
    factory.registerPrototypes();
    for (const char* name : {"cashpickup", "health", "quickhealth", "megahealth", "armour", "quickarmour"}) {
        std::unique_ptr<Body> made(factory.create(name));
        ASSERT_NE(dynamic_cast<RespawnableBody*>(made.get()), nullptr) << name;
        EXPECT_EQ(made->type, name);
    }
    // The name of the base class is not registered, so create falls back to a default body.
    // Anything it prints on the way is captured and stays out of the test output.
    StdoutCapture out;
    std::unique_ptr<Body> bare(factory.create("respawnablebody"));
    EXPECT_EQ(bare->type, "default") << "the base is never made from a level";
}

TEST_F(PickupsTest, PlayerAtTheLimitLeavesThePickupAlone)
{
    // Health and armour stand exactly on their maximum, which already counts as full. A full
    // player leaves the pickup visible for later, and the refusal is silent.
    player->properties.maxHealth = 100;
    player->properties.maxArmour = 100;
    player->health = 100;
    player->armour = 100;
    std::vector<RespawnableBody*> pickups = {place<Health>(Vector()), place<QuickHealth>(Vector()),
                                             place<MegaHealth>(Vector()), place<Armour>(Vector()),
                                             place<QuickArmour>(Vector())};
    for (RespawnableBody* pickup : pickups) {
        touch(pickup, player);
        EXPECT_TRUE(pickup->visible) << pickup->type;
    }
    EXPECT_EQ(player->health, 100);
    EXPECT_EQ(player->armour, 100);
    EXPECT_TRUE(sound->plays.empty());
    EXPECT_TRUE(hud.messages.empty());
    EXPECT_TRUE(floatingTexts().empty());
}

TEST_F(PickupsTest, HealthTopsUpToTheMaximumAndAnnouncesItself)
{
    player->properties.maxHealth = 100;
    // 90 + 50 would be 140; the result is cut to the maximum of 100, and the pickup is used up
    // even though only 10 of its 50 were needed.
    player->health = 90;
    Health* health = place<Health>(Vector(40, 20, 0));
    setTime(3000);
    touch(health, player);
    EXPECT_EQ(player->health, 100);
    EXPECT_FALSE(health->visible);
    EXPECT_FLOAT_EQ(health->nextrespawn, 3000 + 20000);
    ASSERT_EQ(sound->keys(), std::vector<int>{18});
    EXPECT_FLOAT_EQ(sound->plays[0].pos.x, 40);
    EXPECT_EQ(hud.messages, Strings{"Health"});
    EXPECT_EQ(floatingTexts(), Strings{"Health"});
}

// A quick health of negative amount takes health away; taking the last of it kills.
TEST_F(PickupsTest, APoisonedQuickHealthKillsAtNoHealthLeft)
{
    player->properties.maxHealth = 100;
    struct Case {
        int health;
        const char* amount;
        int after;
        bool dead;
    };
    // The sum has no lower limit here: 80 - 30 = 50 lives, 30 - 30 = 0 already kills, and 10 - 500
    // leaves -490 on the dead player.
    const Case cases[] = {{80, "-30", 50, false}, {30, "-30", 0, true}, {10, "-500", -490, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        player->health = c.health;
        // The earlier cases may have killed the player, so both flags are reset or a later case
        // would start with a dead one.
        player->dead = player->dying = false;
        QuickHealth* pickup = place<QuickHealth>(Vector(40, 20, 0), {{"amount", c.amount}});
        touch(pickup, player);
        EXPECT_EQ(player->health, c.after);
        EXPECT_EQ(player->dead, c.dead);
    }
}

// A quick armour of negative amount takes armour away, down to none: the HUD showed armour
// below 0, and the next hit took that much more health on top of its own damage.
TEST_F(PickupsTest, AQuickArmourOfNegativeAmountTakesArmourDownToNone)
{
    player->properties.maxHealth = 100;
    player->properties.maxArmour = 100;
    const struct {
        int armour;
        const char* amount;
        int after;
    } cases[] = {{50, "-30", 20}, {10, "-100", 0}, {0, "-2147483648", 0}};
    // Each case needs a fresh pickup, as the one before is hidden after its touch and would ignore
    // the next. In the last case 0 plus the smallest int still fits an int, and the result is then
    // raised to 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        player->armour = c.armour;
        player->health = 100;
        QuickArmour* pickup = place<QuickArmour>(Vector(40, 20, 0), {{"amount", c.amount}});
        touch(pickup, player);
        EXPECT_FALSE(pickup->visible);
        EXPECT_EQ(player->armour, c.after);
        player->takeDamage(10, DamageType::pistol);
        // Armour takes the damage first and health pays the rest. With 20 armour left a hit of 10
        // costs no health, so it stays at 100; with 0 left it costs all 10 and leaves 90.
        EXPECT_EQ(player->health, 100 - std::max(0, 10 - c.after)) << "the hit after it";
    }
}

TEST_F(PickupsTest, EachKindGivesItsAmountWithItsOwnAnnouncement)
{
    struct Case {
        std::function<RespawnableBody*()> make;
        int health, armour;
        int key;
        Strings messages, texts;
    };
    player->properties.maxHealth = 150;
    player->properties.maxArmour = 100;
    // All cases start from 10 health and 10 armour: Health gives 10 + 50 = 60, a quick health of
    // 15 gives 25, MegaHealth fills up to 150, Armour gives 60 and a quick armour of 7 gives 17.
    // MegaHealth floats two texts, its own and then Health's, but shows a single HUD message.
    std::vector<Case> cases = {
        {[&] { return place<Health>(Vector()); }, 60, 10, 18, {"Health"}, {"Health"}},
        {[&] { return place<QuickHealth>(Vector(), {{"amount", "15"}}); }, 25, 10, 18, {"Quick Health"},
         {"Quick Health"}},
        {[&] { return place<MegaHealth>(Vector()); }, 150, 10, 29, {"MegaHealth"}, {"MegaHealth", "Health"}},
        {[&] { return place<Armour>(Vector()); }, 10, 60, 16, {"Armour"}, {"Armour"}},
        {[&] { return place<QuickArmour>(Vector(), {{"amount", "7"}}); }, 10, 17, 16, {"Quick Armour"},
         {"Quick Armour"}},
    };
    for (const Case& c : cases) {
        // Clears the texts of the case before, since floatingTexts returns all that are alive.
        // This has to happen before the pickup is made, or it would delete the effect a MegaHealth
        // starts in its init.
        particleManager.destroyAllSystems();
        RespawnableBody* pickup = c.make();
        player->health = 10;
        player->armour = 10;
        sound->plays.clear();
        hud.messages.clear();
        touch(pickup, player);
        EXPECT_FALSE(pickup->visible) << pickup->type;
        EXPECT_EQ(player->health, c.health) << pickup->type;
        EXPECT_EQ(player->armour, c.armour) << pickup->type;
        EXPECT_EQ(sound->keys(), std::vector<int>{c.key}) << pickup->type;
        EXPECT_EQ(hud.messages, c.messages) << pickup->type;
        EXPECT_EQ(floatingTexts(), c.texts) << pickup->type;
    }
}

TEST_F(PickupsTest, StandardPickupsIgnoreTheLevelButQuickOnesFollowIt)
{
    // The same attributes go to both sorts. Health and Armour end up with 50 and 20000 in spite of
    // them, while the quick kinds keep what the level says.
    const std::map<std::string, std::string> level = {{"amount", "10"}, {"respawndelay", "1000"},
                                                      {"outline", "true"}};
    // The limits lie well above the values used, so no result below is shaped by the cap.
    player->properties.maxHealth = 500;
    player->properties.maxArmour = 500;

    Health* health = place<Health>(Vector(), level);
    EXPECT_EQ(health->amount, 50);
    EXPECT_FLOAT_EQ(health->respawndelay, 20000);
    EXPECT_FALSE(health->outlined);
    Armour* armour = place<Armour>(Vector(), level);
    EXPECT_EQ(armour->amount, 50);
    EXPECT_FLOAT_EQ(armour->respawndelay, 20000);

    QuickHealth* quick = place<QuickHealth>(Vector(), level);
    player->health = 100;
    setTime(500);
    touch(quick, player);
    EXPECT_EQ(player->health, 110);
    // Taken at 500 with a delay of 1000, the pickup is due at 1500; 1501 is used because the clock
    // must be past the due time and not just equal to it.
    setTime(1501);
    quick->think(0.2f);
    EXPECT_TRUE(quick->visible) << "back 1000 ms after being taken";

    // Without an amount a quick armour still goes, giving nothing.
    QuickArmour* empty = place<QuickArmour>(Vector());
    player->armour = 5;
    touch(empty, player);
    EXPECT_FALSE(empty->visible);
    EXPECT_EQ(player->armour, 5);
}

TEST_F(PickupsTest, ArmourIsCappedAtTheUpgradeMaximumWhateverTheHealth)
{
    player->properties.maxHealth = 100;
    player->properties.maxArmour = 80;
    // Health is full and armour is not: Armour looks at the armour alone. 45 + 50 = 95 is then cut
    // to the maximum of 80.
    player->health = 100;
    player->armour = 45;
    Armour* armour = place<Armour>(Vector());
    touch(armour, player);
    EXPECT_EQ(player->armour, 80);
    EXPECT_FALSE(armour->visible);
}

TEST_F(PickupsTest, MegaHealthEffectLivesWhileItWaits)
{
    player->properties.maxHealth = 300;
    player->health = 1;
    MegaHealth* mega = place<MegaHealth>(Vector(10, 20, 0));
    ASSERT_NE(mega->effect, nullptr) << "started at init";
    // Kept aside because the pickup drops its own pointer later, while the particle manager holds
    // on to the system.
    ParticleSystem* first = mega->effect;
    EXPECT_FLOAT_EQ(first->origin.z, 0.2f);
    EXPECT_TRUE(first->emitting);

    setTime(1000);
    touch(mega, player);
    EXPECT_EQ(player->health, 300) << "to the full maximum from any lower health";
    // MegaHealth has no fixed amount of its own; after the touch it equals the player's maximum.
    EXPECT_EQ(mega->amount, 300);
    // The touch only hides the pickup; it is the next think that stops the effect and clears the
    // pointer. The stopped system stays in the manager's list, which is why it can still be read
    // through first.
    setTime(1100);
    mega->think(0.2f);
    EXPECT_EQ(mega->effect, nullptr);
    EXPECT_FALSE(first->emitting) << "stopped, fading out";
    EXPECT_NE(std::find(particleManager.systems.begin(), particleManager.systems.end(), first),
              particleManager.systems.end());

    // Due at 1000 + 20000 = 21000, so one millisecond more is the first moment that brings it
    // back.
    setTime(1000 + 20000 + 1);
    mega->think(0.2f);
    ASSERT_TRUE(mega->visible);
    ASSERT_NE(mega->effect, nullptr) << "a new one on respawn";
    EXPECT_NE(mega->effect, first);
    EXPECT_TRUE(mega->effect->emitting);
}

// The manager can delete its systems while a pickup still points at one. The think after that has
// to end with a null pointer, without stopping a system that is already gone.
TEST_F(PickupsTest, MegaHealthSurvivesItsEffectBeingDeletedUnderIt)
{
    player->health = 1;
    MegaHealth* mega = place<MegaHealth>(Vector());
    ASSERT_NE(mega->effect, nullptr);
    particleManager.destroyAllSystems();
    touch(mega, player);
    mega->think(0.2f);
    EXPECT_EQ(mega->effect, nullptr);
}

// ---- cash ----

TEST_F(PickupsTest, CashGoesToThePlayerAndTheCollectedPickupStopsBlocking)
{
    CashPickup* cash = place<CashPickup>(Vector(5, 5, 0), {{"amount", "7"}});
    // Gives the cash the mass that dropped cash has, so that the zeros checked below can come only
    // from the collecting.
    cash->mass = 10;
    cash->invMass = 0.1f;
    touch(cash, player);
    EXPECT_EQ(player->properties.cash, 7);
    EXPECT_FALSE(cash->visible);
    EXPECT_FALSE(cash->solid);
    EXPECT_FLOAT_EQ(cash->mass, 0);
    EXPECT_FLOAT_EQ(cash->invMass, 0);
    EXPECT_EQ(sound->keys(), std::vector<int>{kSoundCash}) << "the player's sound, none of the pickup's own";
    EXPECT_EQ(hud.messages, Strings{"Cash"});
    EXPECT_EQ(floatingTexts(), Strings{"Cash"});
    // A collected pickup is hidden and made harmless to movement but not removed, so pointers to
    // it stay usable while the level lasts.
    EXPECT_NE(std::find(game.bodies.begin(), game.bodies.end(), cash), game.bodies.end())
        << "stays in the world until the level goes";
}

TEST_F(PickupsTest, CashWithoutAmountIsStillCollected)
{
    CashPickup* cash = place<CashPickup>(Vector());
    touch(cash, player);
    EXPECT_FALSE(cash->visible);
    EXPECT_EQ(player->properties.cash, 0);
    EXPECT_EQ(hud.messages, Strings{"Cash"});
}

TEST_F(PickupsTest, CashReachingAnUpgradeStepAnnouncesTheUpgrade)
{
    // 45 + 5 lands exactly on 50, and reaching the step is enough. The upgrade goes out through
    // announce, so the list of messages still holds Cash alone, and the cash sound comes before
    // the upgrade sound.
    player->properties.cash = 45;
    CashPickup* cash = place<CashPickup>(Vector(), {{"amount", "5"}});
    touch(cash, player);
    EXPECT_EQ(player->properties.cash, 50);
    EXPECT_EQ(sound->keys(), (std::vector<int>{kSoundCash, kSoundUpgrade}));
    EXPECT_EQ(hud.messages, Strings{"Cash"});
    ASSERT_EQ(hud.announcements.size(), 1u);
    EXPECT_NE(hud.announcements[0].find("Upgraded to Level 1"), std::string::npos);
}

// Refusing a collider means that the two do not block each other, not that the touch is lost: the
// player still collects cash he runs through.
TEST_F(PickupsTest, CashRefusesOnlyThePlayerAsACollider)
{
    CashPickup cash;
    Body wall;
    GameBody enemy;
    enemy.bodyKind = 0;
    EXPECT_FALSE(cash.canCollideWith(player));
    EXPECT_TRUE(cash.canCollideWith(&wall));
    EXPECT_TRUE(cash.canCollideWith(&enemy));
    Health health;
    EXPECT_TRUE(health.canCollideWith(player)) << "other pickups accept every body";
}

// Cash lying in the way: the player runs through it, a pushed block is stopped by it.
TEST_F(PickupsTest, PlayerRunsThroughCashThatBlocksEverythingElse)
{
    CashPickup* cash = place<CashPickup>(Vector(0, 8, 0), {{"amount", "2"}});
    // With mass and solidity the cash can block and be pushed, so passing through it is owed to
    // canCollideWith and not to a body without substance.
    cash->mass = 10;
    cash->invMass = 0.1f;
    cash->solid = true;

    player->setPosition(Vector(-40, 8, 0));
    Body::updateWorldVertices(player);
    player->calculateBounds();
    player->vel = Vector(200, 0, 0);
    for (int i = 0; i < 12; ++i) {
        // The velocity is renewed before each frame, so the final check on it sees what the last
        // frame did, while the distance covered shows any stop on the way. Twelve frames of 25 ms
        // make 0.3 s; at 200 units a second that leads from -40 to about 20, past the cash at 0.
        player->vel = Vector(200, 0, 0);
        frame(25);
    }
    EXPECT_EQ(player->properties.cash, 2) << "collected on the way";
    EXPECT_GT(player->pos.x, 10) << "not stopped at the cash";
    EXPECT_NEAR(player->vel.x, 200, 1e-3) << "not pushed back";

    // A second pile, and a block of the world's other movers pushed into it.
    CashPickup* pile = place<CashPickup>(Vector(0, 200, 0), {{"amount", "1"}});
    pile->mass = 10;
    pile->invMass = 0.1f;
    Body* block = new Body();
    block->makeRectangleWhite(16, 16);
    block->setPosition(Vector(-40, 200, 0));
    block->mass = 10;
    block->invMass = 0.1f;
    Body::updateWorldVertices(block);
    block->calculateBounds();
    add(block, true);
    // The block gets its velocity once and is then left to the solver, so the speed found on the
    // pile afterwards was handed over in the collision.
    block->vel = Vector(200, 0, 0);
    for (int i = 0; i < 12; ++i)
        frame(25);
    EXPECT_TRUE(pile->visible);
    EXPECT_GT(pile->vel.x, 1) << "the block pushed the cash";
    EXPECT_LT(block->pos.x, pile->pos.x) << "and did not pass through it";
}

TEST_F(PickupsTest, DroppedCashFliesApartFromOnePoint)
{
    const Vector at(100, 50, 0);
    const size_t before = game.bodies.size();
    // Asks for three coins with speeds between 150 and 200, all starting at the same point; each
    // coin is worth 1.
    dropCash(3, 150, 200, at);
    std::vector<CashPickup*> dropped;
    for (Body* body : game.bodies)
        if (CashPickup* cash = dynamic_cast<CashPickup*>(body))
            dropped.push_back(cash);
    ASSERT_EQ(dropped.size(), 3u);
    EXPECT_EQ(game.bodies.size(), before + 3);
    for (CashPickup* cash : dropped) {
        EXPECT_EQ(cash->amount, 1);
        EXPECT_FLOAT_EQ(cash->mass, 10);
        EXPECT_FLOAT_EQ(cash->invMass, 0.1f);
        EXPECT_TRUE(cash->solid);
        EXPECT_FLOAT_EQ(cash->pos.x, 100);
        EXPECT_FLOAT_EQ(cash->pos.y, 50);
        ASSERT_EQ(cash->worldVertices.size(), 4u);
        EXPECT_NEAR(cash->worldVertices[1].x - cash->worldVertices[0].x, 16, 1e-3);
        // Vertices 0 and 2 are opposite corners, so their mean is the centre. This shows that the
        // world vertices were brought to the drop point along with the position.
        EXPECT_NEAR((cash->worldVertices[0].x + cash->worldVertices[2].x) / 2, 100, 1e-3);
        const float speed = std::sqrt(cash->vel.x * cash->vel.x + cash->vel.y * cash->vel.y);
        // The small allowance is for rounding when the speed is put together again from its two
        // parts.
        EXPECT_GE(speed, 150 - 1e-3);
        EXPECT_LT(speed, 200);
        EXPECT_FLOAT_EQ(cash->gravitymultiplier, 1);
        // A dropped coin has to be in the quad tree and in the active list at once, or it would
        // not take part in collisions and movement.
        EXPECT_NE(cash->quadTreeNode, nullptr);
        EXPECT_NE(std::find(game.activeBodies.begin(), game.activeBodies.end(), cash), game.activeBodies.end());
    }
    // Rules out that all three coins share the same sideways speed; two of them may still be
    // equal.
    EXPECT_FALSE(dropped[0]->vel.x == dropped[1]->vel.x && dropped[1]->vel.x == dropped[2]->vel.x);

    // A count of zero or below adds no body.
    dropCash(0, 150, 200, at);
    dropCash(-2, 150, 200, at);
    EXPECT_EQ(game.bodies.size(), before + 3);

    // The player collects a dropped coin like a placed one.
    touch(dropped[0], player);
    EXPECT_EQ(player->properties.cash, 1);
}

// ---- in a level of the running game ----

std::string levelObject(const std::string& type, const std::string& idname, float x, float y,
                        const std::string& attributes = "")
{
    auto corner = [](float cx, float cy) {
        return "<v origin=\"" + std::to_string(cx) + "," + std::to_string(cy) +
               ",0\" colour=\"255,255,255,255\" texcoords=\"0,0\"/>";
    };
    // The default type is the floor, 800 by 40; the other types are 16 by 16. The given x and y
    // are the lowest corner, so the floor at (-200, -40) reaches from x -200 to 600 with its top
    // at y 0, where the other objects stand.
    const float w = type == "default" ? 800 : 16;
    const float h = type == "default" ? 40 : 16;
    // The floor alone is solid and no entity. An outline is asked for on every object, so that a
    // test can see the pickups which turn it off.
    return "<P type=\"" + type + "\" idname=\"" + idname +
           "\"><params targets=\"\" solid=\"" + (type == "default" ? "true" : "false") +
           "\" entity=\"" + (type == "default" ? "false" : "true") +
           "\" outlined=\"true\" outlinecolour=\"0,0,0,255\" outlinewidth=\"1\" texhscale=\"1\" texhshift=\"0\" "
           "texvscale=\"1\" texvshift=\"0\" texrotate=\"0\" texture=\"\" textured=\"false\" visible=\"true\" "
           "z-shift=\"0\" mass=\"0\"/><verts>" +
           corner(x, y) + corner(x + w, y) + corner(x + w, y + h) + corner(x, y + h) + "</verts><attributes>" +
           attributes + "</attributes></P>";
}

// The pickups stand 50 apart from x 100 to 350, each 16 wide, so a player walking from the start
// reaches them one at a time. The amount and delay in tuned also go to health and armour, where
// they must have no effect.
std::string pickupLevel()
{
    const std::string tuned = "<a name=\"amount\" value=\"10\"/><a name=\"respawndelay\" value=\"1000\"/>";
    return "<Level><Objects>" + levelObject("default", "floor", -200, -40) +
           levelObject("spawnpoint", "start", 0, 0, "<a name=\"startpoint\" value=\"true\"/>") +
           levelObject("health", "health", 100, 0, tuned) + levelObject("quickhealth", "quick", 150, 0, tuned) +
           levelObject("armour", "armour", 200, 0, tuned) +
           levelObject("quickarmour", "quickarmour", 250, 0,
                       "<a name=\"amount\" value=\"5\"/><a name=\"respawndelay\" value=\"3000\"/>") +
           levelObject("megahealth", "mega", 300, 0) +
           levelObject("cashpickup", "cash", 350, 0, "<a name=\"amount\" value=\"4\"/>") + "</Objects></Level>";
}

class PickupLevelTest : public RunningGameTest {
protected:
    // The map file has to be in place before SetUp asks for it with the map command.
    void prepare() override { writeFile("maps/pickups.xml", pickupLevel()); }

    void SetUp() override
    {
        RunningGameTest::SetUp();
        if (HasFatalFailure())
            return;
        run("map pickups");
        ASSERT_TRUE(gameInstance.levelLoaded);
    }

    // A wrong name or type is reported but the null is still returned, so callers check the
    // pointer with an ASSERT before they use it.
    template <class Kind>
    Kind* find(const std::string& idname)
    {
        Kind* found = dynamic_cast<Kind*>(findByIdName(idname));
        EXPECT_NE(found, nullptr) << idname;
        return found;
    }

    // Gives the pickup a direct touch by the player wherever he stands, so one test can take
    // several pickups without walking.
    void take(Body* pickup)
    {
        TouchInfo info;
        info.other = player;
        info.self = pickup;
        pickup->onTouch(&info);
    }
};

TEST_F(PickupLevelTest, LevelLoaderLeavesTheStandardPickupsFixed)
{
    Health* health = find<Health>("health");
    QuickHealth* quick = find<QuickHealth>("quick");
    Armour* armour = find<Armour>("armour");
    MegaHealth* mega = find<MegaHealth>("mega");
    CashPickup* cash = find<CashPickup>("cash");
    ASSERT_TRUE(health && quick && armour && mega && cash);
    EXPECT_EQ(health->amount, 50);
    EXPECT_FLOAT_EQ(health->respawndelay, 20000);
    EXPECT_FALSE(health->outlined) << "off even where the level asks for one";
    EXPECT_EQ(armour->amount, 50);
    EXPECT_FLOAT_EQ(armour->respawndelay, 20000);
    EXPECT_EQ(quick->amount, 10);
    EXPECT_FLOAT_EQ(quick->respawndelay, 1000);
    EXPECT_EQ(cash->amount, 4);
    EXPECT_NE(mega->effect, nullptr) << "sparkles from the start";

    // 20 + 50 = 70 leaves room below the maximum, so the MegaHealth taken next still has something
    // to give.
    player->properties.maxHealth = 100;
    player->health = 20;
    take(health);
    EXPECT_EQ(player->health, 70);
    take(mega);
    EXPECT_EQ(player->health, 100);
    const int cashBefore = player->properties.cash;
    take(cash);
    EXPECT_EQ(player->properties.cash, cashBefore + 4);
    // Pickups think every 200 ms, so 500 ms is long enough for the think that releases the effect.
    play(500);
    EXPECT_EQ(mega->effect, nullptr) << "let go within a think of being taken";
}

// Here the touch comes from the world's own collision handling, not from a direct call. The player
// starts at x 70, left of the pickup that begins at x 100.
TEST_F(PickupLevelTest, PlayerMovingOntoAPickupTakesIt)
{
    Health* health = find<Health>("health");
    ASSERT_NE(health, nullptr);
    player->properties.maxHealth = 100;
    player->health = 30;
    player->setPosition(Vector(70, 10, 0));
    // Ends as soon as the pickup is taken; the limit of 40 frames turns a miss into a failed check
    // instead of an endless loop.
    for (int i = 0; i < 40 && health->visible; ++i) {
        player->vel = Vector(150, 0, 0);
        frame();
    }
    EXPECT_FALSE(health->visible);
    EXPECT_EQ(player->health, 80);
}

TEST_F(PickupLevelTest, HiddenPickupComesBackAtItsSavedTimeAfterLoading)
{
    QuickArmour* pickup = find<QuickArmour>("quickarmour");
    ASSERT_NE(pickup, nullptr);
    // Lets the clock run first, so that the due time differs clearly from the bare delay of 3000
    // and a delay started afresh on loading could be told from the saved time.
    play(1000);
    player->armour = 0;
    take(pickup);
    ASSERT_FALSE(pickup->visible);
    const float due = pickup->nextrespawn;
    EXPECT_NEAR(due, gameTime() + 3000, 1);

    run("savegame pickups1");
    // The command only marks a save as pending; the following frame carries it out, which the
    // check after it confirms.
    frame();
    ASSERT_FALSE(gameInstance.pendingSave);
    // Plays on after saving, so the load has to take the clock back as well as the pickup.
    play(2000);

    run("loadgame pickups1");
    // Looked up again by name, because the earlier pointer belongs to the level as it was before
    // loading.
    QuickArmour* restored = find<QuickArmour>("quickarmour");
    ASSERT_NE(restored, nullptr);
    EXPECT_FALSE(restored->visible) << "hidden when saved";
    EXPECT_FLOAT_EQ(restored->nextrespawn, due);
    // Runs up to 100 ms before the due time to show that the pickup is still hidden. The bound on
    // the frames ends the loop if the clock stands still after loading.
    for (int i = 0; i < 4000 && gameTime() < due - 100; ++i)
        frame();
    ASSERT_GE(gameTime(), due - 100) << "the clock runs on after loading";
    EXPECT_FALSE(restored->visible) << "not a fresh delay, but not early either";
    // From at most 100 ms before the due time this goes on about 300 ms past it, longer than the
    // think interval of 200, so a think is sure to fall after it.
    play(400);
    EXPECT_TRUE(restored->visible);
}

// Cash as the renderer draws it: the factory's default object with its own texture, shown
// large: a gold coin on the black window.
TEST(PickupImages, CashIsDrawnAsAGoldCoin)
{
    TempDir dir;
    // Works in a copy of the game directory and makes that the working directory, so relative
    // paths such as the cash texture's resolve there.
    copyGameDir(dir.path());
    ScopedWorkingDir cwd(dir.path());
    RenderWindow window(256, 256);
    ASSERT_TRUE(window.ok()) << window.error();
    ScopedGameVar draw("drawbodies", "1");

    GameBodyFactory factory;
    factory.registerPrototypes();
    std::unique_ptr<Body> cash(factory.create("cashpickup"));
    ASSERT_NE(dynamic_cast<CashPickup*>(cash.get()), nullptr);
    // A square of 128 around the centre of the 256 window covers 64 to 192 in both directions,
    // which the pixel positions below rely on.
    cash->makeRectangleWhite(128, 128);
    cash->setPosition(Vector(128, 128, 0));
    // Outline and glow would add colours of their own around the coin, so both are off and the
    // pixels come from the texture alone.
    cash->outlined = false;
    cash->bHasGlow = false;

    window.begin2DPicture();
    window.renderer().drawBody(cash.get());
    ASSERT_TRUE(window.saveScreenshot(dir.file("cash.png")));
    // If the variable is set, a second copy goes to that directory, apart from the one in the
    // temporary directory.
    if (const char* keep = std::getenv("BX_KEEP_SCREENSHOTS"))
        window.saveScreenshot(std::string(keep) + "/cash_pickup.png");

    // The rim of the coin is gold; outside the round coin the black window shows.
    const Rgba rim = window.pixel(128 - 50, 128);
    EXPECT_GT(rim.r, 180) << describe(rim);
    EXPECT_GT(rim.g, 120) << describe(rim);
    EXPECT_LT(rim.b, 100) << describe(rim);
    // The point (66, 190) is inside the drawn square but 62 away from the centre in both
    // directions, about 88 in all, so beyond a round coin of radius 64. Black there means that the
    // corners of the texture are not painted.
    EXPECT_TRUE(colourNear(window.pixel(128 - 62, 128 + 62), 0, 0, 0, 10)) << describe(window.pixel(66, 190));
}

} // namespace
