#pragma once
// The real gameInstance started with Game::init in a window on the test display, with the real
// rules installed, in a scratch copy of the run directory; time comes from the test's clock.
// Shared by the rules integration and save-game tests.

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/app/Game.h"
#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/util/BasicTimer.h"
#include "frontend/gui/DefaultGUIFactory.h"
#include "frontend/gui/GUIManager.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/render/ImageFontRenderer.h"
#include "presentation/render/Renderer.h"
#include "presentation/sound/Sound.h"
#include "support/TestFiles.h"

class RunningGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the game needs a display (./test.sh starts Xvfb)";
        setenv("SDL_VIDEODRIVER", "x11", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        copyGameDir(dir.path());
        cwd.reset(new ScopedWorkingDir(dir.path()));
        // A small window, and the shipped binds as a first start has them. The glow pass is off:
        // under the software renderer it is most of a frame's cost, and the tests that look at
        // it (the renderer's and the world drawing's) turn it on themselves.
        writeFile("data/config.txt", "exec defaultconfig.txt\nfirstrun 0\nvidwidth 640\nvidheight 480\n"
                                     "vidfullscreen 0\ndrawbloom 0\n");
        prepare();
        clearCommands();
        clearGameVars();
        commandBuffer.clear();
        setTickSource([this] { return ticks; });
        {
            StdoutCapture out;
            started = gameInstance.init();
            startupLog = out.text();
        }
        ASSERT_TRUE(started) << startupLog;
        rules = dynamic_cast<DefaultGameplay*>(gameInstance.gameplay);
        player = dynamic_cast<Player*>(gameInstance.player);
        ASSERT_NE(rules, nullptr);
        ASSERT_NE(player, nullptr);
    }

    void TearDown() override
    {
        if (started && gameInstance.renderer) {
            StdoutCapture out;
            gameInstance.shutdown();
            shutdownLog = out.text();
        }
        SDL_Quit();
        setTickSource(nullptr);
        restoreConstructedGame();
        cwd.reset();
    }

    // Files the test wants in place before start-up.
    virtual void prepare() {}

    // What shutdown deleted, back as the constructor made it, and every flag as before start-up,
    // so the tests after this one find the gameInstance they expect.
    static void restoreConstructedGame()
    {
        Game& g = gameInstance;
        g.deleteGameplay();
        g.deleteAllBodies();
        g.bodies.clear();
        g.activeBodies.clear();
        g.updateIterator = g.activeBodies.end();
        g.candidateBodies.clear();
        g.visibleBodies.clear();
        g.quadTree.clear();
        g.deleteOverlay();
        if (!g.renderer) {
            g.sound = new Sound();
            g.renderer = new Renderer();
            g.renderer->setFontRenderer(new ImageFontRenderer());
            g.guiManager = new GUIManager();
            g.guiManager->shown = true;
            g.guiManager->setFactory(new DefaultGUIFactory());
            g.console = new Console();
            g.console->open = false;
        }
        g.player = nullptr;
        g.levelActive = g.levelLoaded = g.quitting = g.paused = g.mapView = false;
        g.pendingLevelChange = g.pendingLoad = g.pendingSave = g.screenshotPending = g.clocksHeld = false;
        g.pendingLevelName.clear();
        g.pendingSpawnName.clear();
        g.currentLevelName.clear();
        g.currentSpawnName.clear();
        g.saveName.clear();
        g.nextBodyId = 2;
        g.frameCount = 0;
        g.timer = BasicTimer();
        g.inputManager.setCurrentTarget("");
        particleManager.setRenderer(nullptr);
        particleManager.shutdown();
        clearCommands();
        clearGameVars();
        commandBuffer.clear();
    }

    void run(const std::string& command)
    {
        commandBuffer += command;
        executeCommandBuffer();
    }

    void frame(float milliseconds = 25.0f)
    {
        ticks += milliseconds;
        gameInstance.runFrame();
    }

    // Frames of 25 ms until that much time has passed.
    void play(float milliseconds)
    {
        for (float done = 0.0f; done < milliseconds; done += 25.0f)
            frame(25.0f);
    }

    // Frames of 250 ms for time in which the game's clocks stand still (the menu, the pause, a
    // cut-scene): the same time passes in a tenth of the pictures.
    void idle(float milliseconds)
    {
        for (float done = 0.0f; done < milliseconds; done += 250.0f)
            frame(std::min(250.0f, milliseconds - done));
    }

    // "savegame <name>", carried out at the end of the next frame.
    void saveAs(const std::string& name)
    {
        run("savegame " + name);
        ASSERT_TRUE(gameInstance.pendingSave);
        frame();
        ASSERT_FALSE(gameInstance.pendingSave);
    }

    static void pressEscape()
    {
        gameInstance.inputManager.onKeyDown(true, SDLK_ESCAPE, 27);
        gameInstance.inputManager.onKeyUp(SDLK_ESCAPE, SDLK_ESCAPE);
    }

    bool consoleHas(const std::string& text) const
    {
        for (const auto& line : gameInstance.console->lines) {
            if (line->text.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    Body* findByIdName(const std::string& idname) const
    {
        for (Body* body : gameInstance.bodies) {
            if (body->idname == idname)
                return body;
        }
        return nullptr;
    }

    TempDir dir;
    std::unique_ptr<ScopedWorkingDir> cwd;
    float ticks = 100000.0f;
    bool started = false;
    std::string startupLog;
    std::string shutdownLog;
    DefaultGameplay* rules = nullptr;
    Player* player = nullptr;
};
