#include "core/app/Game.h"

#include <GL/gl.h>
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_set>

#include "core/app/GameResourceBundle.h"
#include "core/app/LevelFile.h"
#include "core/app/ScratchFiles.h"
#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/input/GameInput.h"
#include "core/resources/FileOps.h"
#include "core/resources/ResourceManager.h"
#include "core/util/Bounds.h"
#include "core/util/CollisionPlane.h"
#include "core/util/Geometry.h"
#include "core/util/Ray.h"
#include "core/util/XmlUtil.h"
#include "core/world/Body.h"
#include "core/world/BodyFactory.h"
#include "core/world/BodyGeometry.h"
#include "core/world/BodyGrid.h"
#include "core/world/Collision.h"
#include "core/util/StepWorkers.h"
#include "frontend/gui/DefaultGUIFactory.h"
#include "frontend/gui/GUIManager.h"
#include "frontend/menus/CutSceneFrame.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/IGameplay.h"
#include "gameplay/Player.h"
#include "presentation/fx/OverlayEffect.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/SimpleFadeOverlay.h"
#include "presentation/render/Frustum.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/ImageFontRenderer.h"
#include "presentation/render/Renderer.h"
#include "presentation/sound/Sound.h"

namespace {

const char* const automaticConfigPath = "data/config.txt";
// After the config's own name, with mkstemp's six letters after it.
const char* const configScratchSuffix = ".partial-";
const char* const pausedImage = "data/images/paused.png";
const char* const crosshairImage = "data/images/crosshair1.png";
const char* const spawnPointType = "spawnpoint";
const int spawnPointKind = 4;
const float cameraDistance = 256.0f;
const float mapCameraDistance = 1024.0f;
// The chase camera never trails further than this, and rests once this close.
const float cameraMaxLag = 128.0f;
const float cameraRestDistance = 2.0f;

// Console commands outlive any one Game in the registry, so they reach the Game that registered
// them last through this instead of each holding a pointer that may dangle.
Game* commandGame = nullptr;

std::string versionText(const SDL_version& v)
{
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

void appendLevelTimesHeader()
{
    std::ofstream out("leveltimes.txt", std::ios::out | std::ios::app);
    const std::string rule(31, '=');
    out << "\n\n" << rule << "\n" << " New Run " << "\n" << rule << "\n";
}

void printSDLInfo()
{
    SDL_version compiled;
    SDL_VERSION(&compiled);
    SDL_version mixerCompiled;
    MIX_VERSION(&mixerCompiled);
    std::cout << "===SDL Info===" << std::endl;
    std::cout << "SDL compiled version: : " << versionText(compiled) << std::endl;
    std::cout << "running with SDL version: " << versionText(*SDL_Linked_Version()) << std::endl;
    std::cout << "SDL_mixer compiled version: : " << versionText(mixerCompiled) << std::endl;
    std::cout << "running with SDL_mixer version: " << versionText(*Mix_Linked_Version()) << std::endl;
}

// Where exec would find text, on disk or in the archives, without reading it.
bool dataFileHasText(const std::string& path)
{
    std::size_t length = 0;
    if (std::FILE* file = openRegularFile(path, &length)) {
        std::fclose(file);
        // An emptied file would run nothing: a config.txt cleared to start afresh gets the defaults.
        if (length > 0)
            return true;
    }
    std::unique_ptr<ZipResultsBundle> entry(resourceManager.findEntry(path));
    return entry != nullptr;
}

bool diskFileIsUtf16(const std::string& path)
{
    char start[4] = {};
    std::size_t got = 0;
    if (std::FILE* file = openRegularFile(path, nullptr)) {
        got = std::fread(start, 1, sizeof start, file);
        std::fclose(file);
    }
    return isUtf16Text(start, got);
}

void reportUnreadableLevel(const std::string& path, const std::string& reason)
{
    std::cout << "Could not load level file: " << path << std::endl;
    consolePrint("Failed to load level: " + path);
    // The why is in the log too, but a player at the console does not look there.
    consolePrintWarning(path + ": " + reason);
}

bool configNotWritten(const std::string& path, const char* why = "")
{
    std::cout << "Couldn't write keybinds and variables to " << path << why << std::endl;
    return false;
}

// A config kept elsewhere behind a link (with the player's other settings) is written where
// it lives: moving a new file over the link would cut it off.
std::string linkedFile(const std::string& path)
{
    struct stat link;
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string target(real);
    std::free(real);
    return target;
}

// Written beside the target, put on the disk and moved over it, so a crash or a full disk
// half-way leaves the previous configuration in place rather than a truncated one. The scratch
// file has a name of its own: two copies of the game run from one directory, exiting together,
// must not write into (or move away) each other's half-written file. A file the player made
// read-only is left alone, as writing into it would have.
bool replaceConfigFile(const std::string& path, const std::string& text)
{
    const std::string target = linkedFile(path);
    struct stat existing;
    const bool exists = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    if (exists && (existing.st_mode & 0222) == 0)
        return configNotWritten(path, " (the file is read-only)");
    std::string partial = target + configScratchSuffix + "XXXXXX";
    const int descriptor = openScratchFile(partial);
    if (descriptor < 0)
        return configNotWritten(path);
    std::FILE* out = ::fdopen(descriptor, "w");
    if (!out) {
        ::close(descriptor);
        std::remove(partial.c_str());
        return configNotWritten(path);
    }
    // mkstemp makes the file private; the config keeps the mode it had, or a new one gets the
    // mode any file the game creates gets.
    mode_t mode = 0;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    written = std::fflush(out) == 0 && written;
    written = ::fsync(::fileno(out)) == 0 && written;
    ::fchmod(::fileno(out), mode);
    written = std::fclose(out) == 0 && written;
    if (!written || std::rename(partial.c_str(), target.c_str()) != 0) {
        std::remove(partial.c_str());
        return configNotWritten(path);
    }
    return true;
}

// The desktop's size, as the renderer's first window took it; 0 until the renderer has started.
int desktopWidth = 0;
int desktopHeight = 0;

void reportVideoModeChange(int width, int height, int w, int h, const std::string& why)
{
    const std::string message = "Video mode " + std::to_string(width) + " x " + std::to_string(height) + why
        + std::to_string(w) + " x " + std::to_string(h);
    std::cout << message << std::endl;
    consolePrintWarning(message);
}

// A window too small for the menus (at 320 x 240 the main menu's first button was out of
// sight and no other panel could be used), or one reaching past the desktop (where the menus,
// centred in it, are out of sight), would be stored and come back at every start with no
// console in view to mend it.
void keepPlayableSize(int& width, int& height, bool fullscreen)
{
    const int smallestWidth = smallestWindowWidth;
    const int smallestHeight = smallestWindowHeight;
    if (width < smallestWidth || height < smallestHeight) {
        const int w = std::max(width, smallestWidth);
        const int h = std::max(height, smallestHeight);
        reportVideoModeChange(width, height, w, h, " is too small to play in; using ");
        width = w;
        height = h;
    }
    if (!fullscreen && desktopWidth >= smallestWidth && desktopHeight >= smallestHeight
        && (width > desktopWidth || height > desktopHeight)) {
        const int w = std::min(width, desktopWidth);
        const int h = std::min(height, desktopHeight);
        reportVideoModeChange(width, height, w, h, " is larger than the desktop; using ");
        width = w;
        height = h;
    }
}

std::string firstArgOr(const std::string& fallback)
{
    return commandArgCount > 0 ? commandArgs[0] : fallback;
}

} // namespace

Game::Game()
{
    updateIterator = activeBodies.end();
    skyManager.occluders = &quadTree;
    sound = new Sound();
    renderer = new Renderer();
    renderer->setFontRenderer(new ImageFontRenderer());
    guiManager = new GUIManager();
    guiManager->shown = true;
    guiManager->setFactory(new DefaultGUIFactory());
    console = new Console();
    console->open = false;
}

Game::~Game()
{
    if (commandGame == this)
        commandGame = nullptr;
    deleteAllBodies();
    activeBodies.clear();
    bodies.clear();
}

namespace {
void clearLeftoverScratchFiles();
}

bool Game::init()
{
    startingUp = true;
    std::cout << "======== GAME INIT ========" << std::endl;
    clearLeftoverScratchFiles();

    registerScriptCommands();
    registerGameVarCommands();

    variablesDeclared = loadGameVars(toNativePath("data/gamevars.xml"));
    if (!variablesDeclared)
        consolePrintWarning("data/gamevars.xml could not be read: no setting of this run will be saved, and "
                            "data/config.txt is kept as it is");
    inputManager.loadKeymap(toNativePath("data/keymaps.xml"));

    inputManager.setGUITarget(guiManager);
    inputManager.setConsoleTarget(console);
    inputManager.registerTarget("gui", guiManager);
    inputManager.registerTarget("console", console);
    inputManager.setCurrentTarget("gui");
    inputManager.setRenderer(renderer);
    inputManager.setGUIShownFlag(&guiManager->shown);
    inputManager.setLevelFlags(&levelActive, &levelLoaded);
    console->setQuitHandler([this] { setQuitting(true); });
    console->setRenderer(renderer);

    if (!startRenderer())
        return false;

    // The rules come before everything that asks them for something: the input target, the
    // factory the level objects come from and the player.
    setGameplay(new DefaultGameplay());

    // Without game rules the plain bind table still serves as the "game" target, so key binds
    // load, work and are written back.
    gameplayInput = gameplay ? gameplay->createInput() : nullptr;
    if (!gameplayInput)
        gameplayInput = new GameInput();
    gameplayInput->registerCommands();
    gameplayInput->setRenderer(renderer);
    inputManager.setGameTarget(gameplayInput);
    inputManager.registerTarget("game", gameplayInput);

    bodyFactory = new BodyFactory();
    bodyFactory->registerPrototypes();
    bodyFactory->setFallback(gameplay ? gameplay->getBodyFactory() : nullptr);

    if (gameplay) {
        player = gameplay->createBody("player");
        if (player) {
            player->autoid = 1;
            player->makeRectangleWhite(16, 16);
            player->mass = 100.0f;
            player->invMass = 0.01f;
            // Bounds and radius come from the world corners, which the new shape does not have yet.
            Body::updateWorldVertices(player);
            player->calculateBounds();
        }
    }

    // The console's own commands ("quit", "condump", ...) are registered before the start-up
    // scripts run, so that those scripts can use them.
    console->init();
    registerCommands();

    if (!setStartupVideoMode())
        return false;
    // A "map" in a start-up script bound its images before the window took its mode.
    rebindTextures();

    if (gameplay)
        gameplay->setScreenSize(renderer->width(), renderer->height());
    guiManager->setScreenSize(static_cast<float>(renderer->width()), static_cast<float>(renderer->height()));

    console->screenWidth = renderer->width();
    console->screenHeight = renderer->height();

    loadSoundDefinitions();

    timer.interval = 1000.0f;
    timer.running = true;
    timer.start = timer.now = timer.last = currentTicks();

    loadParticleDefinitions();
    startingUp = false;

    skyManager.addHardcodedSkies();

    FontRenderer* fonts = renderer->fontRenderer();
    fonts->setRenderer(renderer);
    if (!fonts->init()) {
        std::cout << "Error Initialising font renderer" << std::endl;
        return false;
    }

    GameVar* recordleveltimes = findGameVar("recordleveltimes");
    if (recordleveltimes && recordleveltimes->floatValue > 0)
        appendLevelTimesHeader();

    // A movie recording never carries over into the next run.
    getGameVar("movierecord")->setValue("0");
    return true;
}

namespace {
void reportBadSaveName(const std::string& what, const std::string& name);
}

void Game::registerCommands()
{
    commandGame = this;
    registerCommand("print out sdl info", "sdlinfo", printSDLInfo);
    registerCommand("dump texture cache info to file", "dumptextures", [] {
        if (!commandGame || !commandGame->renderer)
            return;
        const std::string path = firstArgOr("texturecachedump.txt");
        std::ofstream out(path.c_str(), std::ios::out | std::ios::trunc);
        if (out)
            commandGame->renderer->dumpTextures(out);
        out.close();
        // Typed at the console to look at the listing: a file that was never written must say so.
        if (!out)
            consolePrint("Couldn't write the texture cache listing to " + path);
    });
    registerCommand("lock mouse in frame", "lockmouse", [] { SDL_WM_GrabInput(SDL_GRAB_ON); });
    registerCommand("unlock mouse from frame", "unlockmouse", [] { SDL_WM_GrabInput(SDL_GRAB_OFF); });
    registerCommand("debug res test", "resdbg", [] {
        if (!commandGame)
            return;
        Game& game = *commandGame;
        game.renderer->setVideoMode(1024, 768, false);
        game.followVideoMode();
    });
    registerCommand("load a map", "map", [] {
        if (commandGame)
            commandGame->loadLevel(firstArgOr("test.xml"), "");
    });
    registerCommand("unload a map", "unmap", [] {
        if (commandGame)
            commandGame->unloadLevel();
    });
    registerCommand("take a screenshot", "screenshot", [] {
        if (commandGame)
            commandGame->screenshotPending = true;
    });
    registerCommand("save game", "savegame", [] {
        if (!commandGame)
            return;
        const std::string name = firstArgOr("temp");
        if (!isPlainSaveName(name)) {
            reportBadSaveName("Can't save game", name);
            return;
        }
        commandGame->saveName = name;
        commandGame->requestSave();
    });
    registerCommand("load game", "loadgame", [] {
        if (commandGame)
            commandGame->loadGame(firstArgOr("temp"));
    });
    registerCommand("load a specified sky", "sky", [] {
        if (!commandGame)
            return;
        const std::string path = commandArgCount > 0 ? "data/sky/" + commandArgs[0] + ".xml" : "data/sky/default.xml";
        commandGame->skyManager.loadSky(path);
        commandGame->skyManager.switchSky(path);
    });
    registerCommand("change the video mode based on vars", "vidrestart", [] {
        if (commandGame)
            commandGame->applyVideoVars();
    });
    registerCommand("turn player collisions off", "noclip", [] {
        Body* body = commandGame ? commandGame->player : nullptr;
        if (!body)
            return;
        body->noclip = !body->noclip;
        body->solid = !body->noclip;
        body->gravitymultiplier = body->noclip ? 0.0f : 1.0f;
        consolePrint(body->noclip ? "Noclip on" : "Noclip off");
    });
    registerCommand("warp to 0 0 0", "warp", [] {
        if (commandGame && commandGame->player)
            commandGame->player->setPosition(Vector(0.0f, 0.0f, 0.0f));
    });
    registerCommand("pause game", "pause", [] {
        if (!commandGame)
            return;
        if (commandGame->paused)
            commandGame->unpause();
        else
            commandGame->pause();
    });
    registerCommand("show map", "+showmap", [] {
        if (!commandGame)
            return;
        commandGame->mapView = true;
        if (!commandGame->paused) {
            commandGame->pause();
            commandGame->mapPaused = true;
        }
    });
    registerCommand("stop showing map", "-showmap", [] {
        if (!commandGame)
            return;
        commandGame->mapView = false;
        if (commandGame->paused && commandGame->mapPaused)
            commandGame->unpause();
    });
    registerCommand("write all keybinds and variables to a config file", "writeconfig", [] {
        if (!commandGame)
            return;
        const bool written = commandArgCount > 0 ? commandGame->writeConfig(false, commandArgs[0])
                                                 : commandGame->writeConfig(true, automaticConfigPath);
        consolePrint((written ? "Wrote keybinds and variables to " : "Couldn't write keybinds and variables to ")
                     + firstArgOr(automaticConfigPath));
    });

    lookUpVariables();
    runStartupScripts();
}

void Game::lookUpVariables()
{
    chasecam = getGameVar("chasecam");
    gravity = getGameVar("gravity");
    frustumcull = getGameVar("frustumcull");
    frustumcull2 = getGameVar("frustumcull2");
    collideoutsidefrustum = getGameVar("collideoutsidefrustum");
    drawgrid = getGameVar("drawgrid");
    drawboundingspheres = getGameVar("drawboundingspheres");
    drawboundingboxes = getGameVar("drawboundingboxes");
    drawsky = getGameVar("drawsky");
    drawbloom = getGameVar("drawbloom");
    drawparticles = getGameVar("drawparticles");
    bodyinfo = getGameVar("bodyinfo");
    partcileinfo = getGameVar("partcileinfo");
    drawspeed = getGameVar("drawspeed");
    debuginfo = getGameVar("debuginfo");
    movierecord = getGameVar("movierecord");
}

void Game::runStartupScripts()
{
    // A new player has no config.txt yet; the shipped defaults stand in for it until the first
    // exit writes one.
    bool haveConfig = dataFileHasText(automaticConfigPath);
    struct stat info;
    const bool unreadable =
        !haveConfig && ::stat(automaticConfigPath, &info) == 0 && !(S_ISREG(info.st_mode) && info.st_size == 0);
    // exec refuses UTF-16 text, which would leave every key unbound.
    const bool wide = haveConfig && diskFileIsUtf16(automaticConfigPath);
    if (unreadable || wide) {
        // Something is there that cannot be read: the player must know why the settings are gone.
        const std::string message = std::string(automaticConfigPath)
            + (wide ? " is UTF-16 text, which the game cannot read" : " is not a file the game can read")
            + "; the shipped defaults are used instead";
        std::cout << message << std::endl;
        consolePrintWarning(message);
        haveConfig = false;
    }
    runStartupScript(haveConfig ? "exec config.txt" : "exec defaultconfig.txt");
    runStartupScript("exec userconfig.txt");
    std::FILE* autoexec = std::fopen("data/autoexec.txt", "r");
    if (autoexec) {
        std::fclose(autoexec);
        runStartupScript("exec autoexec.txt");
    }
}

void Game::runStartupScript(const std::string& command)
{
    commandBuffer += command;
    // Nothing guards start-up the way the main loop guards a frame, and a script line that
    // fails must not keep the game from starting.
    try {
        executeCommandBuffer();
    } catch (const std::exception& error) {
        std::cout << command << " stopped: " << error.what() << std::endl;
    } catch (...) {
        std::cout << command << " stopped" << std::endl;
    }
}

bool Game::startRenderer()
{
    for (int attempt = 1;; ++attempt) {
        if (renderer->init()) {
            // Its first window has the desktop's size.
            desktopWidth = renderer->width();
            desktopHeight = renderer->height();
            return true;
        }
        std::cout << "Error Initialising renderer: " << SDL_GetError() << std::endl;
        SDL_Quit();
        if (attempt >= rendererAttempts)
            return false;
        // A busy X server turns a new connection away now and then and takes the next one.
        SDL_Delay(rendererRetryMilliseconds);
    }
}

bool Game::setStartupVideoMode()
{
    GameVar* vidwidth = getGameVar("vidwidth");
    GameVar* vidheight = getGameVar("vidheight");
    GameVar* vidfullscreen = getGameVar("vidfullscreen");
    GameVar* firstrun = getGameVar("firstrun");
    bool ok = true;
    if (firstrun->intValue == 1) {
        firstrun->setValue("0");
        // Once a window is open SDL reports its size; the renderer opened it at the desktop size.
        const SDL_VideoInfo* info = SDL_GetVideoInfo();
        int w = info ? info->current_w : renderer->width();
        int h = info ? info->current_h : renderer->height();
        std::cout << "Current Desktop Res: " << w << " x " << h << std::endl;
        ok = renderer->setVideoMode(w, h, true);
    } else if (vidwidth->intValue > 0 && vidheight->intValue > 0) {
        int width = vidwidth->intValue;
        int height = vidheight->intValue;
        keepPlayableSize(width, height, vidfullscreen->intValue > 0);
        ok = renderer->setVideoMode(width, height, vidfullscreen->intValue > 0);
    } else {
        // Variables that were never set ask for a window of no size; the one open now stays.
        std::cout << "No video mode stored (" << vidwidth->intValue << " x " << vidheight->intValue
                  << "), keeping " << renderer->width() << " x " << renderer->height() << std::endl;
    }
    if (!ok) {
        std::cout << "Error: no video mode could be set" << std::endl;
        return false;
    }
    storeObtainedVideoMode();
    return true;
}

void Game::storeObtainedVideoMode()
{
    // A refused mode falls back to another; the configuration must keep the one that worked.
    const int values[3] = {renderer->width(), renderer->height(), renderer->isFullscreen() ? 1 : 0};
    const char* names[3] = {"vidwidth", "vidheight", "vidfullscreen"};
    for (int i = 0; i < 3; ++i) {
        GameVar* var = getGameVar(names[i]);
        if (var->value != std::to_string(values[i]))
            var->setInt(values[i]);
    }
}

void Game::shutdown()
{
    deleteGameplay();
    writeConfig(true, automaticConfigPath);
    deleteOverlay();
    deleteAllBodies();
    bodies.clear();
    activeBodies.clear();
    ++activeListEdits;
    updateIterator = activeBodies.end();
    if (sound)
        sound->shutdown();
    deleteSubsystems();
    // The skies let go of their particle systems while these still exist.
    skyManager.unloadAll();
    skyManager.deleteFade();
    particleManager.shutdown();
    // Both went with the sound and the particle manager: a later init reads them again.
    soundDefinitionsLoaded = particleDefinitionsLoaded = false;
    forgetDefinitionReports();
    resourceManager.closeArchives();
    clearCommands();
    clearGameVars();
    // The registry no longer holds the variables these pointed at.
    chasecam = gravity = frustumcull = frustumcull2 = collideoutsidefrustum = drawgrid = nullptr;
    drawboundingspheres = drawboundingboxes = drawsky = drawbloom = drawparticles = nullptr;
    bodyinfo = partcileinfo = drawspeed = debuginfo = movierecord = nullptr;
    // The tree still held the player, deleted with the subsystems, and the variables above.
    quadTree.clear();
    quadTree.frustumcullVar = quadTree.frustumcull2Var = nullptr;
}

void Game::deleteSubsystems()
{
    if (inputManager.guiTarget == guiManager)
        inputManager.setGUITarget(nullptr);
    if (inputManager.consoleTarget == console)
        inputManager.setConsoleTarget(nullptr);
    if (inputManager.gameTarget == gameplayInput)
        inputManager.setGameTarget(nullptr);
    inputManager.targets.clear();
    inputManager.keysDown.clear();
    inputManager.setRenderer(nullptr);
    inputManager.setGUIShownFlag(nullptr);

    delete guiManager;
    guiManager = nullptr;
    delete renderer;
    renderer = nullptr;
    delete console;
    console = nullptr;
    delete sound;
    sound = nullptr;
    delete player;
    player = nullptr;
    delete gameplayInput;
    gameplayInput = nullptr;
    delete bodyFactory;
    bodyFactory = nullptr;
}

float Game::averageFps(int frames, unsigned milliseconds)
{
    const float seconds = static_cast<float>(std::max(1u, milliseconds)) / 1000.0f;
    return static_cast<float>(std::max(0, frames)) / seconds;
}

void Game::quit()
{
    SDL_WM_GrabInput(SDL_GRAB_OFF);
    const unsigned milliseconds = SDL_GetTicks() - startTicks;
    SDL_CloseAudio();
    SDL_Quit();
    std::cout << "AVG FPS:" << averageFps(frameCount, milliseconds) << std::endl;
    setQuitting(true);
}

void Game::runFrame()
{
    // ESCAPE and the GUI's resume change the level's activity between frames.
    syncClockHold();
    renderer->begin2D();
    guiManager->draw(renderer);
    console->draw();
    renderer->end2D();
    finishFrame();

    if (paused) {
        // A key tapped during the pause is not held back for the world: it moves no more until
        // the resume, and the press would act then.
        if (gameplayInput)
            gameplayInput->actionsSeen();
        if (pendingSave)
            saveGame();
        renderer->beginFrame();
        // The world is drawn where it stands; the timer stays still until the game resumes.
        // A fade or flash stays over it as it stood, and goes on from there at the resume:
        // left out, a pause in the fade in from a level change showed the level in full light.
        if (levelLoaded && levelActive) {
            renderStandingWorld();
            if (overlay)
                overlay->draw(renderer, 0.0f);
        }
        if (gameplay)
            gameplay->drawHud(renderer, static_cast<float>(frameSeconds()));
        renderer->begin2D();
        renderer->enableTexturing(true);
        renderer->colour4ub(255, 255, 255, 150);
        renderer->drawImageSimple(static_cast<float>(renderer->width() / 2 - 128),
                                  static_cast<float>(renderer->height() / 2 - 32), 0.0f, 256.0f, 64.0f, pausedImage);
        renderer->end2D();
        return;
    }

    if (pendingSave) {
        // Right after a level or save load the picture just swapped in is of the old level (or
        // black), and a save typed on the console would show the console: the game is drawn
        // for the thumbnail first, and shown (under the console) by the next swap.
        const bool consoleShown = console && console->open;
        if (levelLoaded && levelActive && (!worldDrawnSinceLoad || consoleShown)) {
            renderer->beginFrame();
            renderStandingWorld();
            // Before the new level's first step the HUD still holds its placeholders (or the
            // last level's messages); it is brought up to date as that step would.
            GameHUD* hud = gameplay ? gameplayHud() : nullptr;
            if (hud && !worldDrawnSinceLoad) {
                hud->player = dynamic_cast<Player*>(player);
                hud->update(0.0f);
            }
            if (gameplay)
                gameplay->drawHud(renderer, 0.0f);
            worldDrawnSinceLoad = true;
        }
        // The picture just swapped in is the thumbnail; this frame draws nothing more.
        saveGame();
        updateTicks();
        return;
    }

    updateTicks();
    renderer->beginFrame();
    if (levelLoaded && levelActive) {
        if (pendingLevelChange) {
            // Taken off before the load, so a level that fails is reported once instead of
            // being tried again every frame with the world frozen.
            const std::string name = pendingLevelName;
            const std::string spawnName = pendingSpawnName;
            pendingLevelChange = false;
            pendingLevelName.clear();
            pendingSpawnName.clear();
            if (!startRunLevel(name, spawnName))
                failedLevelChange = name;
            return;
        }
        if (pendingLoad) {
            pendingLoad = false;
            loadGame(saveName);
            return;
        }
        updateWorld();
        renderScene();
        worldDrawnSinceLoad = true;
        // A fade or flash runs with the level it lies over: behind the menu or a cut-scene it
        // waits, as it does through a pause, instead of running out unseen.
        if (overlay) {
            overlay->draw(renderer, static_cast<float>(frameSeconds()));
            if (!overlay->alive)
                deleteOverlay();
        }
    }
    if (gameplay)
        gameplay->drawHud(renderer, static_cast<float>(frameSeconds()));
}

void Game::finishFrame()
{
    renderer->drawFps();
    bool movieFrameDue = false;
    if (movierecord && movierecord->floatValue > 0) {
        float period = 1.0f / movierecord->floatValue;
        movieTime += static_cast<float>(frameSeconds());
        // The remainder is dropped: recording restarts its count from this frame.
        if (period < movieTime) {
            movieFrameDue = true;
            movieTime = 0.0f;
        }
    }
    // A screenshot asked for during a recording is still a screenshot, with its console line,
    // not one more movie frame among the rest.
    if (screenshotPending) {
        renderer->takePicture(false);
        screenshotPending = false;
    }
    if (movieFrameDue)
        renderer->takeScreenshot();
    renderer->endFrame();
    ++frameCount;
}

double Game::frameSeconds() const
{
    return (static_cast<double>(timer.now) - static_cast<double>(timer.last)) / 1000.0;
}

namespace {

// The world step is bound by memory at thousands of bodies: consecutive movers in the active
// list lie far apart, so what a mover and its neighbours read was last touched a thousand
// movers earlier. The collision, motion and update passes therefore ask for the next movers'
// lines a little early, and for all of a mover's candidates at once, so that those misses
// overlap. A prefetch is only a hint: the results are those of the plain pass. With fewer
// bodies the step's data stays close to the core (measured: no gain at 1,000, a sixth off the
// step at 10,000), and the hints would only cost instructions.
constexpr std::size_t kLookAheadBodies = 4096;

// Passes that do a little for every body on several threads take them this many at a time.
constexpr std::size_t kBodyChunk = 256;

inline void prefetchSpan(const void* from, std::size_t bytes)
{
    if (!from)
        return;
    const char* at = static_cast<const char*>(from);
    __builtin_prefetch(at);
    __builtin_prefetch(at + bytes - 1);
}

// Every line from `from` up to the byte before `to`.
inline void prefetchLines(const void* from, const void* to)
{
    const char* at = static_cast<const char*>(from);
    const char* last = static_cast<const char*>(to) - 1;
    for (; at < last; at += 64)
        __builtin_prefetch(at);
    __builtin_prefetch(last);
}

// What the pair test and the motion limit read of a body, a box's corners included, lies in
// front of its bounds; its own update reads on to the particle list.
inline void prefetchFront(const Body* body)
{
    prefetchLines(body, &body->alwaysActive + 1);
}

inline void prefetchWhole(const Body* body)
{
    prefetchLines(body, &body->particleSystems + 1);
}

// The box, past the lines prefetchFront asks for, and the corners of a shape with more than
// the list keeps inline. Reads the body itself, so its lines should have been asked for a
// little earlier. The touch record lies in the body's first line.
inline void prefetchShape(const Body* body)
{
    prefetchSpan(body->bounds.get(), sizeof(BRect));
    const CornerList& corners = body->localVertices;
    if (!corners.isInline()) {
        const Vector* first = corners.data();
        __builtin_prefetch(first);
        __builtin_prefetch(first + corners.size() / 2);
        __builtin_prefetch(reinterpret_cast<const char*>(first + corners.size()) - 1);
    }
}

// The bodies up to three places after the one a pass over the active list is at. It starts
// again from the pass's place whenever a body left the list (or bodies were deleted) since it
// last moved, or when the pass is not where it expects.
class ListLookAhead {
public:
    using Iterator = std::list<Body*>::iterator;
    static constexpr int depth = 3;

