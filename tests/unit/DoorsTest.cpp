#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/PistolWeapon.h"
#include "objects/AlphaDoor.h"
#include "objects/Clip.h"
#include "objects/Door.h"
#include "objects/GameBodyFactory.h"
#include "support/DamageRecordingBody.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"
#include "LevelFixtureTest.h"
#include "LevelObjectFixture.h"

namespace {

TEST(DoorKinds, FactoryMakesBothDoorsWithTheirDefaults)
{
    for (const char* name : {"door", "alphadoor"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<GameBody> door = madeByFactory(name);
        ASSERT_NE(door, nullptr);
        EXPECT_TRUE(door->thinks);
        EXPECT_FLOAT_EQ(door->thinkInterval, 100.0f);
        EXPECT_FALSE(door->takedamage);
        EXPECT_FALSE(door->showdamage);
        EXPECT_FALSE(door->clampTexture) << "the texture repeats along the door";
        EXPECT_FALSE(door->hitFlags.has(kHitFlagShotsPass)) << "shots stop at doors";
        EXPECT_EQ(door->bodyKind, 0);
    }
    std::unique_ptr<GameBody> made = madeByFactory("door");
    Door* door = dynamic_cast<Door*>(made.get());
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->nonmassmover);
    EXPECT_FLOAT_EQ(door->gravitymultiplier, 0.0f);
    EXPECT_FLOAT_EQ(door->friction, 0.0f);
    EXPECT_FLOAT_EQ(door->restitution, 0.0f);

    Clip clip;
    Body plain;
    Player player;
    EXPECT_FALSE(door->canCollideWith(&clip));
    EXPECT_TRUE(door->canCollideWith(&plain));
    EXPECT_TRUE(door->canCollideWith(&player));
}

TEST(DoorKinds, LevelNumbersThatAreNoUsableNumberGiveZeroOrAreBounded)
{
    Door door;
    door.setParams({{"OpenOffset", "nan,1e39,5"}, {"Speed", "inf"}, {"timeopen", "-1e30"}});
    EXPECT_FLOAT_EQ(door.offset.x, 0.0f);
    EXPECT_TRUE(std::isfinite(door.offset.y));
    EXPECT_FLOAT_EQ(door.offset.z, 5.0f);
    EXPECT_FLOAT_EQ(door.speed, 0.0f);
    EXPECT_TRUE(std::isfinite(door.timeopen));
    EXPECT_LE(door.timeopen, 0.0f) << "still a door that never closes";

    // Two numbers set x and y and keep z; one changes nothing.
    door.setParams({{"openoffset", "3,4"}});
    EXPECT_FLOAT_EQ(door.offset.x, 3.0f);
    EXPECT_FLOAT_EQ(door.offset.y, 4.0f);
    EXPECT_FLOAT_EQ(door.offset.z, 5.0f);
    door.setParams({{"openoffset", "9"}});
    EXPECT_FLOAT_EQ(door.offset.x, 3.0f);

    AlphaDoor alpha;
    alpha.setParams({{"startopen", "True"}, {"TRIGGERONCE", "true"}, {"timeopen", "250.5"}});
    EXPECT_FALSE(alpha.startopen) << "only exactly \"true\" is true";
    EXPECT_TRUE(alpha.triggeronce);
    EXPECT_FLOAT_EQ(alpha.timeopen, 250.5f);
}

// ---- in the running game ----

FixtureObject solidObject(FixtureObject o, float mass = 0.0f)
{
    o.solid = true;
    o.mass = mass;
    return o;
}

std::string doorLevel()
{
    std::vector<FixtureObject> objects = fixtureGround();
    // A red wall of a door in the player's way that rises 130 units at 200 units a second.
    FixtureObject gate = solidObject({"door", "gate", 200, 0, 232, 120,
                                      {{"openoffset", "0,130,0"}, {"speed", "200"}, {"timeopen", "1000"}}});
    gate.colour = "230,40,40,255";
    objects.push_back(gate);
    // A door with weight that slides up through a clip volume in its way.
    objects.push_back(solidObject({"door", "heavy", 800, 20, 832, 60,
                                   {{"openoffset", "0,200,0"}, {"speed", "300"}, {"timeopen", "0"}}},
                                  10.0f));
    FixtureObject clip = solidObject({"clip", "lid", 780, 100, 852, 120});
    clip.visible = false;
    objects.push_back(clip);
    objects.push_back(solidObject({"door", "stuck", 400, 0, 432, 120, {{"speed", "200"}}}));
    // Doors with a way to go but no speed to go at, one rising and one sinking.
    objects.push_back(solidObject({"door", "still", 1000, 0, 1032, 120, {{"openoffset", "0,100,0"}, {"timeopen", "500"}}}));
    objects.push_back(solidObject({"door", "sunk", 1100, 20, 1132, 120, {{"openoffset", "0,-100,0"}, {"speed", "0"}}}));
    // A lift sent ten million units up, far out of the level.
    objects.push_back(solidObject({"door", "lift", 1200, 200, 1232, 220,
                                   {{"openoffset", "0,1e7,0"}, {"speed", "100000"}, {"timeopen", "300"}}}));
    // A body whose targets open the gate, as a switch or trigger would.
    objects.push_back({"detail", "opener", -300, 0, -290, 10, {}, "gate"});
    objects.push_back(solidObject({"alphadoor", "curtain", 500, 0, 520, 120, {{"timeopen", "500"}}}));
    objects.push_back(solidObject({"alphadoor", "shutter", 560, 0, 580, 120,
                                   {{"startopen", "true"}, {"timeopen", "500"}}}));
    objects.push_back(solidObject({"alphadoor", "once", 620, 0, 640, 120, {{"triggeronce", "true"}}}));
    return fixtureLevel(objects);
}

class DoorLevelTest : public LevelFixtureTest {
protected:
    std::string levelName() const override { return "doors"; }
    std::string levelText() const override { return doorLevel(); }

