#pragma once
#include <list>
#include <string>
#include <vector>

#include "core/input/InputManager.h"
#include "core/util/BasicTimer.h"
#include "core/world/QuadTree.h"

class Body;
class Console;
class GameInput;
class GameVar;
class GUIManager;
class IGameplay;
class IRenderer;
class ISound;

// The application object: owns the running system and drives start-up, the frame, the world
// step and shut-down. One static instance, gameInstance, lives for the whole program.
class Game {
public:
    // Fixed world step, particle step and the longest frame the world catches up on. Doubles,
    // so that a capped frame of 0.25 s comes out as exactly ten world steps.
    static constexpr double stepSeconds = 0.025;
    static constexpr double particleStepSeconds = 1.0 / 120.0;
    static constexpr double maxFrameSeconds = 0.25;
    // Bodies that are not always active collide and move only this close to the player.
    static constexpr float activityRadius = 800.0f;

    // Only creates objects: no window, no audio, no files.
    Game();
    // Deletes the level bodies; the subsystems are deleted by shutdown().
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    virtual bool init();
    virtual void registerCommands();
    virtual void shutdown();
    virtual void quit();

    virtual void runFrame();
    virtual void finishFrame();
    virtual void updateWorld();
    virtual void updateBodies(float dt);
    virtual void applyGravity(float dt);
    virtual void collideBodies(float dt);
    virtual void collideBody(Body* mover, float dt);

    virtual void changeVideoMode(int width, int height, bool fullscreen, int bitsPerPixel);

    virtual ISound* getSound();
    virtual IRenderer* getRenderer();
    virtual InputManager* getInputManager();
    virtual GUIManager* getGUIManager();
    virtual Console* getConsole();
    virtual GameInput* getGameplayInput();
    virtual BasicTimer* getTimer();
    virtual Body* getPlayer();
    // The old player is not deleted.
    virtual void setPlayer(Body* body);
    virtual IGameplay* getGameplay();

    virtual void addBody(Body* body, bool assignId);
    virtual void addActiveBody(Body* body);
    virtual void removeBody(Body* body);
    virtual void removeActiveBody(Body* body);
    // A body made during play enters the world; the Game owns it from now on.
    virtual void spawnBody(Body* body);
    // Marks the body; the world step removes and deletes it at its turn.
    virtual void killBody(Body* body);
    // Detaches the body from every list and the tree without deleting it; the caller owns it.
    virtual void removeBodyNow(Body* body);
    // Takes ownership; rules already installed are shut down and deleted first.
    virtual void setGameplay(IGameplay* rules);
    // The rules' own shut-down result, or true when none are installed.
    virtual bool deleteGameplay();
    // Deletes every body but the player and drops the deleted ones from every list.
    virtual void deleteAllBodies();
    virtual void updateTicks();
    virtual void setQuitting(bool value);
    virtual bool isQuitting();
    virtual void pause();
    virtual void unpause();

    // The key binds and variables as a script that restores them at the next start.
    virtual void writeConfig(bool automatic, const std::string& path);
    virtual void applyVideoVars();

    // Stable: bodies of equal depth keep the order they were collected in.
    void sortByDepth(std::vector<Body*>& list);
    // The bodies inside the renderer's view into visibleBodies, in depth order.
    void collectVisibleBodies();
    // The variables the frame and the world step read; registerCommands looks them up.
    void lookUpVariables();
    void runStartupScripts();
    // Deletes the GUI manager, renderer, console, sound, player and gameplay input, in that order.
    void deleteSubsystems();
    // Always active, or near enough to the player to collide and move.
    bool isNearPlayer(Body* body) const;
    bool isPlayer(const Body* body) const;
    // Frame time from the game timer, in seconds.
    double frameSeconds() const;

    GameVar* chasecam = nullptr;
    GameVar* gravity = nullptr;
    GameVar* frustumcull = nullptr;
    GameVar* frustumcull2 = nullptr;
    GameVar* collideoutsidefrustum = nullptr;
    GameVar* drawgrid = nullptr;
    GameVar* drawboundingspheres = nullptr;
    GameVar* drawboundingboxes = nullptr;
    GameVar* drawsky = nullptr;
    GameVar* drawbloom = nullptr;
    GameVar* drawparticles = nullptr;
    GameVar* bodyinfo = nullptr;
    GameVar* partcileinfo = nullptr;
    GameVar* drawspeed = nullptr;
    GameVar* debuginfo = nullptr;
    GameVar* movierecord = nullptr;

    IGameplay* gameplay = nullptr;
    ISound* sound = nullptr;
    IRenderer* renderer = nullptr;
    GUIManager* guiManager = nullptr;
    InputManager inputManager;
    Console* console = nullptr;
    GameInput* gameplayInput = nullptr;
    // Every level body plus the player; owns the level bodies.
    std::list<Body*> bodies;
    // The bodies that take part in the step.
    std::list<Body*> activeBodies;
    std::vector<Body*> candidateBodies;
    std::vector<Body*> visibleBodies;
    Body* player = nullptr;
    unsigned int startTicks = 0;
    int frameCount = 0;
    BasicTimer timer;
    QuadTree quadTree;
    bool levelActive = false;
    bool levelLoaded = false;
    bool quitting = false;
    // Where updateBodies goes on after the body it stood on was removed.
    std::list<Body*>::iterator updateIterator;
    bool screenshotPending = false;
    float movieTime = 0.0f;
    int nextBodyId = 2;
    bool paused = false;
    bool mapView = false;

    // Simulation time not yet stepped; kept for the whole run, level loads included.
    double stepAccumulator = 0.0;
    double particleAccumulator = 0.0;
};

extern Game gameInstance;