    ListLookAhead(std::list<Body*>& list, const unsigned& edits) : list(list), edits(edits) {}

    // Call before handling *current.
    void moveTo(Iterator current)
    {
        if (started && seenEdits == edits && ahead[0] == *current) {
            for (int i = 0; i + 1 < depth; ++i)
                ahead[i] = ahead[i + 1];
            step(lastAt, ahead[depth - 1]);
            return;
        }
        started = true;
        seenEdits = edits;
        lastAt = current;
        for (Body*& body : ahead)
            step(lastAt, body);
    }

    Body* next() const { return ahead[0]; }
    Body* afterNext() const { return ahead[1]; }
    // The body `places` after the current one, 1 to depth; null past the end.
    Body* later(int places) const { return ahead[places - 1]; }

private:
    void step(Iterator& at, Body*& body)
    {
        if (at != list.end())
            ++at;
        body = at == list.end() ? nullptr : *at;
    }

    std::list<Body*>& list;
    const unsigned& edits;
    unsigned seenEdits = 0;
    bool started = false;
    Iterator lastAt;  // where ahead[depth - 1] is
    Body* ahead[depth] = {};
};

// The pair test's and the motion limit's look-ahead: the Body lines of the mover after next,
// the blocks of the next one.
void askAheadForPair(ListLookAhead& ahead, ListLookAhead::Iterator current)
{
    ahead.moveTo(current);
    if (const Body* later = ahead.afterNext())
        prefetchFront(later);
    if (const Body* later = ahead.next())
        prefetchShape(later);
}

// The candidate query's look-ahead, after askAheadForPair: three movers ahead the line
// holding the box, two ahead the cells the box covers, one ahead the slots of the bodies filed
// there, so that the query finds them in. (Doing the same for the motion limit's box queries
// gained nothing measurable: their cells are still near from this pass.)
void askAheadForQuery(const ListLookAhead& ahead, const QuadTree& tree)
{
    if (const Body* later = ahead.later(3))
        __builtin_prefetch(&later->bounds->xmin);
    if (const Body* later = ahead.later(2))
        tree.prefetchCells(*later->bounds);
    if (const Body* later = ahead.later(1))
        tree.prefetchSlots(*later->bounds);
}

} // namespace

void Game::renderStandingWorld()
{
    if (frustumcull && frustumcull->intValue != 0)
        collectVisibleBodies();
    renderScene();
}

void Game::updateWorld()
{
    // A clock that went backwards must not eat into time already gathered.
    double dt = std::max(0.0, std::min(frameSeconds(), maxFrameSeconds));
    stepAccumulator += dt;
    particleAccumulator += dt;

    if (frustumcull && frustumcull->intValue != 0)
        collectVisibleBodies();

    if (gameplayInput)
        gameplayInput->applyActions(player);

    const float step = static_cast<float>(stepSeconds);
    const bool stepping = stepAccumulator >= stepSeconds;
    while (stepAccumulator >= stepSeconds) {
        ++worldSteps;
        if (gameplayInput)
            gameplayInput->applyMovement(player, step);
        if (gameplay) {
            gameplay->preStep();
            gameplay->update(step);
        }
        steppedBodies.assign(activeBodies.begin(), activeBodies.end());
        steppedBodiesEdits = activeListEdits;
        // Contacts of this step all see the velocities as they stood before any of them.
        auto freeze = [](Body* body) {
            const Vector& v = body->vel;
            body->frozenvel.x = v.x;
            body->frozenvel.y = v.y;
            body->frozenvel.z = v.z;
            body->frozenvel.w = v.w;
        };
        if (useParallelStep()) {
            // One walk over the bodies for both: each is a trip to memory per body.
            workersForStep().run(steppedBodies.size(), kBodyChunk, [&](std::size_t begin, std::size_t end, int) {
                for (std::size_t i = begin; i < end; ++i) {
                    // The bodies lie apart in memory: ask for the ones a few on early.
                    if (i + 4 < end) {
                        const Body* later = steppedBodies[i + 4];
                        prefetchLines(&later->pos, &later->gravitymultiplier + 1);
                    }
                    Body* body = steppedBodies[i];
                    pullDown(body, step);
                    freeze(body);
                }
            });
        } else {
            applyGravity(step);
            for (Body* body : steppedBodies)
                freeze(body);
        }
        collideBodies(step);
        limitMotion(step);
        updateBodies(step);
        if (gameplay)
            gameplay->postStep();
        stepAccumulator -= stepSeconds;
    }
    // Quick presses have now been fired and moved by; their releases may run.
    if (gameplayInput && stepping)
        gameplayInput->actionsSeen();

    if (player && sound)
        sound->update(player->renderpos);

    while (particleAccumulator >= particleStepSeconds) {
        particleManager.update(ParticleManager::stepSeconds, renderer);
        particleAccumulator -= particleStepSeconds;
    }

    const float alpha = static_cast<float>(stepAccumulator / stepSeconds);
    auto interpolate = [alpha](Body* body) {
        if (!body->isImmovable() || body->nonmassmover) {
            const Vector& o = body->oldpos;
            const Vector& p = body->pos;
            Vector& r = body->renderpos;
            r.x = o.x + (p.x - o.x) * alpha;
            r.y = o.y + (p.y - o.y) * alpha;
            r.z = o.z + (p.z - o.z) * alpha;
            r.w = o.w + (p.w - o.w) * alpha;
        }
    };
    // The list is still the one the last step copied when nothing left it since (a removal
    // moves the edits count) and nothing joined it (bodies join at its end, so its size grows).
    // Only this call's steps count: between frames the list is anyone's.
    if (stepping && useParallelStep()) {
        workersForStep().run(steppedBodies.size(), kBodyChunk, [&](std::size_t begin, std::size_t end, int) {
            for (std::size_t i = begin; i < end; ++i)
                interpolate(steppedBodies[i]);
        });
    } else if (stepping && steppedBodiesEdits == activeListEdits && steppedBodies.size() == activeBodies.size()) {
        for (Body* body : steppedBodies)
            interpolate(body);
    } else {
        for (Body* body : activeBodies)
            interpolate(body);
    }
}

void Game::pullDown(Body* body, float dt) const
{
    if (gravity && !body->isImmovable())
        body->applyForce(Vector(0.0f, body->mass * body->gravitymultiplier * gravity->floatValue, 0.0f), dt);
}

void Game::applyGravity(float dt)
{
    for (Body* body : activeBodies)
        pullDown(body, dt);
}

void Game::collideBodies(float dt)
{
    // The shape records pay while the bodies' lines stay in the caches; beyond, the step is
    // bound by its trips to memory and the records' lines would add to them (this pass and
    // limitMotion).
    setShapeRecordsUsed(activeBodies.size() < kLookAheadBodies);
    // This world's tree, not the program's: a test may step a world of its own.
    setPushLimit(
        [](void* game, const Body* pushed, const Body* pusher, float* px, float* py) {
            static_cast<Game*>(game)->limitPush(pushed, pusher, px, py);
        },
        this);
    if (useParallelStep()) {
        setShapeRecordsUsed(false);
        if (collideBodiesParallel(dt))
            return;
    }
    // Two movers ahead its body, one ahead its box and corners.
    ListLookAhead ahead(activeBodies, activeListEdits);
    const bool lookAhead = activeBodies.size() >= kLookAheadBodies;
    for (auto it = activeBodies.begin(); it != activeBodies.end(); ++it) {
        if (lookAhead) {
            askAheadForPair(ahead, it);
            askAheadForQuery(ahead, quadTree);
        }
        Body* body = *it;
        if (isNearPlayer(body))
            collideBody(body, dt);
    }
}

void Game::collideBody(Body* mover, float dt)
{
    candidateBodies.clear();
    QuadTree::queryCandidates(&quadTree, mover, candidateBodies, dt);
    // All of them asked for before the first is tested, so that their misses overlap.
    if (activeBodies.size() >= kLookAheadBodies) {
        for (const Body* other : candidateBodies)
            prefetchFront(other);
        for (const Body* other : candidateBodies)
            prefetchShape(other);
    }
    // By index: a touch handler may take a body out of the world, and with it out of this list.
    for (std::size_t i = 0; i < candidateBodies.size(); ++i)
        ::collideBodies(candidateBodies[i], mover, dt);
}

void Game::limitPush(const Body* pushed, const Body* pusher, float* px, float* py)
{
    float dx = *px, dy = *py;
    if (!(dx * dx + dy * dy > 0.0f) || pushed->localVertices.empty() || !pushed->solid)
        return;
    Body* body = const_cast<Body*>(pushed);
    const BRect& own = *pushed->bounds;
    const float margin = 1.0f;
    BRect area;
    area.xmin = pushed->pos.x - own.left + std::min(dx, 0.0f) - margin;
    area.xmax = pushed->pos.x + own.right + std::max(dx, 0.0f) + margin;
    area.ymin = pushed->pos.y - own.bottom + std::min(dy, 0.0f) - margin;
    area.ymax = pushed->pos.y + own.top + std::max(dy, 0.0f) + margin;
    pushObstacles.clear();
    quadTree.queryBox(area, pushObstacles);
    auto ground = [&](Body* other) {
        return other != pushed && other != pusher && other->solid && other->isImmovable() && !other->nonmassmover &&
               !other->localVertices.empty() && !other->cancleanup && other->canCollideWith(body) &&
               body->canCollideWith(other);
    };
    // Already in the ground: no push further in, along it is fine. Then the push stops where it
    // would first go too deep into any ground, as a step's motion does.
    for (Body* other : pushObstacles) {
        if (!ground(other))
            continue;
        const EntryLimit limit = limitEntry(pushed, dx, dy, other, 0.0f, 0.0f, kMaxEntryDepth);
        const float into = dx * limit.normalX + dy * limit.normalY;
        if (limit.alreadyDeep && into < 0.0f) {
            dx -= limit.normalX * into;
            dy -= limit.normalY * into;
        }
    }
    float fraction = 1.0f;
    for (Body* other : pushObstacles) {
        if (!ground(other))
            continue;
        const EntryLimit limit = limitEntry(pushed, dx, dy, other, 0.0f, 0.0f, kMaxEntryDepth);
        if (!limit.alreadyDeep)
            fraction = std::min(fraction, limit.fraction);
    }
    *px = dx * fraction;
    *py = dy * fraction;
}

namespace {

// A body's motion over the coming step, as Body::integrate will apply it.
float motionScale(const Body* body, float dt)
{
    return body->inliquid ? dt * body->liquidfriction : dt;
}

} // namespace

void Game::gatherMotionFigures(const Body* other, MotionFigures& f, float dt) const
{
    f.blocks = other->solid && !other->localVertices.empty() && !other->cancleanup;
    const BRect& ob = *other->bounds;
    f.xmin = other->pos.x + -ob.left;
    f.xmax = other->pos.x + ob.right;
    f.ymin = other->pos.y + -ob.bottom;
    f.ymax = other->pos.y + ob.top;
    f.ox = f.oy = 0.0f;
    f.upright = 0;
    if ((other->isImmovable() && !other->nonmassmover) || !isNearPlayer(const_cast<Body*>(other)))
        return;
    const float s = motionScale(other, dt);
    f.ox = (other->frozenvel.x + other->constantvelocity.x) * s;
    f.oy = (other->frozenvel.y + other->constantvelocity.y) * s;
}

bool Game::motionArea(Body* body, float dt, BRect* area) const
{
    if (body->isImmovable() || !body->solid || body->localVertices.empty() || body->cancleanup || !isNearPlayer(body))
        return false;
    const float scale = motionScale(body, dt);
    const Vector& f = body->frozenvel;
    const Vector& c = body->constantvelocity;
    const float dx = (f.x + c.x) * scale;
    const float dy = (f.y + c.y) * scale;
    if (!(dx * dx + dy * dy > kMotionCheckDistance * kMotionCheckDistance))
        return false;
    // The static extents of the bounds hold the shape around its position.
    const BRect& own = *body->bounds;
    const float margin = 1.0f;
    area->xmin = body->pos.x + -own.left + std::min(dx, 0.0f) - margin;
    area->xmax = body->pos.x + own.right + std::max(dx, 0.0f) + margin;
    area->ymin = body->pos.y + -own.bottom + std::min(dy, 0.0f) - margin;
    area->ymax = body->pos.y + own.top + std::max(dy, 0.0f) + margin;
    return true;
}

// One mover's limit against the bodies near its path (from motionArea's box, with their grid
// places). Lookup gives each one's figures and a place for its upright extents. Returns
// whether the frozen velocity changed.
template <class Lookup>
bool Game::limitBodyMotion(Body* body, float dt, const Body* const* obstacles, const int* places, std::size_t count,
                           MotionScratch& scratch, Lookup& lookup, std::vector<PassedTouch>& touches) const
{
    const float scale = motionScale(body, dt);
    const Vector& f = body->frozenvel;
    const Vector& c = body->constantvelocity;
    float dx = (f.x + c.x) * scale;
    float dy = (f.y + c.y) * scale;
    // Worked out when the first obstacle needs it: 0 not yet, 1 an upright box, -1 not.
    UprightMover upright{};
    int uprightBody = 0;
    const BRect& own = *body->bounds;
    const float x0 = -own.left, x1 = own.right, y0 = -own.bottom, y1 = own.top;
    const float px = body->pos.x, py = body->pos.y;
    std::vector<MotionObstacle>& limits = scratch.limits;
    std::vector<PassedVolume>& passedVolumes = scratch.volumes;
    passedVolumes.clear();
    limits.clear();

    // Already deep in something: no motion further into it, sliding along it is fine.
    // Then the motion stops where it would first go too deep into anything else.
    bool changed = false;
    float fraction = 1.0f;
    for (std::size_t i = 0; i < count; ++i) {
        Body* other = const_cast<Body*>(obstacles[i]);
        if (other == body)
            continue;
        const int place = places[i];
        MotionFigures& o = lookup.figures(other, place);
        // Boxes that never meet over the step: nothing to limit.
        const float rx = dx - o.ox, ry = dy - o.oy;
        if (px + x1 + std::max(rx, 0.0f) <= o.xmin || px + x0 + std::min(rx, 0.0f) >= o.xmax ||
            py + y1 + std::max(ry, 0.0f) <= o.ymin || py + y0 + std::min(ry, 0.0f) >= o.ymax)
            continue;
        if (!o.blocks) {
            if (!other->solid && !other->cancleanup && !other->localVertices.empty())
                passedVolumes.push_back({other, o.ox, o.oy});
            continue;
        }
        if (uprightBody == 0)
            uprightBody = uprightMover(body, &upright) ? 1 : -1;
        UprightExtents& extents = lookup.extents(place);
        if (uprightBody > 0 && o.upright == 0)
            o.upright = uprightExtents(other, &extents) ? 1 : -1;
        const bool both = uprightBody > 0 && o.upright > 0;
        // The rule of who collides with whom is a plain question of the two bodies, so for
        // the cheap upright limit it is asked only once a limit would count (most find none).
        signed char collides = 0;
        if (!both) {
            if (!other->canCollideWith(body) || !body->canCollideWith(other))
                continue;
            collides = 1;
        }
        limits.push_back({other, o.ox, o.oy, 1.0f, false, both, collides, extents});
    }
    auto entryOf = [&](const MotionObstacle& o) {
        return o.upright ? uprightEntryLimit(upright, o.extents, dx, dy, o.ox, o.oy, kMaxEntryDepth)
                         : limitEntry(body, dx, dy, o.body, o.ox, o.oy, kMaxEntryDepth);
    };
    auto collides = [&](MotionObstacle& o) {
        if (o.collides == 0)
            o.collides = o.body->canCollideWith(body) && body->canCollideWith(o.body) ? 1 : -1;
        return o.collides > 0;
    };
    for (MotionObstacle& o : limits) {
        const EntryLimit limit = entryOf(o);
        o.fraction = limit.fraction;
        o.alreadyDeep = limit.alreadyDeep;
        if (!limit.alreadyDeep || !collides(o))
            continue;
        const float into = dx * limit.normalX + dy * limit.normalY;
        if (into < 0.0f) {
            dx -= limit.normalX * into;
            dy -= limit.normalY * into;
            changed = true;
        }
    }
    // Unless sliding changed the motion, every limit was already found for it above.
    for (MotionObstacle& o : limits) {
        EntryLimit limit;
        if (changed) {
            limit = entryOf(o);
        } else {
            limit.fraction = o.fraction;
            limit.alreadyDeep = o.alreadyDeep;
        }
        // A fraction of 1 or more leaves the minimum as it is.
        if (!limit.alreadyDeep && limit.fraction < 1.0f && collides(o))
            fraction = std::min(fraction, limit.fraction);
    }
    if (fraction < 1.0f) {
        dx *= fraction;
        dy *= fraction;
        changed = true;
    }
    // A step longer than the body itself can carry it over a thin volume without its being
    // inside at the end of any step, so no contact would ever be found.
    for (const PassedVolume& v : passedVolumes) {
        const float rx = dx - v.ox, ry = dy - v.oy;
        if (std::fabs(rx) <= x1 - x0 - 2.0f * kContactDepth && std::fabs(ry) <= y1 - y0 - 2.0f * kContactDepth)
            continue;
        const Crossing crossing = crossingOf(body, dx, dy, v.body, v.ox, v.oy, kContactDepth);
        if (crossing.ever && crossing.enter > 0.0f && crossing.leave < 1.0f)
            touches.push_back({body, v.body, crossing.enter, Vector(crossing.normalX, crossing.normalY, 0.0f),
                               Vector(px + dx * crossing.enter, py + dy * crossing.enter, body->pos.z)});
    }
    if (changed && scale > 0.0f) {
        body->frozenvel.x = dx / scale - c.x;
        body->frozenvel.y = dy / scale - c.y;
        return true;
    }
    return false;
}

// The collision response changes velocities, but a step moves bodies by the velocity frozen
// before it, so a fast body would otherwise go deep into the ground, or through a thin ledge,
// before its response shows. Motion stops where it would lie more than kMaxEntryDepth deep
// in a solid body: just deep enough for the next step's contact to push it out, touch both
// and set onGround. Slower bodies, whose step moves them less than kMotionCheckDistance,
// keep the plain motion.
void Game::limitMotion(float dt)
{
    if (!useParallelStep() || !limitMotionParallel(dt)) {
        // What the pass reads of a body it meets, gathered the first time the body is met in
        // this pass and kept in an array by its grid place: a mover usually meets the same few
        // neighbours as the movers beside it.
        if (++motionPass == 0) {
            for (MotionFigures& figures : motionFigures)
                figures.pass = 0;
            motionPass = 1;
        }
        motionFigures.resize(static_cast<std::size_t>(quadTree.gridPlaceCount()));
        motionExtents.resize(motionFigures.size());
        auto placed = [&](int place) { return place >= 0 && static_cast<std::size_t>(place) < motionFigures.size(); };
        struct CachedFigures {
            Game& game;
            float dt;
            MotionFigures unplaced;
            UprightExtents unplacedExtents = {0, 0, 0, 0};
            bool placed(int place) const
            {
                return place >= 0 && static_cast<std::size_t>(place) < game.motionFigures.size();
            }
            MotionFigures& figures(const Body* other, int place)
            {
                if (!placed(place)) {
                    game.gatherMotionFigures(other, unplaced, dt);
                    unplaced.pass = game.motionPass;
                    return unplaced;
                }
                MotionFigures& f = game.motionFigures[static_cast<std::size_t>(place)];
                if (f.pass != game.motionPass) {
                    game.gatherMotionFigures(other, f, dt);
                    f.pass = game.motionPass;
                }
                return f;
            }
            UprightExtents& extents(int place)
            {
                return placed(place) ? game.motionExtents[static_cast<std::size_t>(place)] : unplacedExtents;
            }
        } lookup{*this, dt, MotionFigures()};
        auto regather = [&](const Body* body) {
            MotionFigures& figures = motionFigures[static_cast<std::size_t>(quadTree.gridPlaceOf(body))];
            gatherMotionFigures(body, figures, dt);
            figures.pass = motionPass;
        };

        // Looking ahead as the collision pass does.
        ListLookAhead ahead(activeBodies, activeListEdits);
        const bool lookAhead = activeBodies.size() >= kLookAheadBodies;
        for (auto it = activeBodies.begin(); it != activeBodies.end(); ++it) {
            if (lookAhead)
                askAheadForPair(ahead, it);
            Body* body = *it;
            BRect area;
            if (motionArea(body, dt, &area)) {
                obstacleBodies.clear();
                obstaclePlaces.clear();
                quadTree.queryBox(area, obstacleBodies, &obstaclePlaces);
                // What each obstacle's figures lack asked for before the first is looked at, so
                // that the misses overlap: a body met earlier in the pass is read again only for
                // the pair's rule of who collides with whom.
                if (lookAhead) {
                    for (std::size_t i = 0; i < obstacleBodies.size(); ++i) {
                        const int place = obstaclePlaces[i];
                        if (placed(place) && motionFigures[static_cast<std::size_t>(place)].pass == motionPass) {
                            __builtin_prefetch(obstacleBodies[i]);
                            __builtin_prefetch(&motionExtents[static_cast<std::size_t>(place)]);
                        } else
                            prefetchFront(obstacleBodies[i]);
                    }
                }
                if (limitBodyMotion(body, dt, obstacleBodies.data(), obstaclePlaces.data(), obstacleBodies.size(),
                                    motionScratch, lookup, passedTouches)) {
                    // Movers after this one meet it with its new motion.
                    const int place = quadTree.gridPlaceOf(body);
                    if (placed(place) && motionFigures[static_cast<std::size_t>(place)].pass == motionPass)
                        regather(body);
                }
            }
            // In a large world the movers that meet this body come a thousand places later, when
            // its lines have gone cold: its figures are taken now, while they are in (nothing
            // changes them later in the pass).
            if (lookAhead) {
                const int place = quadTree.gridPlaceOf(body);
                if (placed(place)) {
                    regather(body);
                    MotionFigures& figures = motionFigures[static_cast<std::size_t>(place)];
                    figures.upright = uprightExtents(body, &motionExtents[static_cast<std::size_t>(place)]) ? 1 : -1;
                }
            }
        }
    }
    // After the pass: a touch may move bodies, or launch them, like any contact.
    for (std::size_t i = 0; i < passedTouches.size(); ++i) {
        PassedTouch& touch = passedTouches[i];
        touch.mover->touch(touch.other, touch.mover, &touch.normal, touch.t, &touch.point);
        touch.other->touch(touch.mover, touch.other, &touch.normal, touch.t, &touch.point);
    }
    passedTouches.clear();
}

// --- the step's passes on several threads --------------------------------------------------
//
// With thousands of bodies the collision pass, the motion limit and the body update run on
// the step's worker threads, with the results of the passes above bit for bit. A pass is cut
// into one task per mover. Each task's bodies are known before it runs: the collision pass's
// mover and its candidates (the candidate query reads only boxes and the tree, which the pass
// leaves alone), the motion limit's obstacles near the mover's path (it changes only the
// mover's own frozen velocity). Walking the movers in list order, each task gets a round one
// after the last round of any earlier task it shares a body with (for the motion limit: whose
// result it reads, or that read what it changes), so every body sees the same changes in the
// same order as in one pass. The rounds then run one after another, the tasks of a round at
// once. A mover whose pair tests could reach beyond its own bodies (any body of its own class
// with touch handlers, or one that pushes with the ground's limit) runs alone, in its place,
// by the one-thread code; if it changed what the tasks were worked out from (the tree, a box,
// the active list), the rest of the pass runs on one thread.

struct Game::ParallelScratch {
    struct Candidate {
        Body* body;
        int place;
    };
    // Per worker: what its tasks found, and the pair-test scratch.
    struct Worker {
        std::vector<Candidate> found;
        std::vector<QuadTree::SharedHit> hits;
        MotionScratch motion;
        std::vector<std::pair<std::size_t, PassedTouch>> touches;
    };
    struct Task {
        int worker = 0;
        std::uint32_t first = 0, count = 0;
        int place = -1;
        int round = 0;
        // Near the player where he stood when the candidates were found.
        bool near = false;
        // Runs on the one-thread path: a class of its own, or candidates the shared query
        // could not give.
        bool alone = false;
        bool active = false;
    };
    std::vector<Worker> workers;
    std::vector<Task> tasks;
    // By grid place: the last round that changed the body, and the last that read it. Rounds
    // count on over the pass's runs (a run's rounds all come after `base`), so nothing is
    // cleared between them.
    std::vector<int> lastWrite, lastRead;
    int base = 0;
    std::vector<std::size_t> roundStarts, order, at;