    void SetUp() override
    {
        LevelFixtureTest::SetUp();
        if (HasFatalFailure())
            return;
        findObjects();
    }

    void findObjects()
    {
        gate = dynamic_cast<Door*>(findByIdName("gate"));
        heavy = dynamic_cast<Door*>(findByIdName("heavy"));
        stuck = dynamic_cast<Door*>(findByIdName("stuck"));
        curtain = dynamic_cast<AlphaDoor*>(findByIdName("curtain"));
        shutter = dynamic_cast<AlphaDoor*>(findByIdName("shutter"));
        once = dynamic_cast<AlphaDoor*>(findByIdName("once"));
        ASSERT_TRUE(gate && heavy && stuck && curtain && shutter && once);
    }

    // Frames with the player driven right, until `done` holds or the time is up.
    template <class Done>
    void pushRight(float milliseconds, Done done)
    {
        for (float t = 0; t < milliseconds && !done(); t += 25.0f) {
            player->vel.x = 250.0f;
            frame(25.0f);
        }
    }

    Door* gate = nullptr;
    Door* heavy = nullptr;
    Door* stuck = nullptr;
    AlphaDoor* curtain = nullptr;
    AlphaDoor* shutter = nullptr;
    AlphaDoor* once = nullptr;
};

TEST_F(DoorLevelTest, TriggeredDoorOpensStaysOpenAndClosesOntoItsStart)
{
    const Vector start = gate->pos;
    EXPECT_FLOAT_EQ(gate->startpoint.y, start.y);
    play(500);
    EXPECT_FLOAT_EQ(gate->pos.y, start.y) << "nothing moves a door that was not triggered";

    // Through the level's own links: the opener's targets name the gate.
    GameBody* opener = dynamic_cast<GameBody*>(findByIdName("opener"));
    ASSERT_NE(opener, nullptr);
    opener->triggerTargets();
    EXPECT_TRUE(gate->isopening);
    EXPECT_FLOAT_EQ(gate->vel.y, 200.0f);
    EXPECT_FLOAT_EQ(gate->vel.x, 0.0f);
    EXPECT_FLOAT_EQ(gate->targetpos.y, start.y + 130.0f);

    ASSERT_TRUE(playUntil(2000, [&] { return gate->isopen; }));
    const float openedAt = gameTime();
    // Put back onto its goal exactly; the sideways position never changed.
    EXPECT_FLOAT_EQ(gate->pos.y, start.y + 130.0f);
    EXPECT_FLOAT_EQ(gate->pos.x, start.x);
    EXPECT_FLOAT_EQ(gate->vel.y, 0.0f);
    EXPECT_NEAR(gate->closetime, openedAt + 1000.0f, 110.0f);

    // Open: another trigger changes nothing.
    gate->trigger(nullptr);
    EXPECT_FALSE(gate->isopening);
    ASSERT_TRUE(playUntil(2000, [&] { return gate->isclosing; }));
    EXPECT_GT(gameTime(), gate->closetime) << "closes only after its time";
    EXPECT_LE(gameTime(), gate->closetime + 125.0f) << "at the first think after it";
    EXPECT_FLOAT_EQ(gate->vel.y, -200.0f);

    // Closing: a trigger is ignored and the door goes on closing.
    play(100);
    gate->trigger(nullptr);
    EXPECT_TRUE(gate->isclosing);
    EXPECT_FALSE(gate->isopening);
    EXPECT_LT(gate->vel.y, 0.0f);

    ASSERT_TRUE(playUntil(2000, [&] { return !gate->isopen; }));
    EXPECT_FLOAT_EQ(gate->pos.y, start.y);
    EXPECT_FLOAT_EQ(gate->pos.x, start.x);
    EXPECT_FALSE(gate->isclosing);
    EXPECT_FLOAT_EQ(gate->vel.y, 0.0f);

    // Closed again: the next trigger opens it.
    gate->trigger(nullptr);
    EXPECT_TRUE(gate->isopening);
}

// A door thinks every 100 ms but moves at every 25 ms step: a fast one ran past its goal for up
// to three steps (300 units at 3000 a second) through whatever stood there before the think put
// it back.
TEST_F(DoorLevelTest, AFastDoorStopsOnItsGoalAtTheStepThatReachesIt)
{
    const Vector start = gate->pos;
    gate->speed = 3000.0f;
    gate->trigger(nullptr);
    ASSERT_TRUE(gate->isopening);
    const float top = start.y + 130.0f;
    bool reached = false;
    for (int step = 0; step < 40 && !gate->isopen; ++step) {
        frame(25.0f);
        ASSERT_LE(gate->pos.y, top + 0.001f) << "ran past its goal at step " << step + 1;
        reached = reached || gate->pos.y > top - 0.001f;
    }
    EXPECT_TRUE(reached);
    ASSERT_TRUE(gate->isopen);
    EXPECT_FLOAT_EQ(gate->pos.y, top);
    ASSERT_TRUE(playUntil(2000, [&] { return gate->isclosing; }));
    for (int step = 0; step < 40 && gate->isclosing; ++step) {
        frame(25.0f);
        ASSERT_GE(gate->pos.y, start.y - 0.001f) << "ran past its start at step " << step + 1;
    }
    EXPECT_FALSE(gate->isclosing);
    EXPECT_FLOAT_EQ(gate->pos.y, start.y);
    // A slow door's journey is as it was: 130 units at 200 a second.
    gate->speed = 200.0f;
    gate->trigger(nullptr);
    const float openedFrom = gameTime();
    ASSERT_TRUE(playUntil(2000, [&] { return gate->isopen; }));
    EXPECT_NEAR(gameTime() - openedFrom, 650.0f, 110.0f);
    EXPECT_FLOAT_EQ(gate->pos.y, top);
}

// A door sent out of the level's tree was filed nowhere once it crossed its edge: never drawn or
// touched, and "insertion failed" at every crossing.
TEST_F(DoorLevelTest, ADoorSentOutOfTheLevelStopsAtItsEdgeAndStaysInTheTree)
{
    Door* lift = dynamic_cast<Door*>(findByIdName("lift"));
    ASSERT_NE(lift, nullptr);
    EXPECT_TRUE(consoleHas("object 'lift' of type \"door\" has an \"openoffset\" that leads out of the level"));
    const QuadTree& tree = gameInstance.quadTree;
    EXPECT_LT(lift->offset.y, 1e7f);
    std::string log;
    {
        StdoutCapture out;
        lift->trigger(nullptr);
        bool opened = false, filed = true;
        for (float t = 0; t < 1500; t += 25.0f) {
            placePlayer(1216, 20);
            frame(25.0f);
            opened = opened || lift->isopen;
            filed = filed && lift->quadTreeNode != nullptr;
        }
        EXPECT_TRUE(opened);
        EXPECT_TRUE(filed) << "left the level's tree";
        EXPECT_LE(lift->startpoint.y + lift->offset.y + 10.0f, tree.centre.y + tree.halfSize);
        log = out.text();
    }
    EXPECT_EQ(log.find("insertion failed"), std::string::npos) << log;
    EXPECT_FALSE(consoleHas("object 'gate' of type \"door\" has an \"openoffset\""));
}

// The door as the window shows it: the red slab stands on the floor, and once open it is drawn
// 130 units higher, whole, with the floor's grey where it stood.
TEST_F(DoorLevelTest, TheOpenDoorIsDrawnWhereItHasMoved)
{
    placePlayer(120, 9);
    play(1000); // the camera settles on the player
    struct RedArea {
        int count = 0;
        double meanY = 0; // window rows, bottom up
    };
    auto draw = [&](const std::string& shotName) {
        gameInstance.renderer->beginFrame();
        if (gameInstance.frustumcull && gameInstance.frustumcull->intValue != 0)
            gameInstance.collectVisibleBodies();
        gameInstance.renderScene();
        glFinish();
        const int w = 640, h = 480;
        std::vector<Rgba> shown(w * h);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
        RedArea red;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (colourNear(shown[y * w + x], 230, 40, 40, 12)) {
                    ++red.count;
                    red.meanY += y;
                }
            }
        }
        if (red.count > 0)
            red.meanY /= red.count;
        if (const char* keep = std::getenv("BX_KEEP_SCREENSHOTS"))
            writeTestImage(std::string(keep) + "/" + shotName, w, h,
                           [&](int x, int y) { return shown[(h - 1 - y) * w + x]; });
        return red;
    };
    const RedArea shut = draw("door_shut.png");
    ASSERT_GT(shut.count, 200) << "the door was not drawn";

    gate->trigger(nullptr);
    ASSERT_TRUE(playUntil(2000, [&] { return gate->isopen; }));
    const RedArea open = draw("door_open.png");
    EXPECT_NEAR(open.count, shut.count, shut.count / 10) << "not drawn whole";
    // The slab is 120 units tall and rose 130: its middle moved by more than its own height.
    const double pixelsPerUnit = std::sqrt(shut.count / (32.0 * 120.0));
    EXPECT_NEAR(open.meanY - shut.meanY, 130.0 * pixelsPerUnit, 12.0);
}

