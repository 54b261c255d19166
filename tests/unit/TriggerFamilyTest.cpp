#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/Battery.h"
#include "objects/BatterySlot.h"
#include "objects/Checkpoint.h"
#include "objects/Trigger.h"
#include "presentation/hud/TextHudItem.h"
#include "LevelObjectsTestGame.h"

namespace {

// ---- trigger and checkpoint ----

class TriggerTest : public LevelObjectsTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        FixtureObject volume = fixture("trigger", "gate", 60, 0, "remote", {{"untriggertimer", "1000"}});
        resized(volume, 40, 60);
        return {volume, fixture("checkpoint", "remote", 1000, 0, "", {{"triggeronce", "true"}}),
                fixture("trigger", "once", 1100, 0, "", {{"triggeronce", "true"}, {"untriggertimer", "50"}}),
                fixture("trigger", "Once", 1100, 40, "", {{"triggeronce", "True"}, {"untriggertimer", "nan"}}),
                fixture("trigger", "huge", 1100, 80, "", {{"untriggertimer", "1e30"}}),
                fixture("trigger", "negative", 1100, 120, "", {{"untriggertimer", "-400"}})};
    }
};

TEST_F(TriggerTest, LevelParametersAreReadAndBounded)
{
    struct Case {
        const char* idname;
        bool once;
        float timer;
    } cases[] = {
        {"gate", false, 1000}, {"once", true, 50}, {"Once", false, 0}, {"huge", false, 1e9f}, {"negative", false, -400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idname);
        Trigger* t = find<Trigger>(c.idname);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->triggeronce, c.once);
        EXPECT_FLOAT_EQ(t->untriggertimer, c.timer);
        EXPECT_FALSE(t->triggered);
        EXPECT_TRUE(t->thinks);
        EXPECT_FALSE(t->textured);
        EXPECT_FALSE(t->showdamage);
        EXPECT_TRUE(t->hitFlags.has(kHitFlagShotsPass));
    }
}

TEST_F(TriggerTest, PlayerWalkingInFiresTheTargetOnceUntilTheTimerRunsOut)
{
    Trigger* gate = find<Trigger>("gate");
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(walkRightUntil([&] { return gate->triggered; })) << "the player never reached the trigger";
    EXPECT_NEAR(gate->untriggertime, gameTime() + 1000, 50);
    // The checkpoint it targets asks for a save, and the next frame writes it.
    EXPECT_TRUE(gameInstance.pendingSave);
    EXPECT_EQ(announced(), "Saving Checkpoint...");
    frame();
    EXPECT_FALSE(gameInstance.pendingSave);
    EXPECT_TRUE(fileExists("saves/temp.xml"));

    // Standing inside, armed: nothing more until a think after the timer. Then it fires
    // again, but the checkpoint saves once per visit.
    placePlayer(gate->pos.x, 20);
    const float armedAt = gameTime();
    const float firstDue = gate->untriggertime;
    while (gameTime() < armedAt + 900) {
        frame();
        ASSERT_FLOAT_EQ(gate->untriggertime, firstDue) << "fired again while armed, at " << gameTime() - armedAt;
        placePlayer(gate->pos.x, 20);
    }
    bool firedAgain = false;
    for (int i = 0; i < 40 && !firedAgain; ++i) {
        frame();
        firedAgain = gate->untriggertime > firstDue;
        EXPECT_FALSE(gameInstance.pendingSave) << "the checkpoint saved again while the player stayed";
        placePlayer(gate->pos.x, 20);
    }
    EXPECT_TRUE(firedAgain) << "the player inside fires it again once it disarms";
    EXPECT_TRUE(gate->firedDuringStay());
    EXPECT_GE(gameTime(), armedAt + 1000);
    EXPECT_TRUE(gate->triggered);
}

TEST_F(TriggerTest, OnlyThePlayerArmsATriggerAndBeingTriggeredDoesNothing)
{
    Trigger* gate = find<Trigger>("gate");
    Checkpoint* remote = find<Checkpoint>("remote");
    ASSERT_TRUE(gate && remote);
    touchBy(gate, remote);
    gate->trigger(remote);
    EXPECT_FALSE(gate->triggered);
    EXPECT_FALSE(gameInstance.pendingSave);
}