    const Candidate* candidates(const Task& t) const
    {
        return workers[static_cast<std::size_t>(t.worker)].found.data() + t.first;
    }

    // One empty task per stepped body, and every worker's lists emptied.
    void startTasks(std::size_t n)
    {
        for (Worker& w : workers) {
            w.found.clear();
            w.touches.clear();
        }
        tasks.assign(n, Task());
    }

    void startPass(std::size_t places)
    {
        lastWrite.assign(places, 0);
        lastRead.assign(places, 0);
        base = 0;
    }

    // Orders the active tasks of [from, to) by round, keeping list order within a round;
    // round r of the run is rounds base + 1 + r. Returns the run's round count and starts the
    // next run after them.
    int sortByRound(std::size_t from, std::size_t to)
    {
        int last = base;
        for (std::size_t j = from; j < to; ++j)
            if (tasks[j].active)
                last = std::max(last, tasks[j].round);
        const int rounds = last - base;
        roundStarts.assign(static_cast<std::size_t>(rounds) + 1, 0);
        for (std::size_t j = from; j < to; ++j)
            if (tasks[j].active)
                ++roundStarts[static_cast<std::size_t>(tasks[j].round - base)];
        for (std::size_t r = 1; r < roundStarts.size(); ++r)
            roundStarts[r] += roundStarts[r - 1];
        order.resize(roundStarts.back());
        at.assign(roundStarts.begin(), roundStarts.end() - 1);
        for (std::size_t j = from; j < to; ++j)
            if (tasks[j].active)
                order[at[static_cast<std::size_t>(tasks[j].round - base - 1)]++] = j;
        base = last;
        return rounds;
    }
};

namespace {

// A body whose pair tests touch nothing but the two bodies: of the plain class (whose touch
// only records the contact) and not pushing with the ground's limit, which looks at the tree.
bool pairsStayWithin(const Body* body)
{
    return typeid(*body) == typeid(Body) && !body->nonmassmover && !body->yieldsToGround;
}

// Tasks of a round at a time, pieces of this many movers.
constexpr std::size_t kTaskChunk = 16;

} // namespace

bool Game::useParallelStep() const
{
    return activeBodies.size() >= parallelStepBodies && steppedBodiesEdits == activeListEdits &&
           steppedBodies.size() == activeBodies.size() && !steppedBodies.empty();
}

StepWorkers& Game::workersForStep()
{
    if (!stepWorkers)
        stepWorkers.reset(new StepWorkers(stepThreads > 0 ? stepThreads : StepWorkers::machineThreads(8)));
    if (!parallelScratch)
        parallelScratch.reset(new ParallelScratch());
    parallelScratch->workers.resize(static_cast<std::size_t>(stepWorkers->threads()));
    return *stepWorkers;
}

bool Game::collideBodiesParallel(float dt)
{
    const int placeCount = quadTree.gridPlaceCount();
    if (placeCount <= 0)
        return false;
    StepWorkers& pool = workersForStep();
    ParallelScratch& s = *parallelScratch;
    const std::size_t n = steppedBodies.size();
    quadTree.prepareSharedQueries();
    s.startTasks(n);
    const Vector playerAt = player ? player->pos : Vector();

    pool.run(n, kTaskChunk, [&](std::size_t begin, std::size_t end, int worker) {
        ParallelScratch::Worker& w = s.workers[static_cast<std::size_t>(worker)];
        for (std::size_t j = begin; j < end; ++j) {
            // As the one-thread pass looks ahead: the box three movers on, the cells two on,
            // the slots one on.
            if (j + 3 < end) {
                prefetchFront(steppedBodies[j + 3]);
                __builtin_prefetch(&steppedBodies[j + 3]->bounds->xmin);
            }
            if (j + 2 < end)
                quadTree.prefetchCells(*steppedBodies[j + 2]->bounds);
            if (j + 1 < end)
                quadTree.prefetchSlots(*steppedBodies[j + 1]->bounds);
            Body* mover = steppedBodies[j];
            ParallelScratch::Task& t = s.tasks[j];
            t.worker = worker;
            t.near = isNearPlayer(mover);
            t.place = quadTree.gridPlaceOf(mover);
            t.first = static_cast<std::uint32_t>(w.found.size());
            if (!quadTree.queryCandidatesShared(mover, w.hits)) {
                t.alone = true;
                continue;
            }
            bool within = pairsStayWithin(mover);
            for (const QuadTree::SharedHit& h : w.hits) {
                w.found.push_back({h.body, h.place});
                within = within && pairsStayWithin(h.body);
            }
            t.count = static_cast<std::uint32_t>(w.found.size()) - t.first;
            t.alone = !within;
        }
    });

    const unsigned listEdits = activeListEdits;
    const unsigned long long gridEdits = BodyGrid::editsOnThisThread();
    const unsigned long long treeShape = QuadTree::shapeChanges();
    auto runRounds = [&](std::size_t from, std::size_t to) {
        // The next task's mover and candidates, so that their misses overlap this task's work.
        // Two tasks on the mover's and candidates' bodies, one on their boxes and corners.
        auto prefetchTask = [&](std::size_t k, std::size_t end, bool shape) {
            if (k >= end)
                return;
            const ParallelScratch::Task& t = s.tasks[s.order[k]];
            const Body* mover = steppedBodies[s.order[k]];
            const ParallelScratch::Candidate* c = s.candidates(t);
            if (shape) {
                prefetchShape(mover);
                for (std::uint32_t i = 0; i < t.count; ++i)
                    prefetchShape(c[i].body);
                return;
            }
            prefetchFront(mover);
            for (std::uint32_t i = 0; i < t.count; ++i)
                prefetchFront(c[i].body);
        };
        const int rounds = s.sortByRound(from, to);
        for (int r = 1; r <= rounds; ++r) {
            const std::size_t a = s.roundStarts[static_cast<std::size_t>(r) - 1];
            const std::size_t b = s.roundStarts[static_cast<std::size_t>(r)];
            pool.run(b - a, kTaskChunk, [&](std::size_t begin, std::size_t end, int) {
                for (std::size_t k = a + begin; k < a + end; ++k) {
                    prefetchTask(k + 2, a + end, false);
                    prefetchTask(k + 1, a + end, true);
                    const ParallelScratch::Task& t = s.tasks[s.order[k]];
                    Body* mover = steppedBodies[s.order[k]];
                    const ParallelScratch::Candidate* c = s.candidates(t);
                    for (std::uint32_t i = 0; i < t.count; ++i)
                        ::collideBodies(c[i].body, mover, dt);
                }
            });
        }
    };

    std::size_t segment = 0;
    s.startPass(static_cast<std::size_t>(placeCount));
    bool playerMoved = false;
    for (std::size_t j = 0; j < n; ++j) {
        ParallelScratch::Task& t = s.tasks[j];
        Body* mover = steppedBodies[j];
        const bool near = playerMoved ? isNearPlayer(mover) : t.near;
        if (!near)
            continue;
        if (!t.alone) {
            t.active = true;
            int round = s.base;
            if (t.place >= 0)
                round = std::max(round, s.lastWrite[static_cast<std::size_t>(t.place)]);
            const ParallelScratch::Candidate* c = s.candidates(t);
            for (std::uint32_t i = 0; i < t.count; ++i)
                if (c[i].place >= 0)
                    round = std::max(round, s.lastWrite[static_cast<std::size_t>(c[i].place)]);
            t.round = ++round;
            if (t.place >= 0)
                s.lastWrite[static_cast<std::size_t>(t.place)] = round;
            for (std::uint32_t i = 0; i < t.count; ++i)
                if (c[i].place >= 0)
                    s.lastWrite[static_cast<std::size_t>(c[i].place)] = round;
            continue;
        }
        // Everything before it first, then it alone by the one-thread code.
        runRounds(segment, j);
        segment = j + 1;
        collideBody(mover, dt);
        if (player && (player->pos.x != playerAt.x || player->pos.y != playerAt.y || player->pos.z != playerAt.z))
            playerMoved = true;
        if (activeListEdits != listEdits || BodyGrid::editsOnThisThread() != gridEdits ||
            QuadTree::shapeChanges() != treeShape) {
            // What the tasks were worked out from has changed: the rest as one pass would,
            // from this mover's place in the list (a handler may have taken others out of it).
            auto it = activeBodies.begin();
            if (activeListEdits == listEdits)
                std::advance(it, static_cast<std::ptrdiff_t>(j));
            else
                it = std::find(activeBodies.begin(), activeBodies.end(), mover);
            if (it == activeBodies.end())
                return true;
            for (++it; it != activeBodies.end(); ++it) {
                if (isNearPlayer(*it))
                    collideBody(*it, dt);
            }
            return true;
        }
    }
    runRounds(segment, n);
    return true;
}

bool Game::limitMotionParallel(float dt)
{
    const int placeCount = quadTree.gridPlaceCount();
    if (placeCount <= 0)
        return false;
    StepWorkers& pool = workersForStep();
    ParallelScratch& s = *parallelScratch;
    const std::size_t n = steppedBodies.size();
    s.startTasks(n);

    pool.run(n, kTaskChunk, [&](std::size_t begin, std::size_t end, int worker) {
        ParallelScratch::Worker& w = s.workers[static_cast<std::size_t>(worker)];
        std::vector<Body*>& bodies = w.motion.obstacles;
        std::vector<int>& places = w.motion.places;
        for (std::size_t j = begin; j < end; ++j) {
            if (j + 2 < end) {
                prefetchFront(steppedBodies[j + 2]);
                __builtin_prefetch(&steppedBodies[j + 2]->bounds->xmin);
            }
            Body* body = steppedBodies[j];
            ParallelScratch::Task& t = s.tasks[j];
            BRect area;
            if (!motionArea(body, dt, &area))
                continue;
            t.active = true;
            t.worker = worker;
            t.place = quadTree.gridPlaceOf(body);
            bodies.clear();
            places.clear();
            quadTree.queryBox(area, bodies, &places);
            t.first = static_cast<std::uint32_t>(w.found.size());
            for (std::size_t i = 0; i < bodies.size(); ++i)
                w.found.push_back({bodies[i], places[i]});
            t.count = static_cast<std::uint32_t>(bodies.size());
        }
    });

    // A task reads the frozen velocity of the bodies near its path and changes its own.
    s.startPass(static_cast<std::size_t>(placeCount));
    for (std::size_t j = 0; j < n; ++j) {
        ParallelScratch::Task& t = s.tasks[j];
        if (!t.active)
            continue;
        const ParallelScratch::Candidate* c = s.candidates(t);
        int round = t.place >= 0 ? s.lastRead[static_cast<std::size_t>(t.place)] : s.base;
        for (std::uint32_t i = 0; i < t.count; ++i)
            if (c[i].place >= 0 && c[i].place != t.place)
                round = std::max(round, s.lastWrite[static_cast<std::size_t>(c[i].place)]);
        t.round = ++round;
        for (std::uint32_t i = 0; i < t.count; ++i) {
            if (c[i].place >= 0) {
                int& read = s.lastRead[static_cast<std::size_t>(c[i].place)];
                read = std::max(read, round);
            }
        }
        if (t.place >= 0)
            s.lastWrite[static_cast<std::size_t>(t.place)] = round;
    }

    struct FreshFigures {
        const Game& game;
        float dt;
        MotionFigures figuresSlot;
        UprightExtents extentsSlot;
        MotionFigures& figures(const Body* other, int)
        {
            game.gatherMotionFigures(other, figuresSlot, dt);
            return figuresSlot;
        }
        UprightExtents& extents(int) { return extentsSlot; }
    };
    const int rounds = s.sortByRound(0, n);
    for (int r = 1; r <= rounds; ++r) {
        const std::size_t a = s.roundStarts[static_cast<std::size_t>(r) - 1];
        const std::size_t b = s.roundStarts[static_cast<std::size_t>(r)];
        pool.run(b - a, kTaskChunk, [&](std::size_t begin, std::size_t end, int worker) {
            ParallelScratch::Worker& w = s.workers[static_cast<std::size_t>(worker)];
            FreshFigures lookup{*this, dt, MotionFigures(), UprightExtents{0, 0, 0, 0}};
            std::vector<Body*>& bodies = w.motion.obstacles;
            std::vector<int>& places = w.motion.places;
            for (std::size_t k = a + begin; k < a + end; ++k) {
                if (k + 1 < a + end) {
                    const ParallelScratch::Task& next = s.tasks[s.order[k + 1]];
                    prefetchFront(steppedBodies[s.order[k + 1]]);
                    const ParallelScratch::Candidate* c = s.candidates(next);
                    for (std::uint32_t i = 0; i < next.count; ++i)
                        prefetchFront(c[i].body);
                }
                const std::size_t j = s.order[k];
                const ParallelScratch::Task& t = s.tasks[j];
                const ParallelScratch::Candidate* c = s.candidates(t);
                bodies.clear();
                places.clear();
                for (std::uint32_t i = 0; i < t.count; ++i) {
                    bodies.push_back(c[i].body);
                    places.push_back(c[i].place);
                }
                limitBodyMotion(steppedBodies[j], dt, bodies.data(), places.data(), bodies.size(), w.motion, lookup,
                                w.motion.touchesOut);
                for (PassedTouch& touch : w.motion.touchesOut)
                    w.touches.push_back({j, touch});
                w.motion.touchesOut.clear();
            }
        });
    }
    // The touches of bodies passed through go in list order, as one pass finds them.
    std::vector<std::pair<std::size_t, PassedTouch>> all;
    for (ParallelScratch::Worker& w : s.workers)
        all.insert(all.end(), w.touches.begin(), w.touches.end());
    std::stable_sort(all.begin(), all.end(),
                     [](const std::pair<std::size_t, PassedTouch>& x, const std::pair<std::size_t, PassedTouch>& y) {
                         return x.first < y.first;
                     });
    for (const auto& touch : all)
        passedTouches.push_back(touch.second);
    return true;
}

namespace {

// What moveBodiesAhead did for a stepped body. Done: its motion and corners (as the pass below
// would have done them), Near: it was near the player and moved, Sweeps: its box was swept and
// it is to be filed again, InPlace: that filing leaves it where it is (QuadTree::refilesInPlace),
// Booked: the pass has taken its stamp and the filing is still to be completed.
constexpr unsigned char kAheadDone = 1, kAheadNear = 2, kAheadSweeps = 4, kAheadInPlace = 8, kAheadBooked = 16;

// Completing fewer filings than this is not worth waking the workers.
constexpr std::size_t kFewFilings = 512;

} // namespace

// With thousands of bodies the plain bodies' own motion and corners are worked out on the
// step's workers first (by the rule of the pass below: only those near the player move, and
// those after him in the list see where he has moved to), with the grid's filing held back.
// The pass then files every body in list order as it always has, since the order of filing
// decides the order in which the motion limit meets bodies; only the filings that leave a body
// in its node and cells are completed on the workers, from stamps taken in list order.
void Game::moveBodiesAhead(float dt, std::size_t from, std::size_t to)
{
    quadTree.prepareSharedQueries();
    aheadShape = QuadTree::shapeChanges();
    workersForStep().run(to - from, kBodyChunk, [&](std::size_t begin, std::size_t end, int) {
        BodyGrid::FilingHeld held;
        for (std::size_t j = from + begin; j < from + end; ++j) {
            if (j + 3 < from + end)
                prefetchWhole(steppedBodies[j + 3]);
            if (j + 2 < from + end) {
                const Body* later = steppedBodies[j + 2];
                prefetchShape(later);
                if (!later->worldVertices.empty())
                    prefetchSpan(later->worldVertices.data(), later->worldVertices.size() * sizeof(Vector));
            }
            Body* body = steppedBodies[j];
            AheadPlan& plan = aheadPlans[j];
            plan.flags = 0;
            if (body->cancleanup || isPlayer(body) || typeid(*body) != typeid(Body) || !body->particleSystems.empty())
                continue;
            const bool near = isNearPlayer(body);
            // Only a body that moves has its box swept, and so filed again.
            const bool sweeps = !body->isImmovable() || body->nonmassmover;
            if (near)
                Body::integrate(body, dt);
            if (sweeps)
                Body::updateWorldVertices(body);
            plan.flags = static_cast<unsigned char>(kAheadDone | (near ? kAheadNear : 0) | (sweeps ? kAheadSweeps : 0));
            if (sweeps && quadTree.refilesInPlace(body, &plan.inPlace)) {
                plan.flags |= kAheadInPlace;
                plan.node = body->quadTreeNode;
            }
        }
    });
}

void Game::updateBodies(float dt)
{
    const bool threaded = useParallelStep();
    const std::size_t stepped = steppedBodies.size();
    std::size_t playerAt = stepped;
    if (threaded) {
        aheadPlans.assign(stepped, AheadPlan{0, nullptr, 0, 0});
        playerAt = static_cast<std::size_t>(std::find(steppedBodies.begin(), steppedBodies.end(), player) -
                                            steppedBodies.begin());
        moveBodiesAhead(dt, 0, playerAt);
    }
    // Booked filings from `flushFrom` on are completed before any body the pass handles
    // itself: that body's own update may look at the tree.
    std::size_t flushFrom = 0, booked = 0;
    auto completeBooked = [&](std::size_t upTo) {
        auto complete = [&](std::size_t begin, std::size_t end, int) {
            for (std::size_t j = begin; j < end; ++j) {
                if (j + 4 < end && (aheadPlans[j + 4].flags & kAheadBooked)) {
                    const Body* later = steppedBodies[j + 4];
                    prefetchLines(&later->bounds, &later->treeEntry + 1);
                }
                if (aheadPlans[j].flags & kAheadBooked)
                    quadTree.completeRefileInPlace(steppedBodies[j], aheadPlans[j].stamp, aheadPlans[j].inPlace);
            }
        };

        if (booked >= kFewFilings) {
            const std::size_t first = flushFrom;
            workersForStep().run(upTo - first, kBodyChunk, [&](std::size_t begin, std::size_t end, int worker) {
                complete(first + begin, first + end, worker);
            });
        } else if (booked > 0) {
            complete(flushFrom, upTo, 0);
        }
        flushFrom = std::max(flushFrom, upTo);
        booked = 0;
    };
    // Two bodies ahead the body, one ahead its box, corners and world corners; threaded, most
    // bodies are not looked at again here.
    ListLookAhead ahead(activeBodies, activeListEdits);
    const bool lookAhead = !threaded && activeBodies.size() >= kLookAheadBodies;
    auto it = activeBodies.begin();
    for (std::size_t index = 0; it != activeBodies.end(); ++index) {
        if (lookAhead) {
            ahead.moveTo(it);
            if (const Body* later = ahead.afterNext())
                prefetchWhole(later);
            if (const Body* later = ahead.next()) {
                prefetchShape(later);
                if (!later->worldVertices.empty())
                    prefetchSpan(later->worldVertices.data(), later->worldVertices.size() * sizeof(Vector));
            }
        }
        Body* body = *it;
        AheadPlan* plan = nullptr;
        if (threaded) {
            // An update may have taken bodies out of the list (never into its middle): find
            // this one further on among the stepped bodies.
            if (index < stepped && steppedBodies[index] != body) {
                const auto found = std::find(steppedBodies.begin() + static_cast<std::ptrdiff_t>(index),
                                             steppedBodies.end(), body);
                if (found != steppedBodies.end())
                    index = static_cast<std::size_t>(found - steppedBodies.begin());
            }
            if (index < stepped && steppedBodies[index] == body && (aheadPlans[index].flags & kAheadDone))
                plan = &aheadPlans[index];
        }
        if (plan) {
            const unsigned char flags = plan->flags;
            if ((flags & kAheadInPlace) && QuadTree::shapeChanges() == aheadShape) {
                plan->stamp = quadTree.bookRefileInPlace(plan->node, plan->inPlace);
                plan->flags = static_cast<unsigned char>(flags | kAheadBooked);
                ++booked;
            } else if (flags & kAheadSweeps) {
                if (flags & kAheadNear)
                    BodyGrid::boundsChanged(body);
                quadTree.reinsert(body);
            }
            ++it;
            continue;
        }
        if (threaded)
            completeBooked(std::min(index, stepped));
        if (body->cancleanup) {
            if (isPlayer(body)) {
                // A save game can carry the flag; the player belongs to the Game for the whole run.
                body->cancleanup = false;
            } else {
                removeBodyNow(body);
                body->unlinkAll();
                delete body;
                it = updateIterator;
                continue;
            }
        }
        if (isNearPlayer(body))
            Body::integrate(body, dt);
        if (!body->isImmovable() || body->nonmassmover) {
            Body::updateWorldVertices(body);
            if (body == player && !quadTree.contains(player)) {
                if (player->quadTreeNode)
                    player->quadTreeNode->remove(player);
                filePlayer();
            } else {
                quadTree.reinsert(body);
            }
        }
        // Those after the player go by where he is now.
        if (threaded && index == playerAt && playerAt < stepped)
            moveBodiesAhead(dt, playerAt + 1, stepped);
        ++it;
    }
    if (threaded)
        completeBooked(stepped);
}

// A level's tree covers its objects; the player may stand anywhere (a level without objects,
// a save from beyond the edge, a flight out of the level), and must still be drawn and collide.
void Game::filePlayer()
{
    if (!player || player->quadTreeNode)
        return;
    if (quadTree.contains(player))
        quadTree.insert(player);
    else
        quadTree.growToHold(player);
}

bool Game::isNearPlayer(Body* body) const
{
    if (body->alwaysActive)
        return true;
    // Without a player there is nothing to be near.
    return player && distance2D(body->pos, player->pos) < activityRadius;
}

bool Game::isPlayer(const Body* body) const
{
    return body == player || body->bodyKind == 1;
}

void Game::sortByDepth(std::vector<Body*>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const Body* a, const Body* b) { return a->zShift < b->zShift; });
}