TEST_F(DoorLevelTest, ClosedDoorStopsThePlayerAndShotsAndTheOpenDoorLetsThemBy)
{
    placePlayer(150, 9);
    pushRight(1500, [] { return false; });
    EXPECT_LT(player->pos.x, 200.0f) << "walked through the shut door";
    EXPECT_GT(player->pos.x, 170.0f);

    // A target behind the door: the shot stops at the door.
    DamageRecordingBody* behind = spawnHangingTarget(Vector(300, 40, 0), 20, 20);
    PistolWeapon pistol;
    ASSERT_TRUE(pistol.fire(player, Vector(180, 40, 0), Vector(1, 0, 0), 0.0f));
    EXPECT_TRUE(behind->hits.empty()) << "the shot passed the shut door";

    gate->trigger(nullptr);
    ASSERT_TRUE(playUntil(2000, [&] { return gate->isopen; }));
    ASSERT_TRUE(pistol.fire(player, Vector(180, 40, 0), Vector(1, 0, 0), 10000.0f));
    EXPECT_EQ(behind->hits.size(), 1u) << "the open door still stops the shot";

    placePlayer(150, 9);
    pushRight(1000, [&] { return player->pos.x > 260.0f; });
    EXPECT_GT(player->pos.x, 260.0f) << "the open door still blocks the way";
}

