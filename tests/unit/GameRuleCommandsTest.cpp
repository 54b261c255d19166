/*
 * Tests the gameplay rules from two sides: command lines are pushed through the shared command
 * buffer, and race operations are called directly on the rules. Results are read back from the
 * player's position and velocity, the Game's console lines and the HUD message. The fixture
 * replaces the tick source with a plain float, so a test decides how much time passes and nothing
 * waits. Commands, game variables, the particle manager and the tick source outlive a single Game,
 * so SetUp installs them afresh and TearDown clears them for the next test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/console/CommandInterpreter.h"
#include "core/console/ConLine.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/util/BasicTimer.h"
#include "core/world/Body.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "objects/GameBodyFactory.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/hud/TextHudItem.h"
#include "support/NullRenderer.h"
#include "support/TestFiles.h"

namespace {

// The rules' commands and race operations on a Game without a window: the real rules installed
// through Game::setGameplay, their player, console lines read back from the Game's console.
class GameRuleCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        copyGameDir(dir.path());
        // Must come before the variables are loaded, since that path is relative to the working
        // directory.
        cwd.reset(new ScopedWorkingDir(dir.path()));
        clearCommands();
        clearGameVars();
        loadGameVars("data/gamevars.xml");
        // The lambda reads the member through this, so assigning ticks moves the clock at once.
        // TearDown has to unhook it before the fixture is destroyed.
        setTickSource([this] { return ticks; });
        game.reset(new Game());
        savedRenderer = game->renderer;
        // The renderer is swapped before the rules are installed, so nothing they set up meets the
        // Game's own one.
        game->renderer = &renderer;
        particleManager.setRenderer(&renderer);
        particleManager.addDefaultDefinition();
        rules = new DefaultGameplay();
        game->setGameplay(rules);
        player = dynamic_cast<Player*>(rules->createBody("player"));
        ASSERT_NE(player, nullptr);
        player->makeRectangleWhite(16, 16);
        player->setPosition(Vector(100, 0, 0));
        game->setPlayer(player);
        game->addBody(player, false);
        // Drops what the setup printed, because tests compare the complete list of console lines.
        game->console->lines.clear();
        // Tests rely on the player still standing at (100, 0, 0) after this respawn.
        rules->respawnPlayer("", "");
    }

    void TearDown() override
    {
        // The fixture owns the player and the extra bodies. They leave the Game while it and the
        // rules still exist, and each is deleted only after its removal.
        game->removeBody(player);
        for (Body* body : extra)
            game->removeBody(body);
        for (Body* body : extra)
            delete body;
        // Cleared before the delete so that the Game never holds a pointer to a freed player.
        game->setPlayer(nullptr);
        delete player;
        game->deleteGameplay();
        // The Game gets its own renderer back before its subsystems are deleted; the test renderer
        // is a fixture member and must not be deleted through a pointer.
        game->renderer = savedRenderer;
        game->deleteSubsystems();
        game.reset();
        GameplaySingleton::destroy();
        particleManager.setRenderer(nullptr);
        particleManager.shutdown();
        setTickSource(nullptr);
        clearCommands();
        clearGameVars();
    }

    // Executes at once, so effects and output can be checked on the next line. No separator is
    // added, which relies on the previous command having left the buffer empty.
    void run(const std::string& command)
    {
        commandBuffer += command;
        executeCommandBuffer();
    }

    std::vector<std::string> consoleLines() const
    {
        std::vector<std::string> out;
        for (const auto& line : game->console->lines)
            out.push_back(line->text);
        return out;
    }

    // Gives an empty string when no message item exists, so a test cannot tell that from an empty
    // message.
    std::string announced() const
    {
        return rules->hud.positionedMessageText ? rules->hud.positionedMessageText->text : std::string();
    }

    // The body is also recorded in extra, which makes TearDown remove and delete it; a test must
    // not delete it itself.
    Body* addBody(const std::string& type, const std::string& idname, float x, float y)
    {
        Body* body = new Body();
        body->type = type;
        body->idname = idname;
        body->setPosition(Vector(x, y, 0));
        game->addBody(body, true);
        extra.push_back(body);
        return body;
    }

    // Sets the clock to an absolute time in milliseconds and runs one rules update. Race time
    // follows the clock and not the fixed step: a race started at 1000 and stepped at 13500 reads
    // 12.5 seconds.
    void stepAt(float t)
    {
        ticks = t;
        rules->update(0.025f);
    }

    // Declared before cwd and therefore destroyed after it.
    TempDir dir;
    std::unique_ptr<ScopedWorkingDir> cwd;
    std::unique_ptr<Game> game;
    IRenderer* savedRenderer = nullptr;
    NullRenderer renderer;
    // Handed to the Game in SetUp and released through deleteGameplay, never deleted here.
    DefaultGameplay* rules = nullptr;
    Player* player = nullptr;
    std::vector<Body*> extra;
    // Starts above zero, which is why tests write times as 1000 plus the elapsed milliseconds.
    float ticks = 1000.0f;
};

// A not-a-number component fails here too, since it compares equal to nothing.
void expectVector(const Vector& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// ---- commands -------------------------------------------------------------------------------

TEST_F(GameRuleCommandsTest, FirePlayerAimsAtThePositionWithTheSpeed)
{
    struct Case {
        const char* args;
        float vx, vy;
    };
    // The player stands at (100, 0, 0). For the target 400,400,0 the offset is (300, 400) with
    // length 500, so the direction is (0.6, 0.8) and speed 50 gives (30, 40).
    const Case cases[] = {
        {"0,0,0 500", -500.0f, 0.0f},
        {"100,50,0 10", 0.0f, 10.0f},
        {"400,400,0 50", 30.0f, 40.0f},
        {"100,0,0 500", 0.0f, 0.0f},  // at the target already: no direction, no velocity
        {"0,0,0 5000", -5000.0f, 0.0f}, // not limited here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // A non-zero start in all three axes shows that the command replaces the velocity instead
        // of adding to it, and clears z.
        player->vel = Vector(1, 2, 3);
        run(std::string("fireplayer ") + c.args);
        expectVector(player->vel, c.vx, c.vy, 0.0f);
        expectVector(player->pos, 100.0f, 0.0f, 0.0f);
    }
}

// A position with no direction to it made the player's position not-a-number: he was gone
// from the level for good, and a save made then held "nan" for him.
TEST_F(GameRuleCommandsTest, FirePlayerRefusesAPositionThatIsNoPlace)
{
    // 1e39 is beyond the float maximum of about 3.4e38, so it is refused like the written nan and
    // inf.
    for (const char* position : {"nan,0,0", "0,nan,0", "0,0,nan", "1e39,0,0", "0,-1e39,0", "inf,inf,inf"}) {
        SCOPED_TRACE(position);
        game->console->lines.clear();
        player->vel = Vector(1, 2, 3);
        run(std::string("fireplayer ") + position + " 500");
        EXPECT_EQ(consoleLines(), std::vector<std::string>{std::string("fireplayer: ") + position +
                                                           " is not a position"});
        expectVector(player->vel, 1, 2, 3);
        expectVector(player->pos, 100, 0, 0);
    }
    // The largest floats are places still: far off, but a direction.
    run("fireplayer 1e15,0,0 500");
    // Even squared, 1e15 is only 1e30, which a float still holds.
    expectVector(player->vel, 500, 0, 0);
}

TEST_F(GameRuleCommandsTest, CommandsWithMissingArgumentsSayHowToUseThem)
{
    struct Case {
        const char* command;
        const char* message;
    };
    const Case cases[] = {
        {"fireplayer", "fireplayer incorrect usage, please specify a position and a speed"},
        {"fireplayer 1,2,3", "fireplayer incorrect usage, please specify a position and a speed"},
        {"fireplayeratmouse", "fireplayeratmouse incorrect usage, please specify a speed"},
        {"warpto", "warpto incorrect usage, please specify an object id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        game->console->lines.clear();
        player->vel = Vector(1, 2, 3);
        run(c.command);
        // Comparing the full list also proves that the usage message is printed once and alone.
        EXPECT_EQ(consoleLines(), std::vector<std::string>{c.message});
        expectVector(player->vel, 1, 2, 3);
        expectVector(player->pos, 100, 0, 0);
    }
}

TEST_F(GameRuleCommandsTest, MouseCommandsUseThePlayersAimPoint)
{
    // Straight above the player at (100, 0, 0), so the full speed goes into y.
    player->worldAimPoint = Vector(100, 100, 0);
    run("fireplayeratmouse 300");
    expectVector(player->vel, 0, 300, 0);

    player->worldAimPoint = Vector(3, 4.5f, 0);
    run("getmousepos");
    EXPECT_EQ(consoleLines(), std::vector<std::string>{"Player Mouse Pos: 3,4.5,0"});

    run("killvelocity");
    expectVector(player->vel, 0, 0, 0);
}

TEST_F(GameRuleCommandsTest, WarpToGoesToTheLastBodyWithThatExactIdName)
{
    addBody("default", "dest", 10, 10);
    addBody("default", "other", 70, 70);
    addBody("default", "dest", 30, 40);
    player->vel = Vector(9, 9, 0);
    run("warpto dest");
    expectVector(player->pos, 30, 40, 0);
    expectVector(player->vel, 0, 0, 0);

    // The player already stands on the last "dest", so a match ignoring case would not change the
    // position. Only the velocity, which a warp zeroes, shows that neither command warped.
    player->vel = Vector(9, 9, 0);
    run("warpto DEST");
    run("warpto nowhere");
    expectVector(player->pos, 30, 40, 0);
    expectVector(player->vel, 9, 9, 0);
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(GameRuleCommandsTest, WarpNearestTakesTheStrictlyNearestNamedPoint)
{
    run("warpnearest");
    EXPECT_EQ(consoleLines(), std::vector<std::string>{"Couldn't find a named node"});
    expectVector(player->pos, 100, 0, 0);

    // The factory's named point and plain bodies of that type name alike.
    Body* far = rules->bodyFactory->create("namedpoint");
    ASSERT_EQ(far->type, "namedpoint");
    // 20000 units away, to show that the search has no smaller distance limit.
    far->setPosition(Vector(100 + 20000, 0, 0));
    game->addBody(far, true);
    extra.push_back(far);
    run("warpnearest");
    expectVector(player->pos, 20100, 0, 0);

    player->setPosition(Vector(100, 0, 0));
    // Both new points are 15000 from the player, and the one added first wins the tie. The body 10
    // units away is ignored because its type is not namedpoint.
    addBody("namedpoint", "near", 100, 15000);
    addBody("namedpoint", "tie", 100, -15000);
    addBody("default", "closer", 110, 0);
    player->vel = Vector(5, 5, 0);
    run("warpnearest");
    expectVector(player->pos, 100, 15000, 0);
    expectVector(player->vel, 0, 0, 0);
}

TEST_F(GameRuleCommandsTest, PlayerInfoWritesOnlyTheLatestReport)
{
    game->currentLevelName = "cave";
    player->vel = Vector(1, 2, 0);
    player->worldAimPoint = Vector(5, 6, 0);
    // The report counts from the start of the fixture's clock at 1000, so the later step at 21000
    // is shown as time 20000.
    stepAt(1000.0f + 12500.0f);
    run("playerinfo");

    player->setPosition(Vector(-3, 4.25f, 0));
    player->vel = Vector(0, -7, 0);
    stepAt(1000.0f + 20000.0f);
    game->console->lines.clear();
    run("playerinfo");

    const std::vector<std::string> expected = {
        "Player pos, vel: -3,4.25,0 : 0,-7,0",
        "Player Mouse Pos: 5,6,0",
        "Current Level: cave : at time: 20000",
    };
    // An exact match means the second report replaced the first instead of being appended.
    EXPECT_EQ(readFile("playerinfo.txt"), expected[0] + "\n" + expected[1] + "\n" + expected[2] + "\n");
    EXPECT_EQ(consoleLines(), expected);
}

TEST_F(GameRuleCommandsTest, PlayerInfoThatCannotBeWrittenSaysSoAndStillShowsTheReport)
{
    // A directory of that name makes opening the file for writing fail, even for a user whom
    // permission bits would not stop.
    ASSERT_EQ(mkdir("playerinfo.txt", 0755), 0);
    player->worldAimPoint = Vector(5, 6, 0);
    run("playerinfo");
    const std::vector<std::string> lines = consoleLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "Player Mouse Pos: 5,6,0");
    EXPECT_EQ(lines[3], "Could not write playerinfo.txt");
}

TEST_F(GameRuleCommandsTest, PlayerCommandsNeedAPlayer)
{
    // A Body that is not a Player has no aim point, so the commands that need one do nothing and
    // print nothing.
    Body plain;
    plain.setPosition(Vector(100, 0, 0));
    plain.vel = Vector(1, 1, 0);
    game->setPlayer(&plain);
    run("fireplayeratmouse 300");
    run("getmousepos");
    run("playerinfo");
    expectVector(plain.vel, 1, 1, 0);
    EXPECT_TRUE(consoleLines().empty());
    EXPECT_FALSE(fileExists("playerinfo.txt"));
    // The rest work on any body.
    run("fireplayer 0,0,0 10");
    expectVector(plain.vel, -10, 0, 0);
    run("killvelocity");
    expectVector(plain.vel, 0, 0, 0);

    // Without any player nothing happens.
    game->setPlayer(nullptr);
    // There is nothing to compare here; the check is that each command gets through without a
    // player.
    for (const char* command : {"warpto dest", "warpnearest", "fireplayer 0,0,0 10", "fireplayeratmouse 5",
                                "getmousepos", "killvelocity", "playerinfo"})
        run(command);
    game->setPlayer(player);
}

// ---- race mode ------------------------------------------------------------------------------

TEST_F(GameRuleCommandsTest, RaceAnnouncesCheckpointAndFinishTimes)
{
    rules->startRace();
    EXPECT_TRUE(rules->raceActive);
    EXPECT_EQ(announced(), "Race Started!!");
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(consoleLines(), (std::vector<std::string>{"---------", "Race Started"}));

    stepAt(1000.0f + 12500.0f);
    game->console->lines.clear();
    rules->passRaceCheckpoint();
    EXPECT_EQ(announced(), "Checkpoint: 12.5");
    EXPECT_EQ(consoleLines(), std::vector<std::string>{"Checkpoint: 12.5"});
    EXPECT_TRUE(rules->raceActive);

    stepAt(1000.0f + 20000.0f);
    game->console->lines.clear();
    rules->finishRace();
    EXPECT_EQ(announced(), "Race Finished: 20");
    EXPECT_EQ(consoleLines(), (std::vector<std::string>{"Race Finished: 20", "---------"}));
    EXPECT_FALSE(rules->raceActive);

    // The clock stands at the final time.
    EXPECT_TRUE(rules->raceTimer.paused);
    // The pause time equals the last step's time, so the clock is frozen at 20 seconds. The step
    // at 60000 would read 59 if it still ran.
    EXPECT_FLOAT_EQ(rules->raceTimer.pauseTime, rules->raceTimer.now);
    stepAt(60000.0f);
    EXPECT_FLOAT_EQ(rules->raceSeconds(), 20.0f);
}

TEST_F(GameRuleCommandsTest, RaceTimeCountsOnlyRunningSteps)
{
    // Starts at 1000 and runs to 6000. The second start drops those 5 seconds, so the step at 7000
    // reads 1 and not 6.
    rules->startRace();
    stepAt(6000.0f);
    // A second start restarts the time.
    rules->startRace();
    stepAt(7000.0f);
    rules->passRaceCheckpoint();
    EXPECT_EQ(announced(), "Checkpoint: 1");

    // Paused time does not count.
    rules->pauseClocks();
    // Moves the clock without an update while paused. The 60 seconds are skipped, and the 2
    // seconds up to 69000 bring the race from 1 to 3.
    ticks = 67000.0f;
    rules->resumeClocks();
    stepAt(69000.0f);
    rules->passRaceCheckpoint();
    EXPECT_EQ(announced(), "Checkpoint: 3");

    // A race started after a finished one can be paused properly again.
    rules->finishRace();
    rules->startRace();
    EXPECT_FALSE(rules->raceTimer.paused);
    stepAt(70000.0f);
    rules->pauseClocks();
    // One second ran before this pause and half a second runs after it, so the 20 seconds between
    // must not show in the 1.5.
    ticks = 90000.0f;
    rules->resumeClocks();
    stepAt(90500.0f);
    EXPECT_FLOAT_EQ(rules->raceSeconds(), 1.5f);
}

TEST_F(GameRuleCommandsTest, CheckpointAndFinishOutsideARaceAnnounceNothing)
{
    // A message already on display reveals any announcement that would replace it.
    rules->hud.announce(8, "before");
    rules->passRaceCheckpoint();
    rules->finishRace();
    EXPECT_EQ(announced(), "before");
    EXPECT_TRUE(consoleLines().empty());
    EXPECT_FALSE(rules->raceActive);
    EXPECT_TRUE(rules->raceTimer.paused);
}

TEST_F(GameRuleCommandsTest, ResetRaceStopsTheRaceAndPutsRaceBlocksBack)
{
    rules->startRace();
    stepAt(4000.0f);
    Body* block = rules->bodyFactory->create("raceblock");
    block->type = "raceblock";
    block->setPosition(Vector(50, 60, 0));
    // Must run between the two setPosition calls: the block is put back to where it stood at init,
    // (50, 60), and not to (70, 80).
    block->init();
    block->setPosition(Vector(70, 80, 0));
    game->addBody(block, true);
    extra.push_back(block);
    game->console->lines.clear();

    rules->resetRace();
    EXPECT_FALSE(rules->raceActive);
    EXPECT_EQ(announced(), "Race reset.");
    EXPECT_FALSE(rules->raceTimer.running);
    EXPECT_FLOAT_EQ(rules->raceTimer.interval, 1000.0f);
    expectVector(block->pos, 50, 60, 0);
    Body plain;
    // The type name alone is not enough, as this object is a plain Body.
    plain.type = "raceblock";
    EXPECT_FALSE(rules->restoreRaceBlock(&plain)) << "only a RaceBlock can be put back";
    EXPECT_TRUE(consoleLines().empty());

    // No longer racing: steps leave the race clock alone.
    const float now = rules->raceTimer.now;
    // The clock jumps from 4000 to 9000, which would show in the race timer if the update still
    // drove it.
    stepAt(9000.0f);
    EXPECT_FLOAT_EQ(rules->raceTimer.now, now);
}

} // namespace