void Game::collectVisibleBodies()
{
    visibleBodies.clear();
    quadTree.resetViewStats();
    quadTree.collectVisible(renderer, visibleBodies);
    sortByDepth(visibleBodies);
}

void Game::addBody(Body* body, bool assignId)
{
    bodies.push_back(body);
    if (assignId) {
        body->autoid = nextBodyId;
        nextBodyId = saturatingAdd(nextBodyId, 1);
    }
}

void Game::addActiveBody(Body* body)
{
    activeBodies.push_back(body);
}

void Game::removeBody(Body* body)
{
    auto it = std::find(bodies.begin(), bodies.end(), body);
    if (it != bodies.end())
        bodies.erase(it);
}

void Game::removeActiveBody(Body* body)
{
    ++activeListEdits;
    auto it = std::find(activeBodies.begin(), activeBodies.end(), body);
    if (it != activeBodies.end())
        updateIterator = activeBodies.erase(it);
}

void Game::spawnBody(Body* body)
{
    addBody(body, true);
    addActiveBody(body);
    quadTree.insert(body);
}

void Game::killBody(Body* body)
{
    body->cancleanup = true;
}

void Game::removeBodyNow(Body* body)
{
    if (body->quadTreeNode)
        body->quadTreeNode->remove(body);
    removeActiveBody(body);
    removeBody(body);
    body->quadTreeNode = nullptr;
    candidateBodies.erase(std::remove(candidateBodies.begin(), candidateBodies.end(), body), candidateBodies.end());
    visibleBodies.erase(std::remove(visibleBodies.begin(), visibleBodies.end(), body), visibleBodies.end());
}