TEST_F(DoorLevelTest, DoorPassesThroughAClipThatStillStopsThePlayer)
{
    const float startY = heavy->pos.y;
    heavy->trigger(nullptr);
    ASSERT_TRUE(playUntil(3000, [&] { return heavy->isopen; })) << "the clip stopped the door at "
                                                                   << heavy->pos.y;
    EXPECT_FLOAT_EQ(heavy->pos.y, startY + 200.0f);
    EXPECT_FLOAT_EQ(heavy->pos.x, 816.0f);

    // The same clip stops the player flying up into it.
    placePlayer(816, 80);
    for (int i = 0; i < 40; ++i) {
        player->vel = Vector(0, 250, 0);
        frame(25);
    }
    EXPECT_LT(player->pos.y, 100.0f);
}

TEST_F(DoorLevelTest, DoorWithoutOffsetStaysShutAndSaysSoOnce)
{
    const Vector start = stuck->pos;
    std::string log;
    {
        StdoutCapture out;
        stuck->trigger(nullptr);
        play(500);
        stuck->trigger(nullptr);
        play(200);
        log = out.text();
    }
    EXPECT_TRUE(std::isfinite(stuck->pos.x) && std::isfinite(stuck->pos.y));
    EXPECT_FLOAT_EQ(stuck->pos.x, start.x);
    EXPECT_FLOAT_EQ(stuck->pos.y, start.y);
    EXPECT_FALSE(stuck->isopening);
    EXPECT_FALSE(stuck->isopen);
    const std::string message = "Door \"stuck\" has no \"openoffset\"";
    const std::size_t first = log.find(message);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(message, first + 1), std::string::npos) << "said more than once:\n" << log;
    EXPECT_TRUE(consoleHas(message));
}