TEST_F(TriggerTest, ACheckpointSavesOnEveryTriggerEvenWhileArmed)
{
    Checkpoint* remote = find<Checkpoint>("remote");
    ASSERT_NE(remote, nullptr);
    touchByPlayer(remote);
    EXPECT_TRUE(remote->triggered);
    EXPECT_TRUE(gameInstance.pendingSave);
    frame();
    ASSERT_FALSE(gameInstance.pendingSave);

    // Armed for good ("triggeronce"): a second touch is ignored, a trigger still saves.
    touchByPlayer(remote);
    EXPECT_FALSE(gameInstance.pendingSave);
    remote->trigger(nullptr);
    EXPECT_TRUE(gameInstance.pendingSave);
    EXPECT_TRUE(remote->triggered);
}

TEST_F(TriggerTest, ArmedStateComesBackFromASaveAndDisarmsAtItsSavedTime)
{
    Trigger* gate = find<Trigger>("gate");
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(walkRightUntil([&] { return gate->triggered; }));
    const float due = gate->untriggertime;
    placePlayer(-300, 20);
    frame();
    run("savegame armed");
    frame();
    ASSERT_TRUE(fileExists("saves/armed.xml"));
    const std::string saved = readFile("saves/armed.xml");
    EXPECT_NE(saved.find("triggered=\"true\""), std::string::npos);

    run("loadgame armed");
    Trigger* restored = find<Trigger>("gate");
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->triggered);
    EXPECT_FLOAT_EQ(restored->untriggertime, due);
    EXPECT_FLOAT_EQ(restored->untriggertimer, 1000) << "the timer comes from the level parameters";
    placePlayer(-300, 20);
    while (gameTime() < due - 50) {
        frame();
        placePlayer(-300, 20);
    }
    EXPECT_TRUE(restored->triggered);
    play(300);
    EXPECT_FALSE(restored->triggered);
}

// ---- battery and slot ----

// A checkpoint with the default timer under a player who stays on it.
class CheckpointStayTest : public LevelObjectsTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        FixtureObject pad = fixture("checkpoint", "pad", 300, 0);
        resized(pad, 48, 48);
        return {pad};
    }

    // Frames of that much play with the player held on (or off) the pad; the saves written.
    // Frames longer than a quarter of a second are a slow machine's: the world steps a quarter
    // of a second in each, the game clock the whole frame.
    int savesWhileHeldAt(float x, float milliseconds, float frameMilliseconds = 25.0f)
    {
        int saves = 0;
        const float until = gameTime() + milliseconds;
        while (gameTime() < until) {
            placePlayer(x, 20);
            frame(frameMilliseconds);
            if (gameInstance.pendingSave) {
                ++saves;
                frame();
            }
        }
        return saves;
    }
};

TEST_F(CheckpointStayTest, AStayOnACheckpointSavesOnceAndComingBackSavesAgain)
{
    Checkpoint* pad = find<Checkpoint>("pad");
    ASSERT_NE(pad, nullptr);
    ASSERT_FLOAT_EQ(pad->untriggertimer, 0.0f);
    EXPECT_EQ(savesWhileHeldAt(pad->pos.x, 2000), 1) << "it disarms every 200 ms, but the player never left";
    EXPECT_TRUE(fileExists("saves/temp.xml"));
    EXPECT_EQ(savesWhileHeldAt(pad->pos.x, 3000, 600.0f), 0) << "saved again when the frames slowed down";
    EXPECT_EQ(savesWhileHeldAt(-300, 1000), 0);
    EXPECT_EQ(savesWhileHeldAt(pad->pos.x, 1000), 1) << "back on it after a second away";

    // The save made on the pad, loaded: the player stands on it again and nothing is saved.
    run("loadgame temp");
    ASSERT_TRUE(gameInstance.levelLoaded);
    pad = find<Checkpoint>("pad");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(savesWhileHeldAt(pad->pos.x, 1000), 0);
    EXPECT_EQ(savesWhileHeldAt(pad->pos.x, 2000, 600.0f), 0) << "saved again when the frames slowed down";

    // A save from before the stay was counted in steps holds only the time of the last touch:
    // loaded, the player on the pad is still no new arrival, and coming back saves again.
    std::string saved = readFile("saves/temp.xml");
    const std::size_t steps = saved.find(" lasttouchsteps=\"");
    ASSERT_NE(steps, std::string::npos) << "the stay's steps are not saved";
    saved.erase(steps, saved.find('"', saved.find('"', steps) + 1) + 1 - steps);
    ASSERT_EQ(saved.find("lasttouchsteps"), std::string::npos);
    writeFile("saves/older.xml", saved);
    run("loadgame older");
    ASSERT_TRUE(gameInstance.levelLoaded);
    pad = find<Checkpoint>("pad");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(savesWhileHeldAt(pad->pos.x, 500), 0) << "the older save's load is no new arrival";
    EXPECT_EQ(savesWhileHeldAt(-300, 600), 0);
    EXPECT_EQ(savesWhileHeldAt(pad->pos.x, 300), 1) << "back on it after a while away";
}