void Game::deleteAllBodies()
{
    // A set beside the list, so unloading a level of thousands of bodies is not quadratic.
    std::vector<Body*> doomed;
    std::unordered_set<Body*> doomedSet;
    // Sized once: growing the set step by step rehashes it a dozen times for a large level.
    doomed.reserve(bodies.size());
    doomedSet.reserve(bodies.size());
    for (Body* body : bodies) {
        if (!isPlayer(body) && doomedSet.insert(body).second)
            doomed.push_back(body);
    }
    if (doomed.empty())
        return;
    ++activeListEdits;
    auto isDoomed = [&doomedSet](Body* body) { return doomedSet.count(body) != 0; };
    bodies.remove_if(isDoomed);
    activeBodies.remove_if(isDoomed);
    updateIterator = activeBodies.end();
    candidateBodies.erase(std::remove_if(candidateBodies.begin(), candidateBodies.end(), isDoomed),
                          candidateBodies.end());
    visibleBodies.erase(std::remove_if(visibleBodies.begin(), visibleBodies.end(), isDoomed), visibleBodies.end());
    for (Body* body : doomed) {
        if (body->quadTreeNode)
            body->quadTreeNode->remove(body);
        body->unlinkAll();
        delete body;
    }
}

void Game::setGameplay(IGameplay* rules)
{
    if (rules != gameplay)
        deleteGameplay();
    gameplay = rules;
    if (!gameplay)
        return;
    GameResourceBundle* bundle = new GameResourceBundle();
    bundle->game = this;
    bundle->sound = getSound();
    bundle->renderer = getRenderer();
    bundle->inputManager = getInputManager();
    bundle->guiManager = getGUIManager();
    bundle->console = getConsole();
    bundle->timer = getTimer();
    bundle->quadTree = &quadTree;
    bundle->player = getPlayer();
    gameplay->setScreenSize(renderer ? renderer->width() : 0, renderer ? renderer->height() : 0);
    gameplay->init(bundle);
    // The factory of rules that were replaced is gone with them.
    if (bodyFactory)
        bodyFactory->setFallback(gameplay->getBodyFactory());
    // New rules start with running clocks; they are held if the game is.
    clocksHeld = false;
    syncClockHold();
}