// A door without a speed jumped open at its first think (rising) or stayed "opening" for good
// (sinking), and a risen one never closed again: either way it ignored every later trigger.
TEST_F(DoorLevelTest, DoorWithoutSpeedStaysShutAndSaysSoOnce)
{
    for (const char* name : {"still", "sunk"}) {
        SCOPED_TRACE(name);
        Door* door = dynamic_cast<Door*>(findByIdName(name));
        ASSERT_NE(door, nullptr);
        const Vector start = door->pos;
        std::string log;
        {
            StdoutCapture out;
            door->trigger(nullptr);
            play(1000);
            door->trigger(nullptr);
            play(300);
            log = out.text();
        }
        EXPECT_FLOAT_EQ(door->pos.y, start.y);
        EXPECT_FALSE(door->isopening || door->isopen || door->isclosing);
        const std::string message = "Door \"" + std::string(name) + "\" has no \"speed\" to travel at; it does not open";
        EXPECT_EQ(occurrences(log, message), 1) << log;
        EXPECT_TRUE(consoleHas(message));
    }
}

TEST_F(DoorLevelTest, DoorSavedHalfwayGoesOnFromWhereItWasAndClosesOntoItsFirstStart)
{
    const Vector start = gate->pos;
    gate->trigger(nullptr);
    play(300);
    ASSERT_TRUE(gate->isopening);
    const float halfway = gate->pos.y;
    ASSERT_GT(halfway, start.y + 20.0f);

    run("savegame doors1");
    frame();
    ASSERT_FALSE(gameInstance.pendingSave);
    run("loadgame doors1");
    ASSERT_NO_FATAL_FAILURE(findObjects());
    EXPECT_TRUE(gate->isopening);
    EXPECT_NEAR(gate->pos.y, halfway, 10.0f);
    EXPECT_FLOAT_EQ(gate->startpoint.y, start.y) << "the start point is not where the save found the door";
    EXPECT_FLOAT_EQ(gate->vel.y, 200.0f);

    ASSERT_TRUE(playUntil(2000, [&] { return gate->isopen; }));
    EXPECT_FLOAT_EQ(gate->pos.y, start.y + 130.0f);
    ASSERT_TRUE(playUntil(4000, [&] { return !gate->isopen; }));
    EXPECT_FLOAT_EQ(gate->pos.y, start.y);
}

