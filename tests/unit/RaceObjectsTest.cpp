/*
 * Runs small races in a fixture level and checks what the start line, checkpoints, finish, reset,
 * blocks and block goal do to the race state shared in `rules`. A race is won either by the player
 * flying through the lines in order or by setting down in the goal the blocks it lists. SetUp
 * loads the level and moves the clock off 0; the tests then look objects up by idname and touch
 * them by real movement or through a direct onTouch call. After a load or level change the objects
 * to be checked are looked up again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/util/StringUtil.h"
#include "core/world/TouchInfo.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/GameHUD.h"
#include "presentation/hud/TextHudItem.h"
#include "objects/ElectroGrid.h"
#include "objects/ParticleSystemBody.h"
#include "objects/RaceBlock.h"
#include "objects/RaceCheckpoint.h"
#include "objects/RaceEnd.h"
#include "objects/RaceEndBlock.h"
#include "objects/RaceMarker.h"
#include "objects/RaceReset.h"
#include "objects/RaceStart.h"
#include "HazardLevelTest.h"

namespace {

// The lines stand along x in race order, so one flight to the right meets them all, while the grid
// at -200 and the steam at -250 keep out of its way. The race state, player, clock and sound used
// here come from HazardLevelTest.
class RaceObjectsTest : public HazardLevelTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        // Each line is 16 wide from its left edge, so the one at 100 is centred on 108. It stays
        // armed for 1000 ms, less than the roughly 1.67 s that the 200 units to the next line take
        // at 120 units/s.
        const auto line = [](const std::string& type, const std::string& idname, float x) {
            return fixtureObject(type, idname, x, 0, 16, 60, {{"untriggertimer", "1000"}});
        };
        // The x is a left edge, while a body's position is its centre: block1 at 1000 starts at
        // 1008 and block2 at 1040 starts at 1048, the numbers the loading tests expect.
        const auto block = [](const std::string& idname, float x) {
            FixtureObject o = fixtureObject("raceblock", idname, x, 300, 16, 16);
            o.solid = true;
            o.mass = 10;
            return o;
        };
        // The doubled comma gives the list an empty piece, which must not become a block the goal
        // waits for. The goal covers x 1100 to 1160 and y 300 to 360, and holds a won race for 500
        // ms before it sends the blocks back.
        FixtureObject goal = fixtureObject("raceendblock", "goal", 1100, 300, 60, 60,
                                           {{"blocks", "block1,,block2"}, {"untriggertimer", "500"}});
        return {line("racestart", "startline", 100),
                line("racecheckpoint", "cp1", 300),
                line("racecheckpoint", "cp2", 500),
                line("raceend", "finish", 700),
                fixtureObject("racereset", "reset", 900, 200, 16, 16),
                block("block1", 1000),
                block("block2", 1040),
                goal,
                fixtureObject("electrogrid", "grid", -200, 200, 16, 64,
                              {{"on", "true"}, {"timeon", "2000"}, {"timeoff", "1000"}, {"pain", "5"}}),
                fixtureObject("particlesystembody", "steam", -250, 200, 16, 16, {{"systemid", "steamvent"}})};
    }

    void SetUp() override
    {
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be asked for before the level is played.
        HazardLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        // Game time 0 is never later than a fresh next-pain or untrigger time.
        play(100);
    }

    // The condition is asked before each frame, so no frame runs between the event and the
    // caller's next line, and a race time read there is still that of the event. The look after
    // the loop catches a condition met in the final frame.
    template <class Done>
    bool flyRightUntil(Done done, int frames = 400)
    {
        for (int i = 0; i < frames; ++i) {
            if (done())
                return true;
            // Both velocities are set anew for each frame, which undoes what gravity did to them
            // and keeps the flight level at 120 units/s.
            player->vel.x = 120.0f;
            player->vel.y = 0.0f;
            frame();
        }
        return done();
    }

    // Calls the marker's handler directly: no frame passes and the player need not be near. Only
    // self and other are filled in, the rest of the TouchInfo stays as constructed.
    void touchWithPlayer(Body* marker)
    {
        TouchInfo info;
        info.self = marker;
        info.other = player;
        marker->onTouch(&info);
    }

    // The block set down inside the goal, for a step.
    void pushIntoGoal(RaceBlock* block)
    {
        // (1130, 330) is the goal's centre, 1100 + 30 and 300 + 30. As the block is moved by hand,
        // its world vertices and bounds are refreshed before the frame looks for contacts; stale
        // ones would describe its former place.
        block->setPosition(Vector(1130, 330, 0));
        block->vel = Vector(0, 0, 0);
        Body::updateWorldVertices(block);
        block->calculateBounds();
        frame();
    }

    // A block is back only when it also rests, so one just passing over its start does not count.
    bool atStart(RaceBlock* block) const { return block->pos.equals(block->startPosition) && block->vel.isZero(); }
};

TEST_F(RaceObjectsTest, StartCheckpointsAndFinishAnnounceTheRaceTimes)
{
    RaceStart* start = find<RaceStart>("startline");
    RaceCheckpoint* cp1 = find<RaceCheckpoint>("cp1");
    RaceCheckpoint* cp2 = find<RaceCheckpoint>("cp2");
    RaceEnd* finish = find<RaceEnd>("finish");
    ASSERT_TRUE(start && cp1 && cp2 && finish);
    EXPECT_TRUE(start->hitFlags.has(kHitFlagShotsPass));
    EXPECT_FALSE(start->showdamage);
    EXPECT_FALSE(start->clampTexture);

    // The finish outside a race neither arms nor starts anything.
    touchWithPlayer(finish);
    EXPECT_FALSE(finish->triggered);
    EXPECT_FALSE(rules->raceActive);

    ASSERT_TRUE(flyRightUntil([&] { return start->triggered; }));
    EXPECT_TRUE(rules->raceActive);
    EXPECT_EQ(announced(), "Race Started!!");
    EXPECT_TRUE(consoleHas("Race Started"));
    const float startedAt = gameTime();
    play(250);
    EXPECT_EQ(start->texture, "data/images/checkersred.png") << "armed";

    for (RaceCheckpoint* cp : {cp1, cp2}) {
        SCOPED_TRACE(cp->idname);
        ASSERT_TRUE(flyRightUntil([&] { return cp->triggered; }));
        const std::string split = "Checkpoint: " + floatToString(rules->raceSeconds());
        EXPECT_EQ(announced(), split);
        EXPECT_TRUE(consoleHas(split));
        EXPECT_NEAR(rules->raceSeconds(), (gameTime() - startedAt) / 1000.0f, 0.05f);
        EXPECT_EQ(cp->texture, "") << "a checkpoint keeps the picture of the level (here none)";
    }
    // The second checkpoint is reached about 400 / 120 = 3.3 s after the start, well past the
    // start line's 1000 ms.
    EXPECT_EQ(start->texture, "data/images/checkers.png") << "disarmed after its second";

    ASSERT_TRUE(flyRightUntil([&] { return finish->triggered; }));
    const std::string result = "Race Finished: " + floatToString(rules->raceSeconds());
    EXPECT_EQ(announced(), result);
    EXPECT_TRUE(consoleHas(result));
    EXPECT_TRUE(consoleHas("---------"));
    EXPECT_FALSE(rules->raceActive);
    EXPECT_NEAR(rules->raceSeconds(), 600.0f / 120.0f, 0.1f) << "from the start line to the finish at 120 units/s";
    const float final = rules->raceSeconds();
    play(500);
    EXPECT_FLOAT_EQ(rules->raceSeconds(), final) << "the clock stands at the final time";
}

// A player who waited on a marker heard it again at every disarm: the start announced and
// printed a new race five times a second with the default timer, the checkpoint its split, and
// the reset sent every block back with its effect and sound.
TEST_F(RaceObjectsTest, AMarkerThePlayerWaitsOnActsOnceAndTheRaceCountsFromTheLine)
{
    RaceStart* start = find<RaceStart>("startline");
    RaceCheckpoint* cp1 = find<RaceCheckpoint>("cp1");
    RaceReset* reset = find<RaceReset>("reset");
    ASSERT_TRUE(start && cp1 && reset);
    // With a timer of 0 a marker disarms as soon as it can, so nearly every further frame on it is
    // a chance to act again. Staying must still count as one visit.
    for (RaceMarker* marker : std::vector<RaceMarker*>{start, cp1, reset})
        marker->untriggertimer = 0.0f;
    const auto printed = [&](const std::string& text) {
        int n = 0;
        for (const auto& line : gameInstance.console->lines)
            n += line->text.find(text) != std::string::npos ? 1 : 0;
        return n;
    };
    // Frames longer than a quarter of a second are a slow machine's: the world steps a quarter
    // of a second in each, the game clock the whole frame.
    const auto waitOn = [&](Body* marker, float milliseconds, float frameMilliseconds = 25.0f) {
        // He is put back before every frame, as he could otherwise fall or be pushed off the
        // marker. 2000 ms in the default frames make 80 of them, 3000 ms in frames of 600 make 5.
        for (float t = 0; t < milliseconds; t += frameMilliseconds) {
            standPlayerAt(marker->pos.x, marker->pos.y);
            frame(frameMilliseconds);
        }
    };

    waitOn(start, 2000);
    EXPECT_EQ(printed("Race Started"), 1);
    waitOn(start, 3000, 600.0f);
    EXPECT_EQ(printed("Race Started"), 1) << "started again when the frames slowed down";
    EXPECT_TRUE(rules->raceActive);
    EXPECT_TRUE(start->triggered) << "armed while he stands on it";
    EXPECT_LT(rules->raceSeconds(), 0.25f) << "the clock starts again at each disarm, only without a word";
    // Saved and loaded while he waits: still the same race.
    run("savegame waiting");
    frame();
    run("loadgame waiting");
    // Loading replaces the game's objects, so the pointers taken before are looked up again; a
    // wrong type gives null and ends the test at the ASSERT.
    rules = dynamic_cast<DefaultGameplay*>(gameInstance.gameplay);
    player = dynamic_cast<Player*>(gameInstance.player);
    start = find<RaceStart>("startline");
    cp1 = find<RaceCheckpoint>("cp1");
    reset = find<RaceReset>("reset");
    ASSERT_TRUE(rules && player && start && cp1 && reset);
    for (RaceMarker* marker : std::vector<RaceMarker*>{start, cp1, reset})
        marker->untriggertimer = 0.0f;
    waitOn(start, 500);
    EXPECT_EQ(printed("Race Started"), 1) << "the load is no new arrival";

    // Off the line towards the first checkpoint: the race counts from about the moment he left.
    standPlayerAt(start->pos.x + 20, start->pos.y);
    const float leftAt = gameTime();
    ASSERT_TRUE(flyRightUntil([&] { return cp1->triggered; }));
    EXPECT_NEAR(rules->raceSeconds(), (gameTime() - leftAt) / 1000.0f, 0.25f);
    waitOn(cp1, 2000);
    EXPECT_EQ(printed("Checkpoint: "), 1);

    waitOn(reset, 2000);
    // Key 15 sounds once for each block put back, so a reset that acted at every disarm would push
    // the count past 2.
    EXPECT_EQ(sound.count(15), 2) << "two blocks sent back once";
    EXPECT_FALSE(rules->raceActive);

    // Coming back after a while is a new visit.
    standPlayerAt(-300, 20);
    play(1000);
    waitOn(start, 500);
    EXPECT_EQ(printed("Race Started"), 2);
}

TEST_F(RaceObjectsTest, AResetMidRaceStopsItAndPutsEveryBlockBackOnce)
{
    RaceStart* start = find<RaceStart>("startline");
    RaceReset* reset = find<RaceReset>("reset");
    RaceBlock* block1 = find<RaceBlock>("block1");
    RaceBlock* block2 = find<RaceBlock>("block2");
    RaceEndBlock* goal = find<RaceEndBlock>("goal");
    ASSERT_TRUE(start && reset && block1 && block2 && goal);
    touchWithPlayer(start);
    ASSERT_TRUE(rules->raceActive);
    pushIntoGoal(block1);
    EXPECT_TRUE(block1->arrived);
    EXPECT_EQ(goal->blockMarks["block1"], 1);
    // Here block2 ends at x 1068, short of the goal's edge at 1100: it is away from its start
    // without having arrived. The reset has to bring back blocks of both kinds.
    block2->setPosition(Vector(1060, 330, 0));

    touchWithPlayer(reset);
    EXPECT_TRUE(reset->triggered);
    EXPECT_FALSE(rules->raceActive);
    EXPECT_EQ(announced(), "Race reset.");
    EXPECT_TRUE(atStart(block1));
    EXPECT_TRUE(atStart(block2));
    EXPECT_FALSE(block1->arrived);
    EXPECT_EQ(sound.count(15), 2);
    // Back at the start a block is no longer in the goal, which has nothing left to send back.
    EXPECT_TRUE(goal->arrivedBlocks.empty());
    EXPECT_EQ(goal->blockMarks["block1"], 0);
    // 1500 ms outlast the goal's 500 ms and the start line's 1000 ms, so a late second return
    // would be heard, and the start can be touched anew afterwards.
    play(1500);
    EXPECT_EQ(sound.count(15), 2);
    EXPECT_FALSE(reset->triggered);
    EXPECT_EQ(reset->texture, "data/images/checkers.png");

    // A new block race needs both blocks again.
    touchWithPlayer(start);
    pushIntoGoal(block2);
    EXPECT_TRUE(rules->raceActive) << "block1 was sent back and has not arrived again";

    // A reset while the goal still holds a won race: the goal does not send them back again.
    pushIntoGoal(block1);
    ASSERT_FALSE(rules->raceActive);
    ASSERT_TRUE(goal->triggered);
    ASSERT_FALSE(reset->triggered);
    // The goal has won and is waiting out its 500 ms when the reset comes. The reset takes the
    // count from 2 to 4, and once the 600 ms below are over the goal must have added nothing.
    touchWithPlayer(reset);
    EXPECT_EQ(sound.count(15), 4);
    play(600);
    EXPECT_FALSE(goal->triggered);
    EXPECT_EQ(sound.count(15), 4);
    EXPECT_TRUE(atStart(block1));
}

TEST_F(RaceObjectsTest, TheGoalFinishesOnceEveryBlockIsInAndSendsThemBack)
{
    RaceStart* start = find<RaceStart>("startline");
    RaceBlock* block1 = find<RaceBlock>("block1");
    RaceBlock* block2 = find<RaceBlock>("block2");
    RaceEndBlock* goal = find<RaceEndBlock>("goal");
    ASSERT_TRUE(start && block1 && block2 && goal);
    EXPECT_EQ(goal->blockMarks.size(), 2u) << "empty pieces of the list are skipped";

    // Outside a race an arriving block is not counted.
    pushIntoGoal(block1);
    EXPECT_FALSE(block1->arrived);
    // Moved by hand, since the goal sends back only blocks it has counted, and one left inside
    // could arrive as soon as the race begins.
    block1->setPosition(block1->startPosition);

    touchWithPlayer(start);
    pushIntoGoal(block1);
    // The same block arriving twice must stay one entry, or it could pass for both.
    pushIntoGoal(block1);
    EXPECT_EQ(goal->arrivedBlocks.size(), 1u);
    EXPECT_TRUE(rules->raceActive);
    pushIntoGoal(block2);
    EXPECT_FALSE(rules->raceActive);
    EXPECT_EQ(announced().rfind("Race Finished: ", 0), 0u) << announced();
    EXPECT_TRUE(goal->triggered);
    play(250);
    EXPECT_EQ(goal->texture, "data/images/checkersred.png");

    // 250 + 550 = 800 ms, past the goal's 500 ms.
    play(550);
    EXPECT_FALSE(goal->triggered);
    EXPECT_EQ(goal->texture, "data/images/checkers.png");
    EXPECT_TRUE(atStart(block1));
    EXPECT_TRUE(atStart(block2));
    EXPECT_EQ(sound.count(15), 2) << "each block goes back once";
    EXPECT_TRUE(goal->arrivedBlocks.empty());
    EXPECT_EQ(goal->blockMarks["block1"], 0);
    EXPECT_EQ(goal->blockMarks["block2"], 0);
}

// The list is split at commas without trimming, so it names "block1", " block1" with a leading
// space, "crate" and "ghost". Only the first matches a raceblock; the others stand for a stray
// space, a wrong type and a missing object.
TEST_F(RaceObjectsTest, AGoalWaitingForABlockTheLevelLacksIsTold)
{
    // Each of these names keeps the race from ever being won, without a word in play.
    FixtureObject goal = fixtureObject("raceendblock", "goal", 1100, 300, 60, 60,
                                       {{"blocks", "block1, block1,crate,ghost"}});
    FixtureObject block = fixtureObject("raceblock", "block1", 1000, 300);
    block.solid = true;
    block.mass = 10;
    std::vector<FixtureObject> all = fixtureGround();
    for (const FixtureObject& o : {goal, block, fixtureObject("default", "crate", 800, 300)})
        all.push_back(o);
    writeFile("maps/goals.xml", fixtureLevel(all));
    StdoutCapture out;
    run("map goals");
    const std::string log = out.text();
    ASSERT_TRUE(gameInstance.levelLoaded) << log;
    const std::string told = "maps/goals.xml: object 'goal' of type \"raceendblock\" waits in its \"blocks\" for ";
    EXPECT_NE(log.find(told + "\" block1\", but no \"raceblock\" of the level has that idname"), std::string::npos)
        << log;
    EXPECT_NE(log.find(told + "\"crate\", but that idname is a \"default\", not a \"raceblock\""), std::string::npos)
        << log;
    EXPECT_NE(log.find(told + "\"ghost\", but no \"raceblock\" of the level has that idname"), std::string::npos) << log;
    // The quote right before block1 keeps this search from matching the message about " block1",
    // which has a space there.
    EXPECT_EQ(log.find(told + "\"block1\""), std::string::npos) << "a block that is there is no mistake: " << log;

    // The fixture's goal waits only for blocks it has.
    StdoutCapture again;
    run("map fixture");
    EXPECT_EQ(again.text().find("in its \"blocks\""), std::string::npos) << again.text();
}

TEST_F(RaceObjectsTest, ABlockThatLeavesTheLevelIsNeverTouchedAgain)
{
    RaceStart* start = find<RaceStart>("startline");
    RaceBlock* block2 = find<RaceBlock>("block2");
    RaceEndBlock* goal = find<RaceEndBlock>("goal");
    ASSERT_TRUE(start && block2 && goal);
    touchWithPlayer(start);
    pushIntoGoal(find<RaceBlock>("block1"));
    // The frame lets the removal take place. From then on a pointer to block1 kept by the goal or
    // the rules would refer to a body that has left the level.
    gameInstance.killBody(findByIdName("block1"));
    frame();
    ASSERT_EQ(findByIdName("block1"), nullptr);
    EXPECT_TRUE(goal->arrivedBlocks.empty());

    // It had arrived: with the other block in, the race is won and only that one goes back.
    pushIntoGoal(block2);
    EXPECT_FALSE(rules->raceActive);
    play(800);
    EXPECT_TRUE(atStart(block2));
    EXPECT_EQ(sound.count(15), 1);
    // The reset adds exactly one sound, for block2, which shows that the removed block is no
    // longer among those put back.
    rules->resetRace();
    EXPECT_EQ(sound.count(15), 2);
}

TEST_F(RaceObjectsTest, ASaveMidRaceAndMidCycleComesBack)
{
    RaceStart* start = find<RaceStart>("startline");
    RaceCheckpoint* cp1 = find<RaceCheckpoint>("cp1");
    ElectroGrid* grid = find<ElectroGrid>("grid");
    ParticleSystemBody* steam = find<ParticleSystemBody>("steam");
    ASSERT_TRUE(start && cp1 && grid && steam);
    ASSERT_TRUE(flyRightUntil([&] { return cp1->triggered; }));
    ASSERT_TRUE(rules->raceActive);
    // The steam is triggered so that an effect is running when the game is saved. A pointer cannot
    // be kept in a file, so after loading a system has to be made anew.
    steam->trigger(nullptr);
    ASSERT_NE(steam->system, nullptr);
    // The grid restarted mid-phase by a trigger.
    play(300);
    grid->trigger(nullptr);
    const bool gridOn = grid->on;
    const float gridDue = grid->inverttime;
    const float raceSeconds = rules->raceSeconds();
    const float cpDue = cp1->untriggertime;
    RaceBlock* block1 = find<RaceBlock>("block1");
    block1->setPosition(Vector(1020, 310, 0));
    // He is moved clear of the lines before saving, so the loaded checkpoint's armed state comes
    // from the file and not from a new touch.
    standPlayerAt(-300, 20);
    run("savegame race");
    frame();
    ASSERT_TRUE(fileExists("saves/race.xml"));

    run("loadgame race");
    rules = dynamic_cast<DefaultGameplay*>(gameInstance.gameplay);
    ASSERT_NE(rules, nullptr);
    EXPECT_TRUE(rules->raceActive);
    EXPECT_NEAR(rules->raceSeconds(), raceSeconds, 0.05f);
    RaceCheckpoint* cp1Again = find<RaceCheckpoint>("cp1");
    ElectroGrid* gridAgain = find<ElectroGrid>("grid");
    ParticleSystemBody* steamAgain = find<ParticleSystemBody>("steam");
    RaceBlock* blockAgain = find<RaceBlock>("block1");
    ASSERT_TRUE(cp1Again && gridAgain && steamAgain && blockAgain);
    EXPECT_TRUE(cp1Again->triggered);
    EXPECT_FLOAT_EQ(cp1Again->untriggertime, cpDue);
    EXPECT_EQ(gridAgain->on, gridOn);
    EXPECT_TRUE(gridAgain->wastriggered);
    EXPECT_FLOAT_EQ(gridAgain->inverttime, gridDue);
    EXPECT_TRUE(steamAgain->on);
    EXPECT_TRUE(steamAgain->wastriggered);
    EXPECT_NE(steamAgain->system, nullptr) << "an effect that was on starts again";
    EXPECT_FLOAT_EQ(blockAgain->startPosition.x, 1008.0f) << "the start is the level's, not where the save found it";
    EXPECT_NEAR(blockAgain->pos.x, 1020.0f, 1e-3f);

    // The race goes on to the finish.
    RaceEnd* finish = find<RaceEnd>("finish");
    standPlayerAt(cp1Again->pos.x + 20, 20);
    ASSERT_TRUE(flyRightUntil([&] { return finish->triggered; }));
    EXPECT_EQ(announced().rfind("Race Finished: ", 0), 0u) << announced();
    EXPECT_GT(rules->raceSeconds(), raceSeconds);
}

TEST_F(RaceObjectsTest, ABlockRaceSavedWithBlocksInTheGoalGoesOnAsItWas)
{
    RaceStart* start = find<RaceStart>("startline");
    ASSERT_NE(start, nullptr);
    touchWithPlayer(start);
    pushIntoGoal(find<RaceBlock>("block1"));
    ASSERT_TRUE(rules->raceActive);
    run("savegame blocks");
    frame();
    run("loadgame blocks");
    rules = dynamic_cast<DefaultGameplay*>(gameInstance.gameplay);
    player = dynamic_cast<Player*>(gameInstance.player);
    ASSERT_TRUE(rules && player);
    ASSERT_TRUE(rules->raceActive);
    RaceBlock* block1 = find<RaceBlock>("block1");
    RaceBlock* block2 = find<RaceBlock>("block2");
    RaceEndBlock* goal = find<RaceEndBlock>("goal");
    ASSERT_TRUE(block1 && block2 && goal);
    EXPECT_FLOAT_EQ(block1->startPosition.x, 1008.0f) << "the block's start is the level's";
    // An arrival is recorded twice, as a flag on the block and as a mark in the goal, and both
    // must come back.
    EXPECT_TRUE(block1->arrived);
    EXPECT_EQ(goal->blockMarks["block1"], 1) << "the block already in the goal still counts";
    EXPECT_EQ(goal->blockMarks["block2"], 0);

    // The second block wins the race, and the goal sends both back to their starts.
    pushIntoGoal(block2);
    EXPECT_FALSE(rules->raceActive);
    ASSERT_TRUE(goal->triggered);
    play(800);
    EXPECT_FALSE(goal->triggered);
    EXPECT_TRUE(atStart(block1));
    EXPECT_TRUE(atStart(block2));
    EXPECT_FLOAT_EQ(block1->pos.x, 1008.0f);

    // A new race is not won at once by a block left in the goal.
    start = find<RaceStart>("startline");
    ASSERT_NE(start, nullptr);
    // The start line was armed before the save and holds for 1000 ms; it has to let go before a
    // touch can begin a new race.
    ASSERT_TRUE(playUntil(1500, [&] { return !start->triggered; }));
    touchWithPlayer(start);
    ASSERT_TRUE(rules->raceActive);
    play(300);
    EXPECT_TRUE(rules->raceActive);
}

TEST_F(RaceObjectsTest, AGoalSavedWhileItHoldsAWonRaceSendsTheBlocksBackAfterLoading)
{
    RaceStart* start = find<RaceStart>("startline");
    ASSERT_NE(start, nullptr);
    touchWithPlayer(start);
    pushIntoGoal(find<RaceBlock>("block1"));
    pushIntoGoal(find<RaceBlock>("block2"));
    ASSERT_FALSE(rules->raceActive);
    ASSERT_TRUE(find<RaceEndBlock>("goal")->triggered);
    run("savegame won");
    frame();
    run("loadgame won");
    RaceBlock* block1 = find<RaceBlock>("block1");
    RaceBlock* block2 = find<RaceBlock>("block2");
    RaceEndBlock* goal = find<RaceEndBlock>("goal");
    ASSERT_TRUE(block1 && block2 && goal);
    EXPECT_TRUE(goal->triggered);
    play(800);
    EXPECT_FALSE(goal->triggered);
    // atStart compares with startPosition, so it would also hold if loading had taken the goal's
    // centre for the start. The plain numbers 1008 and 1048 rule that out.
    EXPECT_TRUE(atStart(block1) && block1->pos.x == 1008.0f) << block1->pos.x;
    EXPECT_TRUE(atStart(block2) && block2->pos.x == 1048.0f) << block2->pos.x;
}

// A race left through an exit went on in the next level (or in the same level started again
// after a death): its clock ran from 0 on the HUD where no finish line may be.
TEST_F(RaceObjectsTest, ARaceEndsWhenTheLevelIsLeft)
{
    RaceStart* start = find<RaceStart>("startline");
    ASSERT_NE(start, nullptr);
    touchWithPlayer(start);
    play(500);
    ASSERT_TRUE(rules->raceActive);
    ASSERT_TRUE(gameplayHud()->raceText->visible);

    gameInstance.requestLevelChange("fixture.xml", "");
    // The change is only requested above; the frames carry it out, which the level name confirms.
    frame();
    frame();
    ASSERT_EQ(gameInstance.currentLevelName, "fixture.xml");
    rules = dynamic_cast<DefaultGameplay*>(gameInstance.gameplay);
    ASSERT_NE(rules, nullptr);
    EXPECT_FALSE(rules->raceActive);
    play(200);
    EXPECT_FALSE(gameplayHud()->raceText->visible) << "no race clock on the HUD";
}

} // namespace