bool Game::deleteGameplay()
{
    if (!gameplay)
        return true;
    if (bodyFactory)
        bodyFactory->setFallback(nullptr);
    bool result = gameplay->shutdown();
    delete gameplay;
    gameplay = nullptr;
    return result;
}

void Game::changeVideoMode(int width, int height, bool fullscreen, int bitsPerPixel)
{
    // No size at all (variables never set) would ask for a window of no size: keep this one's.
    if (width <= 0 || height <= 0) {
        width = renderer->width();
        height = renderer->height();
    }
    keepPlayableSize(width, height, fullscreen);
    renderer->setVideoMode(width, height, fullscreen);
    storeObtainedVideoMode();
    followVideoMode();
}

void Game::followVideoMode()
{
    renderer->fontRenderer()->init();
    guiManager->setScreenSize(static_cast<float>(renderer->width()), static_cast<float>(renderer->height()));
    console->screenWidth = renderer->width();
    console->screenHeight = renderer->height();
    if (gameplay)
        gameplay->setScreenSize(renderer->width(), renderer->height());
    rebindTextures();
}

void Game::rebindTextures()
{
    particleManager.reloadTextures(renderer);
    for (Body* body : bodies)
        body->textureId = -1;
}

void Game::applyVideoVars()
{
    changeVideoMode(getGameVar("vidwidth")->intValue, getGameVar("vidheight")->intValue,
                    getGameVar("vidfullscreen")->intValue > 0, 32);
}

bool Game::writeConfig(bool automatic, const std::string& path)
{
    // Without the declarations no variable has a type, so every one would be left out: the
    // player's settings would be lost from the file for good.
    if (!variablesDeclared)
        return configNotWritten(path, " (data/gamevars.xml could not be read, so the variables are unknown)");
    std::ostringstream text;
    if (automatic || path == automaticConfigPath) {
        text << "//Brontavurex Config file generated automatically by Brontavurex, do not modify\n";
        text << "//This file is overwritten everytime Brontavurex exits\n";
        text << "//Edit data/userconfig.txt if you want to set your own values\n";
    } else {
        text << "//Brontavurex Config file generated by the user command 'writeconfig'\n";
        text << "//Contains the config of Brontavurex when the writeconfig command was executed\n";
    }
    text << "\n";
    if (gameplayInput)
        gameplayInput->writeBindings(text);
    writeGameVars(text);
    return replaceConfigFile(path, text.str());
}

ISound* Game::getSound()
{
    return sound;
}

IRenderer* Game::getRenderer()
{
    return renderer;
}

InputManager* Game::getInputManager()
{
    return &inputManager;
}

GUIManager* Game::getGUIManager()
{
    return guiManager;
}

Console* Game::getConsole()
{
    return console;
}

GameInput* Game::getGameplayInput()
{
    return gameplayInput;
}

BasicTimer* Game::getTimer()
{
    return &timer;
}

SkyManager* Game::getSkyManager()
{
    return &skyManager;
}

Body* Game::getPlayer()
{
    return player;
}

void Game::setPlayer(Body* body)
{
    player = body;
}

IGameplay* Game::getGameplay()
{
    return gameplay;
}

BodyFactory* Game::getBodyFactory()
{
    return bodyFactory;
}