TEST_F(DoorLevelTest, AlphaDoorVanishesAndComesBack)
{
    EXPECT_TRUE(curtain->visible && curtain->solid);
    // Starts open: gone from the first frame.
    EXPECT_FALSE(shutter->visible || shutter->solid);
    EXPECT_TRUE(shutter->isopen);

    curtain->trigger(nullptr);
    EXPECT_FALSE(curtain->visible || curtain->solid);
    const float due = curtain->reverttime;
    EXPECT_NEAR(due, gameTime() + 500.0f, 1.0f);

    // The player walks through where it stood.
    placePlayer(470, 9);
    pushRight(800, [&] { return player->pos.x > 540.0f; });
    EXPECT_GT(player->pos.x, 540.0f) << "blocked by a vanished door";

    // A second trigger while gone only postpones the return.
    play(300);
    curtain->trigger(nullptr);
    EXPECT_TRUE(curtain->isopen);
    EXPECT_GT(curtain->reverttime, due + 250.0f);
    ASSERT_TRUE(playUntil(1000, [&] { return curtain->visible; }));
    EXPECT_GT(gameTime(), curtain->reverttime);
    EXPECT_LE(gameTime(), curtain->reverttime + 125.0f);
    EXPECT_TRUE(curtain->solid);
    EXPECT_FALSE(curtain->triggered);

    // The open one closes on a trigger and opens again after its time.
    shutter->trigger(nullptr);
    EXPECT_TRUE(shutter->visible && shutter->solid);
    ASSERT_TRUE(playUntil(1000, [&] { return shutter->isopen; }));
    EXPECT_FALSE(shutter->visible || shutter->solid);

    // Once switched, for good.
    once->trigger(nullptr);
    play(2000);
    EXPECT_FALSE(once->visible || once->solid);
    EXPECT_TRUE(once->triggered);
}

TEST_F(DoorLevelTest, AlphaDoorKeepsItsStateThroughASaveGame)
{
    curtain->trigger(nullptr);
    const float due = curtain->reverttime;
    run("savegame doors2");
    frame();
    run("loadgame doors2");
    ASSERT_NO_FATAL_FAILURE(findObjects());
    EXPECT_TRUE(curtain->isopen);
    EXPECT_TRUE(curtain->triggered);
    EXPECT_FALSE(curtain->visible || curtain->solid);
    EXPECT_FLOAT_EQ(curtain->reverttime, due);
    // Not reset to the level's start state by the load.
    EXPECT_TRUE(shutter->isopen);
    ASSERT_TRUE(playUntil(1500, [&] { return curtain->visible; }));
    EXPECT_TRUE(curtain->solid);
}

} // namespace