// A trigger with the default timer, wired to a checkpoint the player never reaches.
class TriggeredCheckpointTest : public CheckpointStayTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        FixtureObject door = fixture("trigger", "door", 300, 0, "remote");
        resized(door, 48, 48);
        return {door, fixture("checkpoint", "remote", 1500, 0)};
    }
};

// The trigger fires five times a second while the player stands in it: the checkpoint it led
// to saved the game at each of them.
TEST_F(TriggeredCheckpointTest, ATriggerSavesThroughItsCheckpointOncePerVisit)
{
    Trigger* door = find<Trigger>("door");
    ASSERT_NE(door, nullptr);
    ASSERT_FLOAT_EQ(door->untriggertimer, 0.0f);
    EXPECT_EQ(savesWhileHeldAt(door->pos.x, 2000), 1) << "it disarms every 200 ms, but the player never left";
    EXPECT_EQ(savesWhileHeldAt(door->pos.x, 3000, 600.0f), 0) << "saved again when the frames slowed down";
    EXPECT_EQ(savesWhileHeldAt(-300, 1000), 0);
    EXPECT_EQ(savesWhileHeldAt(door->pos.x, 1000), 1) << "back in it after a second away";

    // Loaded, the save made in the trigger finds the player still there: no new arrival.
    run("loadgame temp");
    ASSERT_TRUE(gameInstance.levelLoaded);
    door = find<Trigger>("door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(savesWhileHeldAt(door->pos.x, 1500), 0);
    EXPECT_EQ(savesWhileHeldAt(-300, 1000), 0);
    EXPECT_EQ(savesWhileHeldAt(door->pos.x, 500), 1);
    // Something else that triggers the checkpoint still saves each time.
    find<Checkpoint>("remote")->trigger(nullptr);
    EXPECT_TRUE(gameInstance.pendingSave);
}

class BatteryTest : public LevelObjectsTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        FixtureObject slot = fixture("batteryslot", "slot", 300, 0, "saver");
        resized(slot, 32, 32);
        FixtureObject battery = fixture("battery", "cell", 200, 0);
        battery.solid = true;
        battery.mass = 10;
        return {slot, battery, fixture("checkpoint", "saver", 1000, 0)};
    }
};

TEST_F(BatteryTest, ABatteryRollingIntoTheSlotFiresItButThePlayerDoesNot)
{
    BatterySlot* slot = find<BatterySlot>("slot");
    Battery* battery = find<Battery>("cell");
    ASSERT_TRUE(slot && battery);
    EXPECT_FALSE(slot->clampTexture);
    EXPECT_TRUE(battery->bHasGlow);
    EXPECT_EQ(battery->glowSteps, 2);

    // The player stands in the slot: nothing.
    placePlayer(slot->pos.x, 10);
    play(400);
    EXPECT_FALSE(slot->triggered);
    EXPECT_FALSE(gameInstance.pendingSave);
    placePlayer(-300, 10);

    for (int i = 0; i < 200 && !slot->triggered; ++i) {
        battery->vel.x = 100.0f;
        frame();
    }
    EXPECT_TRUE(slot->triggered);
    EXPECT_TRUE(gameInstance.pendingSave) << "the slot's target was fired";
}

} // namespace