void Game::updateTicks()
{
    timer.last = timer.now;
    timer.now = currentTicks();
}

void Game::setQuitting(bool value)
{
    quitting = value;
}

bool Game::isQuitting()
{
    return quitting;
}

void Game::pause()
{
    paused = true;
    mapPaused = false;
    timer.pauseTime = timer.now;
    timer.paused = true;
    syncClockHold();
    if (sound)
        sound->playFile("data/sounds/events/Off3.wav", 0, 100);
}

void Game::unpause()
{
    paused = false;
    mapPaused = false;
    timer.resume();
    syncClockHold();
    if (sound)
        sound->playFile("data/sounds/events/On3.wav", 0, 100);
}

namespace {

int varInt(const GameVar* var, int fallback)
{
    return var ? var->intValue : fallback;
}

// Where the camera (and a player without rules to place it) starts: the object of that name,
// else the level's first spawn point, else the origin. Level geometry keeps its corners in world
// space, so the shape says where an object is.
Vector spawnPointPosition(std::list<Body*>& bodies, const std::string& spawnName)
{
    Body* first = nullptr;
    for (Body* body : bodies) {
        if (!spawnName.empty() && body->idname == spawnName)
            return Body::computeCentroid(body);
        if (!first && (body->type == spawnPointType || body->bodyKind == spawnPointKind))
            first = body;
    }
    return first ? Body::computeCentroid(first) : Vector(0.0f, 0.0f, 0.0f);
}

void drawBoundingCircle(const Body* body)
{
    glBegin(GL_LINE_LOOP);
    for (int degree = 0; degree < 360; ++degree) {
        const float a = static_cast<float>(degree) * 3.14159265f / 180.0f;
        glVertex3f(body->projectedPos.x + std::cos(a) * body->sweptRadius,
                   body->projectedPos.y + std::sin(a) * body->sweptRadius, 0.3f);
    }
    glEnd();
}

void drawBoundingBox(const Body* body)
{
    const BRect& box = *body->bounds;
    glBegin(GL_POINTS);
    glVertex3f((box.left + box.right) * 0.5f, (box.bottom + box.top) * 0.5f, 0.1f);
    glEnd();
    glBegin(GL_LINE_LOOP);
    glVertex3f(box.left, box.top, 0.1f);
    glVertex3f(box.right, box.top, 0.1f);
    glVertex3f(box.right, box.bottom, 0.1f);
    glVertex3f(box.left, box.bottom, 0.1f);
    glEnd();
}

} // namespace

void Game::loadSoundDefinitions()
{
    if (soundDefinitionsLoaded)
        return;
    soundDefinitionsLoaded = true;
    sound->init();
    sound->loadSoundDefs(toNativePath("data/sounds/sounds.xml"));
}

void Game::loadParticleDefinitions()
{
    if (particleDefinitionsLoaded)
        return;
    particleDefinitionsLoaded = true;
    particleManager.setRenderer(renderer);
    particleManager.addDefaultDefinition();
    particleManager.loadDefinitions(toNativePath("data/particles/particles.xml"));
}

bool Game::loadLevel(const std::string& name, const std::string& spawnName)
{
    // A start-up script ("map" in autoexec.txt) runs before start-up reaches the sounds and
    // effects; the level's objects look theirs up as they are made, so read them now.
    if (startingUp) {
        loadSoundDefinitions();
        loadParticleDefinitions();
    }
    const std::string path = levelFilePath(name);
    // Read before anything is unloaded, so a bad name leaves the current level playable.
    TiXmlDocument document;
    std::string reason;
    if (!loadLevelDocument(document, path, &reason)) {
        reportUnreadableLevel(path, reason);
        return false;
    }

    quadTree.setSplittable(true);
    unloadLevel();
    if (renderer) {
        renderer->resetTextures();
        if (FontRenderer* fonts = renderer->fontRenderer())
            fonts->init();
    }
    particleManager.reloadTextures(renderer);
    nextBodyId = 2;
    // Set first: the objects name the level's file in what they report while they link.
    currentLevelName = name;

    loadLevelObjects(document, path, &quadTree);
    failedLevelChange.clear();
    failedCutScene.clear();
    currentSpawnName = spawnName;
    levelViewPoint = spawnPointPosition(bodies, spawnName);

    if (player) {
        player->autoid = 1;
        player->textureId = -1;
        // He enters the level at rest: kept from the exit he flew into, his speed carried him
        // off the spawn point and on through the new level before the fade had cleared.
        player->vel.setXYZ(0, 0, 0);
        player->frozenvel.setXYZ(0, 0, 0);
        if (!gameplay) {
            // Placing the player is the rules' work; without them it still starts on the spawn point.
            player->setPosition(levelViewPoint);
            Body::updateWorldVertices(player);
        }
        filePlayer();
        addBody(player, false);
        addActiveBody(player);
    }
    if (gameplayInput)
        gameplayInput->clearKeys();
    // Released before the rules restart their clocks: the time of the level being left counts
    // without the time spent behind the menu that loaded this one.
    setClocksHeld(false);
    if (gameplay)
        gameplay->respawnPlayer(name, spawnName);
    filePlayer();
    if (player) {
        playerArrival = player->pos;
        startCameraOnPlayer();
    }

    levelActive = true;
    levelLoaded = true;
    worldDrawnSinceLoad = false;
    paused = false;
    mapPaused = false;
    pendingLevelChange = false;
    pendingLevelName.clear();
    pendingSpawnName.clear();

    if (console)
        console->open = false;
    inputManager.setCurrentTarget("game");
    if (guiManager)
        guiManager->shown = false;

    quadTree.setSplittable(false);
    // A level without sky objects keeps the sky it was entered with, emitters and all.
    skyManager.restartEmitters();
    syncClockHold();
    updateTicks();
    return true;
}

bool Game::startRunLevel(const std::string& name, const std::string& spawnName)
{
    if (!loadLevel(name, spawnName))
        return false;
    // The run goes on from here: a death or a later load must not bring back a checkpoint of
    // the level that was left.
    if (!saveName.empty())
        requestSave();
    return true;
}

void Game::requestLevelChange(const std::string& name, const std::string& spawnName)
{
    if (!failedLevelChange.empty() && name == failedLevelChange)
        return;
    pendingLevelChange = true;
    pendingLevelName = name;
    pendingSpawnName = spawnName;
    startFadeOverlay();
}

void Game::unloadLevel()
{
    if (gameplay)
        gameplay->clearSpawnPoints();
    if (player) {
        player->quadTreeNode = nullptr;
        player->releaseParticleSystems();
    }
    deleteAllBodies();
    bodies.clear();
    activeBodies.clear();
    ++activeListEdits;
    updateIterator = activeBodies.end();
    candidateBodies.clear();
    visibleBodies.clear();
    quadTree.clear();
    particleManager.destroyAllSystems();
    skyManager.forgetParticleSystems();
    levelActive = false;
    levelLoaded = false;
    nextBodyId = 2;
    syncClockHold();
}

void Game::deleteOverlay()
{
    delete overlay;
    overlay = nullptr;
}

void Game::startFadeOverlay()
{
    deleteOverlay();
    overlay = SimpleFadeOverlay::fadeFromBlack(1.0f);
}

void Game::startCutScene(const std::string& name)
{
    CutSceneFrame* viewer = guiManager ? dynamic_cast<CutSceneFrame*>(guiManager->findComponent("cutscene")) : nullptr;
    if (!viewer)
        return;
    viewer->loadScene(name);
    // Nothing to show: the game goes on as it was rather than freeze behind an empty viewer.
    if (viewer->pages.empty())
        return;
    if (GUIComponent* parent = viewer->getParent())
        parent->bringToFront(viewer);
    viewer->visible = true;
    // The viewer takes the keys: left with a hidden panel's widget, ESCAPE would close that panel
    // and bring its menu up over the scene.
    guiManager->setFocus(viewer);

    inputManager.setCurrentTarget("gui");
    guiManager->shown = true;
    levelActive = false;
    if (console)
        console->open = false;
    // The scene covers the level it leaves: a flash over that level would wait behind it and
    // show over the level the scene leads to.
    deleteOverlay();
    syncClockHold();
}

bool Game::playerIsPlayerKind() const
{
    return player && player->bodyKind == 1;
}

Vector Game::cameraFocus() const
{
    if (!player)
        return levelViewPoint;
    return varInt(chasecam, 0) == 1 ? player->camera : player->renderpos;
}

void Game::renderScene()
{
    const float dt = static_cast<float>(frameSeconds());
    updateCamera(dt);
    const Vector focus = cameraFocus();
    renderer->setCamera(focus.x, focus.y, mapView ? -mapCameraDistance : -cameraDistance);

    renderer->pushMatrix();
    updateAim(dt);
    renderer->popMatrix();

    const bool bloom = varInt(drawbloom, 0) == 1;
    if (bloom) {
        renderer->beginBlurCapture();
        drawWorld(true);
        renderer->endBlurCapture();
    }
    drawWorld(false);
    if (bloom) {
        Vector direction;
        if (player) {
            direction.setXYZ(-player->vel.x, -player->vel.y, player->vel.z);
            direction.w = player->vel.w;
        }
        renderer->setBlurDirection(direction);
        renderer->drawBloom();
    }
}

void Game::drawWorld(bool bloomPass)
{
    const float dt = static_cast<float>(frameSeconds());
    if (!bloomPass && varInt(drawsky, 1) != 0 && !mapView) {
        const Vector focus = cameraFocus();
        const Vector camera(focus.x, focus.y, -cameraDistance);
        Vector playerPoint(0.0f, 0.0f, cameraDistance);
        if (player)
            playerPoint.setXYZ(player->renderpos.x, player->renderpos.y, cameraDistance);
        skyManager.draw(renderer, camera, playerPoint, dt);
    }
    preDrawHook(0);
    drawBodies();
    if (bloomPass)
        return;
    if (varInt(drawparticles, 1) != 0)
        particleManager.draw(renderer);
    if (gameplay)
        gameplay->draw(renderer, dt);
    if (varInt(drawgrid, 0) > 0) {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        quadTree.debugDraw(150.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
    }
}

void Game::drawBodies()
{
    glPointSize(5.0f);
    renderer->colour3ub(255, 255, 255);
    const bool capturing = renderer->isCapturing();
    renderer->enableBlend(false);
    glEnable(GL_LINE_SMOOTH);

    const bool spheres = varInt(drawboundingspheres, 0) != 0;
    const bool boxes = varInt(drawboundingboxes, 0) != 0;
    int inVisibleQuads = 0;
    int drawn = 0;
    if (varInt(frustumcull, 0) == 0) {
        Frustum* view = renderer->frustum();
        const bool cull = view && varInt(frustumcull2, 0) != 0;
        for (Body* body : bodies) {
            if (cull && classifyBodyAgainstPlanes(view->planes, *body) == 1)
                continue;
            renderer->drawBody(body);
            ++drawn;
            if (spheres) {
                renderer->enableTexturing(false);
                renderer->enableBlend(false);
                renderer->colour3ub(255, 0, 0);
                drawBoundingCircle(body);
            }
            if (boxes && body->bounds) {
                renderer->enableBlend(false);
                renderer->enableTexturing(false);
                renderer->colour3ub(255, 0, 0);
                drawBoundingBox(body);
            }
        }
        inVisibleQuads = drawn;
    } else {
        for (Body* body : visibleBodies) {
            // Only glowing bodies reach the blur texture.
            if (!capturing || body->bHasGlow) {
                renderer->drawBody(body);
                ++drawn;
            }
            if (spheres) {
                renderer->enableTexturing(false);
                renderer->colour3ub(255, 0, 0);
                drawBoundingCircle(body);
            }
            if (boxes && body->bounds) {
                renderer->enableTexturing(false);
                renderer->colour3ub(255, 0, 0);
                drawBoundingBox(body);
            }
        }
        inVisibleQuads = quadTree.bodiesInVisitedNodes;
    }
    drawDebugInfo(capturing, inVisibleQuads, drawn);

    renderer->begin2D();
    renderer->enableTexturing(true);
    renderer->colour4ub(255, 255, 255, 255);
    if (playerIsPlayerKind() && !capturing) {
        // The cursor is held with y downwards; the 2-D view has y upwards.
        renderer->drawSprite(player->aimPoint.x, static_cast<float>(renderer->height()) - player->aimPoint.y, 0.0f,
                             32.0f, 32.0f, crosshairImage);
    }
    renderer->end2D();
}

void Game::drawDebugInfo(bool capturing, int inVisibleQuads, int inFrustum)
{
    if (varInt(debuginfo, 0) < 1)
        return;
    FontRenderer* fonts = renderer->fontRenderer();
    if (!fonts)
        return;
    renderer->begin2D();
    renderer->enableTexturing(true);
    if (!capturing && bodyinfo && bodyinfo->floatValue > 0) {
        std::ostringstream line;
        line << bodies.size() << " TotalBodies : " << inVisibleQuads << " in visible quads : " << inFrustum
             << " in frustum";
        fonts->selectFont("vera", 14);
        fonts->drawShadowText(20.0f, 140.0f, line.str());
    }
    if (partcileinfo && partcileinfo->floatValue > 0) {
        renderer->colour3ub(255, 255, 255);
        fonts->selectFont("vera", 14);
        fonts->drawShadowText(static_cast<float>(renderer->width() - 140), 50.0f,
                              std::to_string(particleManager.countParticles()) + " parts");
    }
    if (drawspeed && drawspeed->floatValue > 0 && player) {
        std::ostringstream line;
        line << player->vel.x << " UPS";
        renderer->colour3ub(255, 255, 255);
        fonts->selectFont("vera", 14);
        fonts->drawShadowText(static_cast<float>(renderer->width() - 128), 65.0f, line.str());
    }
    renderer->enableTexturing(false);
    renderer->end2D();
}

void Game::startCameraOnPlayer()
{
    // The chase camera trails moves within a level; a level just entered opens on the player
    // rather than sweeping in from where he stood in the last one (or in the level before a
    // revive), 128 units across the picture behind the fade.
    player->camera.setXY(player->pos.x, player->pos.y);
}

void Game::updateCamera(float dt)
{
    if (!player)
        return;
    Vector& camera = player->camera;
    const Vector& target = player->renderpos;
    const float dx = target.x - camera.x;
    const float dy = target.y - camera.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > cameraMaxLag) {
        camera.x = target.x - dx / d * cameraMaxLag;
        camera.y = target.y - dy / d * cameraMaxLag;
    } else if (d > cameraRestDistance) {
        // A frame longer than a second would carry the camera past the player and back.
        const float share = std::max(0.0f, std::min(dt, 1.0f));
        camera.x += dx * share;
        camera.y += dy * share;
    }
}

