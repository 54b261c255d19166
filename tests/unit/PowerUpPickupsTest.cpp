/*
 * Loads a small generated level into a running game and checks what its pickups do to the player,
 * to enemies, and to sound, HUD text and save games. The fixture writes the level, loads it and
 * runs one frame; a test then looks pickups up by idname and mostly hands them a toucher directly,
 * letting game time pass with play() where delays matter. Sounds are checked by swapping a
 * recorder into the game, which has to happen before the touch in question and is undone in
 * TearDown. Separate tests at the end need no game: they compare the pickup pictures with their
 * generator's output and check their size and transparency.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/world/BodyFactory.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/WeaponMappings.h"
#include "objects/AmmoBase.h"
#include "objects/Invincibility.h"
#include "objects/MegaQuadDamage.h"
#include "objects/QuadDamage.h"
#include "objects/ScreenWiper.h"
#include "objects/WeaponBase.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/hud/TextHudItem.h"
#include "support/NullSound.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"
#include "unit/GameRulesTestGame.h"

namespace {

// Builds one level object as XML: a rectangle with (x, y) as its low corner, growing by w and h.
// The attributes text goes in as ready-made XML, so several attr() results can be joined with +.
// Nothing is escaped, so a quote or an ampersand in an argument would break the level file.
std::string object(const std::string& type, const std::string& idname, float x, float y, float w, float h,
                   const std::string& attributes = "", bool solid = false)
{
    // std::to_string writes a float with six decimals, so 400 becomes "400.000000".
    auto corner = [](float cx, float cy) {
        return "<v origin=\"" + std::to_string(cx) + "," + std::to_string(cy) +
               ",0\" colour=\"255,255,255,255\" texcoords=\"0,0\"/>";
    };
    return "<P type=\"" + type + "\" idname=\"" + idname + "\"><params targets=\"\" solid=\"" +
           (solid ? "true" : "false") +
           "\" entity=\"true\" outlined=\"false\" outlinecolour=\"0,0,0,255\" outlinewidth=\"1\" texhscale=\"1\" "
           "texhshift=\"0\" texvscale=\"1\" texvshift=\"0\" texrotate=\"0\" texture=\"\" textured=\"false\" "
           "visible=\"true\" z-shift=\"0\" mass=\"0\"/><verts>" +
           corner(x, y) + corner(x + w, y) + corner(x + w, y + h) + corner(x, y + h) + "</verts><attributes>" +
           attributes + "</attributes></P>";
}

// A pickup drawn with a picture over its whole face.
std::string texturedObject(const std::string& type, const std::string& idname, float x, float y, float size,
                           const std::string& texture)
{
    // Here the texture coordinate comes in as ready text, because each corner needs its own.
    auto corner = [](float cx, float cy, const char* tc) {
        return "<v origin=\"" + std::to_string(cx) + "," + std::to_string(cy) +
               ",0\" colour=\"255,255,255,255\" texcoords=\"" + tc + "\"/>";
    };
    // The four corners take 0,0, 1,0, 1,1 and 0,1 in the same order as the vertices, so the
    // picture covers the square exactly once.
    return "<P type=\"" + type + "\" idname=\"" + idname +
           "\"><params targets=\"\" solid=\"false\" entity=\"true\" outlined=\"false\" outlinecolour=\"0,0,0,255\" "
           "outlinewidth=\"1\" texhscale=\"1\" texhshift=\"0\" texvscale=\"1\" texvshift=\"0\" texrotate=\"0\" "
           "texture=\"" + texture + "\" textured=\"true\" visible=\"true\" z-shift=\"0\" mass=\"0\"/><verts>" +
           corner(x, y, "0,0") + corner(x + size, y, "1,0") + corner(x + size, y + size, "1,1") +
           corner(x, y + size, "0,1") + "</verts><attributes></attributes></P>";
}

// One entry for the attributes argument of object(). The name is written with its case as given,
// and the level uses that to mix "weapontype" and "WeaponType".
std::string attr(const std::string& name, const std::string& value)
{
    return "<a name=\"" + name + "\" value=\"" + value + "\"/>";
}

// Pickups well away from the start, so only the touches a test makes reach them.
std::string armouryLevel()
{
    // The floor runs from x -200 to 1800 with its top at y 0, and the start is at x 0. The nearest
    // pickup is "shown" at x 100, raised to y 60; the rest begin at x 400. Many entries are odd on
    // purpose: a shotgun whose weapontype is railgun, attribute names in other cases, an amount
    // written as "  +7 rockets", missing or unknown weapon names and amounts below 0. Tests depend
    // on these exact idnames and values, so a change here has to be matched there.
    return "<Level><Objects>" + object("default", "floor", -200, -40, 2000, 40, "", true) +
           object("spawnpoint", "start", 0, 0, 16, 16, attr("startpoint", "true")) +
           object("quad", "quad", 400, 0, 16, 16) +
           object("megaquad", "megaquad", 440, 0, 16, 16) +
           object("invincibility", "invinc", 480, 0, 16, 16) +
           object("quad", "slowquad", 520, 0, 16, 16, attr("respawndelay", "10000")) +
           object("screenwiper", "wiper", 800, 0, 16, 16) +
           texturedObject("megaquad", "shown", 100, 60, 48, "data/images/megaquad.png") +
           object("shotgun", "asrail", 560, 0, 16, 16, attr("weapontype", "railgun") + attr("ammo", "3")) +
           object("rocketlauncher", "launcher", 600, 0, 16, 16,
                  attr("WeaponType", "rocketlauncher") + attr("Ammo", "  +7 rockets")) +
           object("railgun", "capitals", 620, 0, 16, 16, attr("weapontype", "Railgun")) +
           object("railgun", "noweapon", 640, 0, 16, 16) +
           object("railgunammo", "rails", 660, 0, 16, 16, attr("ammotype", "railgun") + attr("ammo", "5")) +
           object("shotgunammo", "rockets", 680, 0, 16, 16, attr("AmmoType", "rocketlauncher")) +
           object("chaingunammo", "noammotype", 700, 0, 16, 16) +
           object("chaingunammo", "badammo", 720, 0, 16, 16, attr("ammotype", "bfg")) +
           object("grenadelauncher", "minusone", 740, 0, 16, 16, attr("weapontype", "grenadelauncher") + attr("ammo", "-1")) +
           object("grenadelauncherammo", "minusthree", 760, 0, 16, 16,
                  attr("ammotype", "grenadelauncher") + attr("ammo", "-3")) + "</Objects></Level>";
}

// Remembers the keys played; plays nothing.
class RecordingSound : public NullSound {
public:
    // The position and the last argument are dropped; just the key number is kept, in the order
    // played.
    int playKeyAt(int key, const Vector&, int) override
    {
        keys.push_back(key);
        return 0;
    }
    // Keys pile up over all touches since recordSounds(). Tests compare the whole list, so an
    // extra sound fails as surely as a missing one; clear it to start counting afresh.
    std::vector<int> keys;
};

// An enemy kind that shrugs off touch hazards and the wiper's blow.
class HazardProofBody : public GameBody {
public:
    // Every type but hazard is let through, so the wiper test counts on the blow being put to the
    // body as hazard damage.
    bool canBeDamagedBy(int damageType) override { return damageType != DamageType::hazard; }
};

// Gives each test a freshly loaded armoury level, plus helpers to find pickups, touch them, place
// enemies and listen to sounds.
class PowerUpPickups : public RunningGameTest {
protected:
    // The file has to be on disk before SetUp() runs "map armoury". The report test also expects
    // this path in its messages.
    void prepare() override { writeFile("maps/armoury.xml", armouryLevel()); }

    void SetUp() override
    {
        RunningGameTest::SetUp();
        // A fatal failure inside the base SetUp() returns from that function alone, so without
        // this check the map command would run on a game that did not start.
        if (HasFatalFailure())
            return;
        run("map armoury");
        ASSERT_TRUE(gameInstance.levelLoaded);
        frame();
    }

    void TearDown() override
    {
        // The recorder is null unless the test called recordSounds(). The real sound goes back
        // before the recorder is deleted and before the base class shuts down, so the game is not
        // left pointing at a deleted object.
        if (recording) {
            gameInstance.sound = realSound;
            delete recording;
        }
        RunningGameTest::TearDown();
    }

    // Call this at most once in a test: a second call would store the first recorder as the real
    // sound and lose the true one.
    void recordSounds()
    {
        realSound = gameInstance.sound;
        recording = new RecordingSound();
        gameInstance.sound = recording;
    }

    // The cast gives null both when no object has this idname and when the object is of another
    // class. The EXPECT marks the test as failed but lets it run on, so a caller that uses the
    // pointer needs its own ASSERT.
    template <class Kind>
    Kind* pickup(const std::string& idname)
    {
        Kind* found = dynamic_cast<Kind*>(findByIdName(idname));
        EXPECT_NE(found, nullptr) << idname;
        return found;
    }

    // Calls the pickup's touch handler directly, so distance and collision play no part and the
    // toucher can be a body that was never put into the level. The TouchInfo lives on the stack
    // and is gone once the call returns.
    static void touch(Body* pickupBody, Body* toucher)
    {
        TouchInfo info;
        info.other = toucher;
        info.self = pickupBody;
        pickupBody->onTouch(&info);
    }

    // A damageable enemy-side block standing at x.
    template <class Kind = GameBody>
    Kind* spawnEnemy(float x, int health, unsigned side = kSideEnemy)
    {
        // The body is handed to the game by spawnBody() and is not deleted here. The position is
        // set before the world vertices and bounds are worked out, so that these match where the
        // body stands.
        Kind* enemy = new Kind();
        enemy->makeRectangleWhite(16, 16);
        enemy->mass = 0.0f;
        enemy->invMass = 0.0f;
        enemy->setPosition(Vector(x, 8, 0));
        Body::updateWorldVertices(enemy);
        enemy->calculateBounds();
        enemy->takedamage = true;
        enemy->health = health;
        // A side of 0 gives a body on neither side, which the wiper test uses as its neutral one.
        enemy->sideFlags.set(side);
        gameInstance.spawnBody(enemy);
        return enemy;
    }

    // Gives an empty string when there is no HUD or no message item, so a comparison fails with a
    // readable result instead of crashing.
    std::string hudMessage() const
    {
        GameHUD* hud = gameplayHud();
        return hud && hud->messageText ? hud->messageText->text : "";
    }

    // Set while the recorder stands in for it; this class does not own it.
    ISound* realSound = nullptr;
    // Owned here and deleted in TearDown(); non-null means that the game's sound is swapped.
    RecordingSound* recording = nullptr;
};

// Takes the mega quad first and the plain quad second: the factor stays at the larger 8 while the
// timer starts again. With factor 8, 10 points of outgoing damage become 80.
TEST_F(PowerUpPickups, TimedPowersGoOnlyToThePlayerAndKeepTheLargerDamageFactor)
{
    QuadDamage* quad = pickup<QuadDamage>("quad");
    MegaQuadDamage* mega = pickup<MegaQuadDamage>("megaquad");
    Invincibility* invinc = pickup<Invincibility>("invinc");
    ASSERT_TRUE(quad && mega && invinc);
    // These objects carry no respawndelay in the level, so the values are the classes' own
    // defaults in milliseconds.
    EXPECT_EQ(quad->respawndelay, 30000.0f);
    EXPECT_EQ(mega->respawndelay, 30000.0f);
    EXPECT_EQ(invinc->respawndelay, 60000.0f);
    EXPECT_TRUE(quad->bHasGlow && mega->bHasGlow && invinc->bHasGlow);
    EXPECT_EQ(quad->bodyKind, 0);

    // A body that is no player, even one of the player's kind, changes nothing.
    GameBody stranger;
    stranger.bodyKind = 1;
    touch(quad, &stranger);
    EXPECT_TRUE(quad->visible);
    EXPECT_FALSE(player->hasquad);

    touch(mega, player);
    EXPECT_FALSE(mega->visible);
    EXPECT_TRUE(player->hasquad);
    EXPECT_EQ(player->damagefactor, 8.0f);
    // Five seconds pass so that a restarted timer can be told from one that just kept running.
    play(5000);
    touch(quad, player);
    EXPECT_FALSE(quad->visible);
    EXPECT_EQ(player->damagefactor, 8.0f) << "a quad taken during a mega quad lowered the factor";
    EXPECT_NEAR(player->quadtime - gameTime(), 30000.0f, 1.0f) << "the quad did not restart the 30 s";
    EXPECT_EQ(player->scaleOutgoingDamage(10), 80);

    // Touching it again while hidden does nothing.
    const float quadEnd = player->quadtime;
    // With a second gone, a repeated grant would push quadtime later and show up in the
    // comparison.
    play(1000);
    touch(quad, player);
    EXPECT_EQ(player->quadtime, quadEnd);

    touch(invinc, player);
    EXPECT_FALSE(invinc->visible);
    EXPECT_TRUE(player->hasinvinc);
    // A factor of 0 turns the 50 points of rocket damage below into none.
    EXPECT_EQ(player->damagetakenfactor, 0.0f);
    const int health = player->health;
    player->takeDamage(50, DamageType::rocket);
    EXPECT_EQ(player->health, health);
}

// The load sweeps away every particle system; the powers it restores bring their effects back.
TEST_F(PowerUpPickups, PowersRestoredByASaveGameShowTheirEffectsAgain)
{
    // Counts the player's particle systems with this id, skipping null entries and systems without
    // params. Comparing the count with exactly 1 catches a missing effect and a doubled one.
    auto effects = [this](const std::string& id) {
        int n = 0;
        for (ParticleSystem* system : player->particleSystems)
            n += system && system->params && system->params->id == id ? 1 : 0;
        return n;
    };
    touch(pickup<QuadDamage>("quad"), player);
    touch(pickup<Invincibility>("invinc"), player);
    ASSERT_EQ(effects("quadeffect"), 1);
    ASSERT_EQ(effects("invincibleeffect"), 1);
    saveAs("powered");
    // The second load starts from a player who already shows the restored effects, so effects that
    // pile up from load to load would give 2 here.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(gameInstance.loadGame("powered"));
        frame();
        ASSERT_TRUE(player->hasquad && player->hasinvinc);
        EXPECT_EQ(effects("quadeffect"), 1);
        EXPECT_EQ(effects("invincibleeffect"), 1);
    }
    // A save without the powers leaves no effect behind.
    player->quadtime = player->invinctime = gameTime();
    // Both end times were just set to the present, so a short run lets the game itself switch the
    // powers off before the plain save is made.
    play(200);
    ASSERT_FALSE(player->hasquad || player->hasinvinc);
    saveAs("plain");
    ASSERT_TRUE(gameInstance.loadGame("plain"));
    EXPECT_EQ(effects("quadeffect") + effects("invincibleeffect"), 0);
}

// The reverse order of the first test: 4 from the quad, then raised to 8 by the mega quad.
TEST_F(PowerUpPickups, AQuadTakenDuringAQuadRaisesToTheMegaFactor)
{
    QuadDamage* quad = pickup<QuadDamage>("quad");
    MegaQuadDamage* mega = pickup<MegaQuadDamage>("megaquad");
    ASSERT_TRUE(quad && mega);
    touch(quad, player);
    EXPECT_EQ(player->damagefactor, 4.0f);
    touch(mega, player);
    EXPECT_EQ(player->damagefactor, 8.0f);
}

TEST_F(PowerUpPickups, PowerUpsComeBackAfterTheirOwnOrTheLevelsDelay)
{
    QuadDamage* quad = pickup<QuadDamage>("quad");
    QuadDamage* slow = pickup<QuadDamage>("slowquad");
    ASSERT_TRUE(quad && slow);
    // Thirty seconds of frames: without the glow pass, which is most of a frame's drawing and
    // has nothing to do with the delays, they take a quarter of the time.
    ScopedGameVar bloom("drawbloom", "0");
    EXPECT_EQ(slow->respawndelay, 10000.0f);
    touch(quad, player);
    touch(slow, player);
    // The checks fall on either side of each delay. At 9800 ms the slow quad, due at 10000, is
    // still away; at 10300 it is back while the ordinary one, due at 30000, is not; at 30300 that
    // one is back too.
    play(9800);
    EXPECT_FALSE(slow->visible);
    play(500);
    EXPECT_TRUE(slow->visible) << "the level's respawndelay of 10000 was not used";
    EXPECT_FALSE(quad->visible);
    play(20000);
    EXPECT_TRUE(quad->visible);
}

// Two enemies are to be hit, and each other body lacks one condition: reach, side, takedamage or
// openness to hazard damage. A failure on one of them therefore points at the rule that broke.
TEST_F(PowerUpPickups, ScreenWiperHitsOnlyDamageableEnemiesInReach)
{
    ScreenWiper* wiper = pickup<ScreenWiper>("wiper");
    ASSERT_NE(wiper, nullptr);
    EXPECT_FALSE(wiper->bHasGlow);
    EXPECT_EQ(wiper->respawndelay, 5000.0f);
    const float x = wiper->pos.x;

    // Offsets are measured from the wiper. Bodies up to 300 away count as in reach, and the one at
    // 600 as out of it.
    GameBody* weak = spawnEnemy(x + 300, 500);
    GameBody* strong = spawnEnemy(x - 300, 800);
    GameBody* far = spawnEnemy(x + 600, 100);
    GameBody* ally = spawnEnemy(x + 100, 100, kSidePlayer);
    GameBody* neutral = spawnEnemy(x - 100, 100, 0);
    GameBody* shielded = spawnEnemy(x + 200, 100);
    shielded->takedamage = false;
    HazardProofBody* proof = spawnEnemy<HazardProofBody>(x - 200, 100);
    // The player within reach too.
    player->setPosition(Vector(x + 150, 30, 0));
    // Lets the spawned bodies and the moved player go through one game frame before the blow. The
    // player's health is read after it, so that whatever happens in the frame does not count.
    frame();
    const int playerHealth = player->health;
    recordSounds();

    touch(wiper, player);
    EXPECT_FALSE(wiper->visible);
    // Either flag will do, since the enemy may still be dying or already be marked for removal.
    EXPECT_TRUE(weak->dying || weak->cancleanup) << "500 damage did not kill a 500-health enemy";
    // 800 less the 500 damage leaves 300.
    EXPECT_EQ(strong->health, 300);
    EXPECT_EQ(far->health, 100);
    EXPECT_EQ(ally->health, 100);
    EXPECT_EQ(neutral->health, 100);
    EXPECT_EQ(shielded->health, 100);
    EXPECT_EQ(proof->health, 100);
    EXPECT_EQ(player->health, playerHealth);
    // One sound in all, however many enemies were hit.
    EXPECT_EQ(recording->keys, std::vector<int>{25});
    EXPECT_EQ(hudMessage(), "SCREENWIPE");

    // Hidden, it does nothing more; it is back after its 5 s.
    touch(wiper, player);
    // A second blow would have taken another 500 and killed it.
    EXPECT_EQ(strong->health, 300);
    play(5300);
    EXPECT_TRUE(wiper->visible);
}

// Unlike the timed powers, which need the real player, the wiper accepts a plain body with
// bodyKind 1. Kind 2 leaves it in place.
TEST_F(PowerUpPickups, ScreenWiperWithNoEnemyNearStillFiresAndAnyPlayerKindSetsItOff)
{
    ScreenWiper* wiper = pickup<ScreenWiper>("wiper");
    ASSERT_NE(wiper, nullptr);
    GameBody notAPlayer;
    notAPlayer.bodyKind = 2;
    touch(wiper, &notAPlayer);
    EXPECT_TRUE(wiper->visible);

    recordSounds();
    GameBody playerKind;
    playerKind.bodyKind = 1;
    touch(wiper, &playerKind);
    // No enemy was spawned in this test, yet the pickup is used up and gives its sound and
    // message.
    EXPECT_FALSE(wiper->visible);
    EXPECT_EQ(recording->keys, std::vector<int>{25});
    EXPECT_EQ(hudMessage(), "SCREENWIPE");
}

// One expected result. The weapon flag picks the class to look for, and with it whether id is
// compared with weaponid or with ammoid.
struct ParamCase {
    const char* idname;
    bool weapon;
    const char* type;
    int id;
    int ammo;
    const char* text;
};

// The weapontype or ammotype attribute decides what a pickup gives, not the object type in the
// level: "asrail" is written as a shotgun and comes out as a railgun.
TEST_F(PowerUpPickups, LevelParametersPickTheWeaponOrAmmunitionAndTheTypeName)
{
    // Amounts that are not given default to 1 for weapons and 10 for ammunition, and "  +7
    // rockets" is read as 7. An unknown name gives id -1; weapon names are case-sensitive, so
    // "Railgun" is unknown. A missing attribute leaves id 0 and the base type name, which for
    // ammunition still yields the text "Grapple Ammo".
    const ParamCase cases[] = {
        {"asrail", true, "railgun", getWeaponIdByName("railgun"), 3, "Railgun"},
        {"launcher", true, "rocketlauncher", getWeaponIdByName("rocketlauncher"), 7, "Rocket Launcher"},
        {"capitals", true, "Railgun", -1, 1, "invalid"},
        {"noweapon", true, "weaponsbase", 0, 1, "invalid"},
        {"rails", false, "railgunammo", getWeaponAmmoType(getWeaponIdByName("railgun")), 5, "Rails"},
        {"rockets", false, "rocketlauncherammo", getWeaponAmmoType(getWeaponIdByName("rocketlauncher")), 10,
         "Rockets"},
        {"noammotype", false, "ammobase", 0, 10, "Grapple Ammo"},
        {"badammo", false, "invalid", -1, 10, "invalid"},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(c.idname);
        if (c.weapon) {
            WeaponBase* p = pickup<WeaponBase>(c.idname);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->type, c.type);
            EXPECT_EQ(p->weaponid, c.id);
            EXPECT_EQ(p->ammo, c.ammo);
            EXPECT_EQ(p->displaytext, c.text);
            EXPECT_EQ(p->respawndelay, 5000.0f);
        } else {
            AmmoBase* p = pickup<AmmoBase>(c.idname);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->type, c.type);
            EXPECT_EQ(p->ammoid, c.id);
            EXPECT_EQ(p->ammo, c.ammo);
            EXPECT_EQ(p->displaytext, c.text);
        }
    }
    // The factory makes the same pickup again from the stored type name.
    Body* again = gameInstance.bodyFactory->create("railgun");
    // The created body was not spawned into the game, so the test deletes it. Deleting null does
    // nothing, so a failed EXPECT needs no early return.
    EXPECT_NE(dynamic_cast<WeaponBase*>(again), nullptr);
    delete again;
}

// Pickups that can give nothing are told to the level's author, each with its object.
TEST_F(PowerUpPickups, PickupsNamingNoWeaponAreReportedWithTheLevelAndObject)
{
    // SetUp() has already loaded the map once, before the capture began, so the level is loaded
    // again to get its messages into the log.
    StdoutCapture out;
    run("map armoury");
    ASSERT_TRUE(gameInstance.levelLoaded);
    const std::string log = out.text();
    // The type in a message is the one the pickup ends up with, not the one in the level:
    // 'noweapon' is written as a railgun but is reported as "weaponsbase".
    const char* const told[] = {
        "maps/armoury.xml: object 'capitals' of type \"Railgun\" has \"weapontype\" \"Railgun\", which names no weapon",
        "maps/armoury.xml: object 'noweapon' of type \"weaponsbase\" has no \"weapontype\"",
        "maps/armoury.xml: object 'noammotype' of type \"ammobase\" has no \"ammotype\"",
        "maps/armoury.xml: object 'badammo' of type \"invalid\" has \"ammotype\" \"bfg\", which names no weapon",
    };
    for (const char* line : told) {
        // Each message has to reach both standard output and the in-game console.
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_TRUE(consoleHas(line)) << line;
    }
    // The quotes make each name match as a whole. A negative amount, as in 'minusone', is not
    // reported, since the weapon itself is known.
    for (const char* fine : {"'asrail'", "'launcher'", "'rails'", "'rockets'", "'minusone'"})
        EXPECT_EQ(log.find(fine), std::string::npos) << fine << " was reported:\n" << log;
}

TEST_F(PowerUpPickups, WeaponPickupGivesTheWeaponAndItsAmmunitionWithoutLimit)
{
    WeaponBase* rail = pickup<WeaponBase>("asrail");
    WeaponBase* launcher = pickup<WeaponBase>("launcher");
    ASSERT_TRUE(rail && launcher);
    Inventory& inv = player->inventory;
    const int railSlot = getWeaponIdByName("railgun");
    const int rails = getWeaponAmmoType(railSlot);
    // Starts from no railgun and no rails, so that whatever is found afterwards came from the
    // pickup: 0 + 3 = 3.
    inv.owned.erase(railSlot);
    inv.ammo[rails] = 0;
    recordSounds();

    touch(rail, player);
    EXPECT_FALSE(rail->visible);
    // If the slot were missing, the lookup would add a 0, so the check fails on the value.
    EXPECT_EQ(inv.owned[railSlot], 1);
    EXPECT_EQ(inv.getAmmo(rails), 3);
    EXPECT_NE(inv.activeSlot, railSlot) << "picking a weapon up must not select it";
    EXPECT_EQ(recording->keys, std::vector<int>{17});
    EXPECT_EQ(hudMessage(), "Railgun");

    // Full rockets: the ammunition pickup stays, the launcher is taken all the same.
    const int rockets = getWeaponAmmoType(getWeaponIdByName("rocketlauncher"));
    // If the maximum were 0, full and empty would be the same and the checks below would prove
    // nothing.
    ASSERT_GT(inv.maxAmmo[rockets], 0);
    inv.ammo[rockets] = inv.maxAmmo[rockets];
    AmmoBase* rocketAmmo = pickup<AmmoBase>("rockets");
    ASSERT_NE(rocketAmmo, nullptr);
    // Drops the railgun's key so that the next checks see just what the rocket pickups play.
    recording->keys.clear();
    touch(rocketAmmo, player);
    EXPECT_TRUE(rocketAmmo->visible);
    EXPECT_TRUE(recording->keys.empty());
    touch(launcher, player);
    EXPECT_FALSE(launcher->visible);
    // The launcher carries 7 rockets, but the count stays at the maximum.
    EXPECT_EQ(inv.getAmmo(rockets), inv.maxAmmo[rockets]);
    EXPECT_EQ(hudMessage(), "Rocket Launcher");
    EXPECT_EQ(recording->keys, std::vector<int>{17});
}

TEST_F(PowerUpPickups, AWeaponPickupNamingNoWeaponIsStillTakenButGivesNoAmmunition)
{
    WeaponBase* capitals = pickup<WeaponBase>("capitals");
    ASSERT_NE(capitals, nullptr);
    Inventory& inv = player->inventory;
    // Comparing the whole map also catches a new entry made under the unknown weapon's id, not
    // just a changed count.
    const std::map<int, int> ammoBefore = inv.ammo;
    recordSounds();
    touch(capitals, player);
    EXPECT_FALSE(capitals->visible);
    EXPECT_EQ(inv.ammo, ammoBefore);
    EXPECT_EQ(recording->keys, std::vector<int>{17});
    EXPECT_EQ(hudMessage(), "invalid");
}

TEST_F(PowerUpPickups, AmmunitionPickupAddsUpToTheMaximumAndIgnoresOthers)
{
    AmmoBase* rails = pickup<AmmoBase>("rails");
    AmmoBase* bad = pickup<AmmoBase>("badammo");
    ASSERT_TRUE(rails && bad);
    Inventory& inv = player->inventory;
    const int type = rails->ammoid;
    const int maximum = inv.maxAmmo[type];
    // The pickup gives 5, so a larger maximum is needed for the later refill from 0 to show the
    // full amount.
    ASSERT_GT(maximum, 5);

    GameBody stranger;
    stranger.bodyKind = 1;
    touch(rails, &stranger);
    EXPECT_TRUE(rails->visible);

    recordSounds();
    // Two short of full, so a gift of 5 would overshoot by 3 without the cap.
    inv.ammo[type] = maximum - 2;
    touch(rails, player);
    EXPECT_FALSE(rails->visible);
    EXPECT_EQ(inv.getAmmo(type), maximum) << "the sum is capped at the maximum";
    EXPECT_EQ(recording->keys, std::vector<int>{14});
    EXPECT_EQ(hudMessage(), "Rails");

    // Just past the 5000 ms delay, so that the same pickup can be taken again.
    play(5300);
    ASSERT_TRUE(rails->visible);
    inv.ammo[type] = 0;
    touch(rails, player);
    EXPECT_EQ(inv.getAmmo(type), 5);

    // Ammunition the table does not know is never taken.
    touch(bad, player);
    EXPECT_TRUE(bad->visible);
}

// An amount below 0 takes ammunition away, down to none: a count of -1 would be unlimited.
TEST_F(PowerUpPickups, ANegativeAmountNeverLeavesUnlimitedAmmunition)
{
    WeaponBase* launcher = pickup<WeaponBase>("minusone");
    AmmoBase* grenades = pickup<AmmoBase>("minusthree");
    ASSERT_TRUE(launcher && grenades);
    Inventory& inv = player->inventory;
    const int type = getWeaponAmmoType(getWeaponIdByName("grenadelauncher"));
    // The common base class lets one table hold both the launcher and the ammunition pickup.
    struct Case {
        const char* what;
        RespawnableBody* pickupBody;
        int before;
        int after;
    };
    // The launcher gives -1 and the ammunition -3. So 0 - 1 and 2 - 3 would both reach -1 and are
    // held at 0, while 5 - 3 leaves 2.
    const Case cases[] = {{"launcher, none before", launcher, 0, 0},
                          {"ammunition, two before", grenades, 2, 0},
                          {"ammunition, five before", grenades, 5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inv.ammo[type] = c.before;
        // Made visible by hand, because the same ammunition pickup is used in two cases with no
        // wait for its return.
        c.pickupBody->visible = true;
        touch(c.pickupBody, player);
        EXPECT_FALSE(c.pickupBody->visible);
        EXPECT_EQ(inv.getAmmo(type), c.after);
    }
}

TEST_F(PowerUpPickups, ASaveGameMakesTheSameWeaponAndAmmunitionPickupsAgain)
{
    WeaponBase* rail = pickup<WeaponBase>("asrail");
    ASSERT_NE(rail, nullptr);
    touch(rail, player);
    // Kept as a plain value, since the pickup it came from is replaced by the load.
    const float back = rail->nextrespawn;
    run("savegame armoury1");
    // The command leaves the save pending and the frame carries it out, so the check below makes
    // sure that it is done before time moves on.
    frame();
    ASSERT_FALSE(gameInstance.pendingSave);
    // Moves the clock past the moment of saving, so that a return time worked out afresh after the
    // load would differ from the stored one.
    play(1000);
    run("loadgame armoury1");
    ASSERT_TRUE(gameInstance.levelLoaded);

    // Looked up again by name, because the pointer from before the load no longer stands for a
    // pickup in the level.
    WeaponBase* restored = pickup<WeaponBase>("asrail");
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->type, "railgun");
    EXPECT_EQ(restored->weaponid, getWeaponIdByName("railgun"));
    EXPECT_EQ(restored->ammo, 3);
    EXPECT_EQ(restored->displaytext, "Railgun");
    EXPECT_FALSE(restored->visible) << "taken before the save, it must still be away";
    EXPECT_FLOAT_EQ(restored->nextrespawn, back);
    AmmoBase* rails = pickup<AmmoBase>("rails");
    ASSERT_NE(rails, nullptr);
    EXPECT_EQ(rails->type, "railgunammo");
    EXPECT_EQ(rails->displaytext, "Rails");
    EXPECT_EQ(rails->ammo, 5);
}

TEST_F(PowerUpPickups, AVisiblePickupIsDrawnWithItsPictureAndATakenOneIsNot)
{
    MegaQuadDamage* shown = pickup<MegaQuadDamage>("shown");
    ASSERT_NE(shown, nullptr);
    // The mega quad's red star: strong red, little green and blue.
    const auto redPixels = [this](const std::string& copy) {
        frame();
        run("screenshot");
        frame();
        std::string newest;
        // Goes through the numbers upwards, so the last file found has the highest number and is
        // taken as the newest. Numbers from 100 on are not looked at.
        for (int n = 0; n < 100; ++n) {
            char name[64];
            std::snprintf(name, sizeof name, "screenshots/screenshot%04d.png", n);
            if (fileExists(name))
                newest = name;
        }
        int w = 0, h = 0;
        std::vector<Rgba> pixels;
        EXPECT_TRUE(readTestImage(newest, w, h, pixels)) << "no screenshot written";
        writeFile(copy, readFile(newest));
        // Below the HUD, whose health cross is red too.
        int count = 0;
        // Skips the top 100 rows of the picture.
        for (int y = 100; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Rgba& p = pixels[y * w + x];
                // The condition counts as 1 when all three limits hold and as 0 otherwise.
                count += p.r > 200 && p.g < 120 && p.b < 100;
            }
        }
        return count;
    };
    const int before = redPixels("/tmp/powerups_visible.png");
    EXPECT_GT(before, 50) << "the mega quad's picture is not on screen";
    touch(shown, player);
    ASSERT_FALSE(shown->visible);
    // Asks for exactly 0, so nothing else in the counted area may be this red.
    EXPECT_EQ(redPixels("/tmp/powerups_hidden.png"), 0) << "a taken pickup is still drawn";
}

TEST_F(PowerUpPickups, TheRunningGameHandsAPickupToThePlayerWhoWalksOntoIt)
{
    QuadDamage* quad = pickup<QuadDamage>("quad");
    ASSERT_NE(quad, nullptr);
    // No call to touch() here: the player is set down on the quad and the game's own frames have
    // to find the contact. The loop allows up to 40 frames and stops as soon as the pickup is
    // gone.
    player->setPosition(Vector(quad->pos.x, quad->pos.y + 4, 0));
    for (int i = 0; i < 40 && quad->visible; ++i)
        frame();
    EXPECT_FALSE(quad->visible);
    EXPECT_TRUE(player->hasquad);
}

} // namespace

namespace {

// Both image tests go through this list, so a new picture is covered only once its name is added
// here.
const char* const kPowerUpImages[] = {"megaquad.png",         "screenwiper.png",       "rocketlauncherammo.png",
                                      "grenadelauncherammo.png", "shotgunammo.png",   "chaingunammo.png",
                                      "railgunammo.png",      "lightninggunammo.png", "plasmagunammo.png"};

// The committed pickup pictures are what their generator writes.
TEST(PowerUpImages, CommittedImagesAreWhatTheGeneratorWrites)
{
    TempDir out;
    // The single quotes keep paths with spaces in one piece. Output and errors both go to the log,
    // which is shown if the script fails.
    const std::string command = "/usr/bin/python3 '" + std::string(BX_SOURCE_DIR) +
                                "/tools/make_powerup_images.py' --out '" + out.path() + "' > '" +
                                out.file("log.txt") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(out.file("log.txt"));
    for (const char* name : kPowerUpImages) {
        const std::string committed = std::string(BX_GAME_DIR) + "/data/images/" + name;
        ASSERT_TRUE(fileExists(committed)) << name;
        // Compares whole files byte for byte. EXPECT_TRUE on the comparison keeps a mismatch from
        // printing the binary contents.
        EXPECT_TRUE(readFile(out.file(name)) == readFile(committed)) << name << " differs from the generator's output";
    }
}

// Read as the game reads them: 32 x 32, a solid shape on a transparent ground.
TEST(PowerUpImages, LoadThroughDevILAsShapesOnTransparency)
{
    for (const char* name : kPowerUpImages) {
        SCOPED_TRACE(name);
        int w = 0, h = 0;
        std::vector<Rgba> pixels;
        ASSERT_TRUE(readTestImage(std::string(BX_GAME_DIR) + "/data/images/" + name, w, h, pixels));
        // The size is settled before any pixel is read: in a 32 x 32 picture the largest index
        // used below is 31 * 32 + 31 = 1023.
        ASSERT_EQ(w, 32);
        ASSERT_EQ(h, 32);
        // Pixels are stored row by row, so (16, 18) is entry 18 * 32 + 16 = 592.
        const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * w + x)]; };
        EXPECT_EQ(at(0, 0).a, 0);
        EXPECT_EQ(at(31, 31).a, 0);
        EXPECT_EQ(at(16, 18).a, 255) << "the middle is solid";
    }
}

} // namespace
