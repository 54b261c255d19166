/*
 * Runs game code without a window or sound device, on a clock the test controls. SetUp builds the
 * game's surroundings, then a test files bodies with add and may call installRules, and
 * RecordingSound notes the sounds asked for. Variables, tick source and GameplaySingleton are
 * global, so TearDown resets them for the next test.
 */
#include "support/WindowlessGame.h"

#include "core/app/GameResourceBundle.h"
#include "core/console/GameVar.h"
#include "core/util/BasicTimer.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "presentation/fx/ParticleManager.h"
#include "support/TestFiles.h"

int RecordingSound::playKeyAt(int key, const Vector& pos, int loops)
{
    // A play by key alone names no channel, and -2 is recorded in its place.
    plays.push_back(Play{key, -2, pos, loops, gameTime()});
    return anyChannelAnswer;
}

int RecordingSound::playKeyOnChannelAt(int key, int channel, const Vector& pos, int loops)
{
    plays.push_back(Play{key, channel, pos, loops, gameTime()});
    // Set to kAskedChannel, a play on channel 5 answers 5; any other setting is returned as it is.
    return onChannelAnswer == kAskedChannel ? channel : onChannelAnswer;
}

int RecordingSound::playFileOnChannelAt(int channel, const Vector& pos, const std::string& path, int loops,
                                        int volume)
{
    starts.push_back(Start{channel, pos, path, loops, volume});
    return fileAnswer;
}

std::vector<int> RecordingSound::keys() const
{
    std::vector<int> out;
    for (const Play& p : plays)
        out.push_back(p.key);
    return out;
}

int RecordingSound::count(int key) const
{
    int n = 0;
    for (const Play& p : plays)
        n += p.key == key ? 1 : 0;
    return n;
}

void WindowlessGameTest::SetUp()
{
    // Keeps what SetUp prints out of the test output until it returns.
    StdoutCapture quiet;
    clearGameVars();
    defineGameVar("frustumcull", "0", "");
    defineGameVar("gravity", "0", "");
    defineGameVar("maxgibs", "4", "");
    // The lambda holds this fixture's address, so TearDown must remove it before the fixture goes
    // away.
    setTickSource([this] { return ticks; });
    game.lookUpVariables();
    game.quadTree.build(Vector(0, 0, 0), treeSize, 2);

    delete game.sound;
    sound = new RecordingSound();
    // The game and the fixture share one recorder, so tests can read what the game played.
    game.sound = sound;

    GameplaySingleton::destroy();
    GameplaySingleton* singleton = GameplaySingleton::instance();
    singleton->resources = new GameResourceBundle();
    singleton->resources->game = &game;
    singleton->clock.reset();

    ScopedWorkingDir cwd(BX_GAME_DIR);
    particleManager.loadDefinitions("data/particles/particles.xml");
    ASSERT_NE(particleManager.findDefinition("debugblood"), nullptr);
}

void WindowlessGameTest::installRules()
{
    // Needs SetUp first, which creates the singleton and defines "maxgibs".
    GameplaySingleton::instance()->gameplay = &rules;
    game.gameplay = &rules;
    rules.hud.createItems();
    rules.maxGibsVar = getGameVar("maxgibs");
}

void WindowlessGameTest::add(Body* body, bool assignId)
{
    game.addBody(body, assignId);
    game.addActiveBody(body);
    game.quadTree.insert(body);
}

void WindowlessGameTest::TearDown()
{
    // rules and the player belong to the fixture, so the game lets go of them before its own
    // clean-up.
    game.gameplay = nullptr;
    if (game.player == ownedPlayer)
        game.player = nullptr;
    game.deleteOverlay();
    game.deleteAllBodies();
    // The lists still hold pointers to the bodies just deleted.
    game.bodies.clear();
    game.activeBodies.clear();
    game.quadTree.clear();
    if (GameplaySingleton::instance()->resources)
        GameplaySingleton::instance()->resources->player = nullptr;
    delete ownedPlayer;
    ownedPlayer = nullptr;
    particleManager.shutdown();
    GameplaySingleton::destroy();
    game.deleteSubsystems();
    setTickSource(nullptr);
    clearGameVars();
}