void Game::updateAim(float)
{
    if (!playerIsPlayerKind() || !gameplayInput)
        return;
    // The cursor is kept inside the window only as the mouse moves: after the window shrinks
    // (a smaller video mode) it lies outside until the next move, where nothing unprojects, and
    // the player aimed at the level's origin. It aims from the window's edge instead.
    const float x = std::max(0.0f, std::min(gameplayInput->mouseX, static_cast<float>(renderer->width())));
    const float y = std::max(0.0f, std::min(gameplayInput->mouseY, static_cast<float>(renderer->height())));
    const Ray ray(renderer->unproject(x, y, 0.0), renderer->unproject(x, y, 1.0));
    CollisionPlane ground;
    Vector aim(0.0f, 0.0f, 0.0f);
    float t = 0.0f;
    if (intersectRayPlane(ground, ray, &t))
        lerpVector(ray, t, aim);

    player->aimPoint.x = x;
    player->aimPoint.y = y;
    Vector direction = aim - player->renderpos;
    if (direction.normalise() > 0.0f)
        player->aimDirection = direction;
    // The player's own field: the rules' commands and the weapons read it there.
    if (Player* aiming = dynamic_cast<Player*>(player))
        aiming->worldAimPoint = aim;
}

void Game::preDrawHook(int)
{
}

namespace {

// The longest file name, 255 bytes, less ".xml" (or ".png").
const std::size_t maxSaveNameLength = 251;

} // namespace

// A save name is a file name inside "saves/": a name that climbs out of it or into another
// directory is refused rather than written or read somewhere else, and so is one too long
// for a file name with ".xml" after it, which no save could ever be written under.
bool isPlainSaveName(const std::string& name)
{
    return !name.empty() && name.size() <= maxSaveNameLength && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

namespace {

const char* const savesDirectory = "saves";
// Where a save is written before it is moved over its file, with mkstemp's six letters after
// it; never listed as a save, as it does not end in ".xml".
const char* const partialSavePrefix = ".partial-";
const int thumbnailWidth = 320;
const int thumbnailHeight = 240;

void reportBadSaveName(const std::string& what, const std::string& name)
{
    const std::string message = what + ": \"" + name + "\" is no save name (it must not hold / or \\, nor more than " +
                                std::to_string(maxSaveNameLength) + " characters)";
    std::cout << message << std::endl;
    consolePrint(message);
}

// Said on the console too: whoever typed "loadgame" is looking there, not at the log.
void reportSaveLoadFailure(const std::string& message)
{
    std::cout << message << std::endl;
    consolePrint(message);
}

std::string saveFilePath(const std::string& name)
{
    return std::string(savesDirectory) + "/" + name + ".xml";
}

std::string saveThumbnailPath(const std::string& name)
{
    return std::string(savesDirectory) + "/" + name + ".png";
}

bool isDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path)
{
    std::size_t length = 0;
    std::FILE* file = openRegularFile(path, &length);
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

// A run directory copied without its empty "saves" folder still saves.
bool ensureSavesDirectory()
{
    if (isDirectory(savesDirectory))
        return true;
    ::mkdir(savesDirectory, 0777);
    return isDirectory(savesDirectory);
}

// The whole save written beside the target, put on the disk and moved over it, so a write that
// fails half-way (a full disk) or a crash leaves the previous save of that name as it was. The
// scratch file has a name of its own: two copies of the game saving at once must not write into,
// or move away, each other's half-written save.
bool writeSaveDocument(TiXmlDocument& document, const std::string& path)
{
    // Short and fixed: the name of a long save with more after it could be too long.
    std::string partial = std::string(savesDirectory) + "/" + partialSavePrefix + "XXXXXX";
    const int descriptor = openScratchFile(partial);
    if (descriptor < 0)
        return false;
    std::FILE* file = ::fdopen(descriptor, "w");
    if (!file) {
        ::close(descriptor);
        std::remove(partial.c_str());
        return false;
    }
    // mkstemp makes the file private; a save gets the mode any file the game makes gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
    bool written = document.SaveFile(file);
    written = std::fflush(file) == 0 && written;
    written = ::fsync(descriptor) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (written && std::rename(partial.c_str(), path.c_str()) == 0)
        return true;
    std::remove(partial.c_str());
    return false;
}

// A crash while a save or the config was written left its scratch file behind; one that
// another copy of the game is writing now is locked and stays.
void clearLeftoverScratchFiles()
{
    clearStaleScratchFiles(savesDirectory, partialSavePrefix);
    const std::string config = linkedFile(automaticConfigPath);
    const std::size_t slash = config.rfind('/');
    const std::string directory =
        slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : config.substr(0, slash));
    const std::string name = slash == std::string::npos ? config : config.substr(slash + 1);
    clearStaleScratchFiles(directory, name + configScratchSuffix);
}

// Saved text of a save root attribute, "" when missing.
std::string attributeText(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? text : "";
}

} // namespace

bool Game::clocksShouldBeHeld() const
{
    return paused || (levelLoaded && !levelActive);
}

void Game::syncClockHold()
{
    setClocksHeld(clocksShouldBeHeld());
}

void Game::setClocksHeld(bool held)
{
    if (held == clocksHeld)
        return;
    clocksHeld = held;
    if (sound)
        sound->holdChannels(held);
    if (!gameplay)
        return;
    if (held)
        gameplay->pauseClocks();
    else
        gameplay->resumeClocks();
}

void Game::requestSave()
{
    pendingSave = true;
}

bool Game::saveGame()
{
    if (saveName.empty())
        saveName = "temp";
    if (!isPlainSaveName(saveName)) {
        pendingSave = false;
        reportBadSaveName("Can't save game", saveName);
        saveName.clear();
        return false;
    }
    const std::string path = saveFilePath(saveName);
    const std::string thumbnail = saveThumbnailPath(saveName);
    pendingSave = false;

    bool saved = false;
    const GameBody* playerBody = dynamic_cast<const GameBody*>(player);
    if (!levelLoaded) {
        // Such a save could never be loaded, and it would replace a good one of the same name.
        std::cout << "Can't save game to " << path << ": no level is loaded" << std::endl;
        consolePrint("Can't save game to " + path + ": no level is loaded");
    } else if (playerBody && playerBody->dying) {
        // Loaded, it would bring the player back where he fell, to fall again; the revive
        // reloads the save that stays.
        std::cout << "Can't save game to " << path << ": the player is dead" << std::endl;
        consolePrint("Can't save game to " + path + ": the player is dead");
    } else if (!ensureSavesDirectory()) {
        std::cout << "Can't save game to " << path << ": the directory \"" << savesDirectory
                  << "\" cannot be created" << std::endl;
        consolePrint("Can't save game to " + path);
    } else {
        std::cout << "Saving save game: " << path << std::endl;
        if (gameplay)
            gameplay->beforeSave();

        TiXmlDocument document;
        TiXmlElement root("save");
        root.SetAttribute("version", 1);
        root.SetAttribute("currentlevel", currentLevelName);
        root.SetAttribute("nextbodyid", nextBodyId);
        writeLevelObjects(&root, bodies);
        if (gameplay)
            gameplay->writeState(&root);
        TiXmlElement playerState("Player");
        if (player)
            player->writeState(&playerState);
        root.InsertEndChild(playerState);
        document.InsertEndChild(root);

        saved = writeSaveDocument(document, path);
        if (!saved) {
            std::cout << "Can't write save file: " << path << std::endl;
            consolePrint("Can't write save file: " + path);
        } else if (renderer) {
            // Behind the GUI the picture taken when ESCAPE brought it up stands for the game.
            if (!guiManager || !guiManager->shown)
                renderer->grabScreenImage();
            // A second save from the same menu finds that picture used up; the screen as it is
            // beats a thumbnail left over from an older save of this name.
            std::remove(thumbnail.c_str());
            if (!renderer->saveImageScaled(thumbnail, thumbnailWidth, thumbnailHeight)) {
                renderer->grabScreenImage();
                renderer->saveImageScaled(thumbnail, thumbnailWidth, thumbnailHeight);
            }
            if (!isRegularFile(thumbnail))
                std::cout << "Could not write the save game picture " << thumbnail << std::endl;
        }
    }

    updateTicks();
    if (gameplay)
        gameplay->tickClock();
    return saved;
}

void Game::requestLoadGame(const std::string& name)
{
    pendingLoad = true;
    saveName = name;
    startFadeOverlay();
}

bool Game::loadGame(const std::string& name)
{
    loadFailure.clear();
    if (!isPlainSaveName(name)) {
        reportBadSaveName("Can't load save file", name);
        loadFailure = "it is no save name";
        return false;
    }
    const std::string path = saveFilePath(name);

    // From disk only: saves never come from the archive.
    TiXmlDocument document(path);
    std::size_t size = 0;
    bool unreadable = false;
    char* text = readDiskFile(path, &size, &unreadable);
    if (!text) {
        reportSaveLoadFailure("Can't load save file: " + path);
        struct stat info;
        loadFailure = ::stat(path.c_str(), &info) != 0 ? "there is no such file" : "it is no file the game can read";
        return false;
    }
    parseXmlText(document, text, size);
    delete[] text;
    if (document.Error()) {
        loadFailure = "line " + std::to_string(document.ErrorRow()) + ": " + document.ErrorDesc();
        reportSaveLoadFailure("Can't load save file: " + path + ", " + loadFailure);
        return false;
    }
    document.SetValue(path);

    std::cout << "Loading save game: " << path << std::endl;
    TiXmlElement* root = document.RootElement();
    // Everything the load needs is checked before the current level goes, so a broken save or
    // a level that is gone keeps the game that is running.
    bool usable = false;
    {
        LevelProblemRecord problems;
        usable = checkSaveRoot(root) && checkSavedObjects(root);
        if (!usable)
            loadFailure = problems.problems.empty() ? "it holds no save game" : problems.problems.front();
    }
    if (!usable) {
        reportSaveLoadFailure("Can't load save file: " + path);
        return false;
    }
    const std::string level = attributeText(root, "currentlevel");
    const int savedNextId = getIntAttribute(root, "nextbodyid");
    const std::string levelPath = levelFilePath(level);
    TiXmlDocument levelDocument;
    std::string reason;
    if (!loadLevelDocument(levelDocument, levelPath, &reason)) {
        reportUnreadableLevel(levelPath, reason);
        reportSaveLoadFailure("Can't load save file: " + path + ": its level \"" + level + "\" cannot be read");
        loadFailure = "its level \"" + level + "\" cannot be read: " + reason;
        return false;
    }

    // Only a save that loads becomes the current one: after a mistyped name, checkpoints and
    // the revive would use a save that is not there.
    saveName = name;
    unloadLevel();
    nextBodyId = savedNextId;
    currentLevelName = level;
    if (!loadSavedLevelDocument(root, levelDocument, &quadTree, level)) {
        loadFailure = "its level \"" + level + "\" could not be built";
        syncClockHold();
        return false;
    }
    // Ids handed out during play must not repeat a saved one or the player's.
    int highestId = 1;
    for (Body* body : bodies)
        highestId = std::max(highestId, body->autoid);
    if (nextBodyId <= highestId) {
        std::cout << path << ": \"nextbodyid\" " << savedNextId << " is not above the saved ids, using "
                  << saturatingAdd(highestId, 1) << std::endl;
        nextBodyId = saturatingAdd(highestId, 1);
    }
    currentSpawnName.clear();

    // Released before the saved clocks are set, which a later resume would throw off.
    setClocksHeld(false);
    if (gameplay)
        gameplay->readState(root);
    if (player) {
        player->autoid = 1;
        filePlayer();
        addBody(player, false);
        addActiveBody(player);
    }
    if (gameplay)
        gameplay->respawnPlayer(level, "");
    if (player) {
        player->readState(root->FirstChildElement("Player"));
        player->init();
        // Filed where the save put it, not where the respawn did.
        Body::updateWorldVertices(player);
        if (player->quadTreeNode)
            player->quadTreeNode->remove(player);
        filePlayer();
        playerArrival = player->pos;
        startCameraOnPlayer();
    }

    levelActive = true;
    levelLoaded = true;
    worldDrawnSinceLoad = false;
    paused = false;
    mapPaused = false;
    pendingLevelChange = false;
    pendingLevelName.clear();
    pendingSpawnName.clear();
    pendingLoad = false;
    skyManager.restartEmitters();
    if (console)
        console->open = false;
    inputManager.setCurrentTarget("game");
    if (guiManager)
        guiManager->shown = false;
    syncClockHold();
    return true;
}

void Game::resetPlayerForNewGame()
{
    if (!player)
        return;
    // The state a save would hold of a player just made: what a load would put back.
    std::unique_ptr<Body> fresh(player->newInstance());
    TiXmlElement state("Player");
    fresh->writeState(&state);
    const Vector at = player->pos;
    const int id = player->autoid;
    player->readState(&state);
    player->autoid = id;
    player->setPosition(at);
    Body::updateWorldVertices(player);
    if (player->quadTreeNode) {
        player->quadTreeNode->remove(player);
        filePlayer();
    }
}

bool Game::saveGameExists(const std::string& name) const
{
    return isPlainSaveName(name) && isRegularFile(saveFilePath(name));
}
