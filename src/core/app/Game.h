#pragma once
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/input/InputManager.h"
#include "core/util/BasicTimer.h"
#include "core/util/Vector.h"
#include "core/world/Collision.h"
#include "core/world/QuadTree.h"
#include "presentation/fx/SkyManager.h"

class Body;
class BodyFactory;
struct EntryLimit;
class Console;
class GameInput;
class GameVar;
class GUIManager;
class IGameplay;
class IRenderer;
class ISound;
class StepWorkers;
class OverlayEffect;

// The application object: owns the running system and drives start-up, the frame, the world
// step and shut-down. One static instance, gameInstance, lives for the whole program.
class Game {
public:
    // Fixed world step, particle step and the longest frame the world catches up on. Doubles,
    // so that a capped frame of 0.25 s comes out as exactly ten world steps.
    static constexpr double stepSeconds = 0.025;
    // limitMotion: the deepest a step may carry a body into solid ground (between the 1/8
    // that makes a contact and the 1/4 that one push takes out again), and the least motion
    // per step it looks at.
    static constexpr float kMaxEntryDepth = 0.2f;
    static constexpr float kMotionCheckDistance = 0.125f;
    // The least overlap the collision counts as a contact.
    static constexpr float kContactDepth = 0.125f;
    static constexpr double particleStepSeconds = 1.0 / 120.0;
    static constexpr double maxFrameSeconds = 0.25;
    // Bodies that are not always active collide and move only this close to the player.
    static constexpr float activityRadius = 800.0f;
    static constexpr int rendererAttempts = 5;
    static constexpr unsigned rendererRetryMilliseconds = 250;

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
    // Frames per second over a run; a run shorter than a tick counts as one millisecond, so
    // the exit line never reads "nan" or "inf".
    static float averageFps(int frames, unsigned milliseconds);

    virtual void runFrame();
    virtual void finishFrame();
    virtual void updateWorld();
    virtual void updateBodies(float dt);
    virtual void applyGravity(float dt);
    // Gravity on one body, as applyGravity gives it.
    void pullDown(Body* body, float dt) const;
    virtual void collideBodies(float dt);
    virtual void collideBody(Body* mover, float dt);
    // Shortens the coming motion of bodies that would otherwise end the step deep inside
    // (or beyond) a solid body; runs between the collisions and the integration.
    virtual void limitMotion(float dt);
    // limitMotion's parts: whether the body's motion is long enough to be limited, and the box
    // around its path; the limit itself against the bodies found there.
    bool motionArea(Body* body, float dt, BRect* area) const;
    // Shortens a door's push on a body so that it does not carry the body into fixed ground.
    void limitPush(const Body* pushed, const Body* pusher, float* px, float* py);
    // Files the player in the tree, growing the tree when the player stands outside it.
    void filePlayer();

    // Replaces the current level with "maps/" + name now. A file that cannot be read keeps the
    // current level; true once the new one is loaded.
    virtual bool loadLevel(const std::string& name, const std::string& spawnName);
    // The change happens at the start of the next running frame, behind a fade from black.
    virtual void requestLevelChange(const std::string& name, const std::string& spawnName);
    // Deletes every level body and particle system; the player stays, out of every list.
    virtual void unloadLevel();
    virtual void deleteOverlay();
    virtual void startFadeOverlay();
    // Shows the named cut-scene over the frozen level; nothing happens without a viewer.
    virtual void startCutScene(const std::string& name);

    // Asks for a save at the end of this frame, after the buffer swap, so the thumbnail shows
    // the finished picture.
    virtual void requestSave();
    // Writes "saves/" + saveName + ".xml" (and its thumbnail) now; false and a message naming
    // the file when it cannot be written.
    virtual bool saveGame();
    // The load happens at the start of the next running frame.
    virtual void requestLoadGame(const std::string& name);
    // Loads "saves/" + name + ".xml" now; a save that cannot be read keeps the current game.
    virtual bool loadGame(const std::string& name);
    // True when "saves/" + name + ".xml" is a readable file.
    bool saveGameExists(const std::string& name) const;
    // Loads a level the run moves on to (an adventure's first, an exit's, a cut-scene's end) and,
    // when the run has a save name, saves it there at the end of the next frame.
    bool startRunLevel(const std::string& name, const std::string& spawnName);
    // A new adventure starts with the player a fresh start has: no cash, upgrades, weapons or
    // power-ups of an earlier run. Its place in the level it stands in is kept.
    void resetPlayerForNewGame();

    virtual void renderScene();
    // The world as it stands, without a step: the visible bodies gathered, then drawn.
    void renderStandingWorld();
    virtual void drawWorld(bool bloomPass);
    virtual void drawBodies();
    virtual void drawDebugInfo(bool capturing, int inVisibleQuads, int inFrustum);
    virtual void updateCamera(float dt);
    // The player's camera point on the player, as a level (or a save) starts.
    void startCameraOnPlayer();
    virtual void updateAim(float dt);
    virtual void preDrawHook(int pass);

    virtual void changeVideoMode(int width, int height, bool fullscreen, int bitsPerPixel);

    virtual ISound* getSound();
    virtual IRenderer* getRenderer();
    virtual InputManager* getInputManager();
    virtual GUIManager* getGUIManager();
    virtual Console* getConsole();
    virtual GameInput* getGameplayInput();
    virtual BasicTimer* getTimer();
    virtual SkyManager* getSkyManager();
    virtual Body* getPlayer();
    // The old player is not deleted.
    virtual void setPlayer(Body* body);
    virtual IGameplay* getGameplay();
    virtual BodyFactory* getBodyFactory();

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
    // The game clocks stand still while the game is paused or a loaded level is inactive (the GUI
    // or a cut-scene in front of it), so time spent there never reaches game time. One hold for
    // both: the rules' clocks are paused once on the way in and resumed once on the way out.
    bool clocksShouldBeHeld() const;
    void syncClockHold();
    void setClocksHeld(bool held);

    // The key binds and variables as a script that restores them at the next start.
    // False, with a message on standard output, when the file could not be written.
    virtual bool writeConfig(bool automatic, const std::string& path);
    virtual void applyVideoVars();

    // Stable: bodies of equal depth keep the order they were collected in.
    void sortByDepth(std::vector<Body*>& list);
    // The bodies inside the renderer's view into visibleBodies, in depth order.
    void collectVisibleBodies();
    // The variables the frame and the world step read; registerCommands looks them up.
    void lookUpVariables();
    void runStartupScripts();
    // Appends the command to the buffer and runs it; an exception ends that script only.
    void runStartupScript(const std::string& command);
    // Renderer init, tried again a few times before start-up gives up.
    bool startRenderer();
    // The first run's desktop mode or the stored one; false when no window could be had.
    bool setStartupVideoMode();
    // vidwidth, vidheight and vidfullscreen take the mode the window really has.
    void storeObtainedVideoMode();
    // After the window took a new mode: fonts, GUI, console and HUD take its size, and the
    // textures it released are bound again.
    void followVideoMode();
    // A new mode releases every texture: live effects and the level's bodies bind theirs again.
    void rebindTextures();
    // Deletes the GUI manager, renderer, console, sound, player, gameplay input and body factory,
    // in that order.
    void deleteSubsystems();
    // Always active, or near enough to the player to collide and move.
    bool isNearPlayer(Body* body) const;
    bool isPlayer(const Body* body) const;
    // The body the player steers and aims, as opposed to a plain stand-in.
    bool playerIsPlayerKind() const;
    // Where the camera looks at: the chase point or the player, else the level's spawn point.
    Vector cameraFocus() const;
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
    // Scratch lists of limitMotion: the bodies near a mover's path (with their grid places),
    // and those it may meet with their own motion over the step.
    std::vector<Body*> obstacleBodies;
    struct MotionObstacle {
        Body* body;
        float ox, oy;
        // What the first look at it found, while the motion is still the one it was asked about.
        float fraction;
        bool alreadyDeep;
        // Both upright: the entry limit works on these extents of the other.
        bool upright;
        // Whether the two may collide: 1 yes, -1 no, 0 not asked yet.
        signed char collides;
        UprightExtents extents;
    };
    std::vector<MotionObstacle> motionObstacles;
    // Volumes that do not block (liquids, grids, triggers, pickups) near a fast mover's path,
    // and the ones it went through within a step without being inside at either end: those are
    // touched after the pass, as a contact would have touched them.
    struct PassedVolume {
        Body* body;
        float ox, oy;
    };
    std::vector<PassedVolume> passedVolumes;
    struct PassedTouch {
        Body* mover;
        Body* other;
        float t;
        Vector normal, point;
    };
    std::vector<PassedTouch> passedTouches;
    // One motion limit's scratch lists.
    struct MotionScratch {
        std::vector<Body*> obstacles;
        std::vector<int> places;
        std::vector<PassedVolume> volumes;
        std::vector<MotionObstacle> limits;
        std::vector<PassedTouch> touchesOut;
    };
    MotionScratch motionScratch;
    std::vector<Body*> pushObstacles;
    std::vector<int> obstaclePlaces;
    // limitMotion's figures of the bodies it meets, by grid place, valid in the pass they carry.
    // Half a cache line each, so that a mover's look at one costs one line.
    struct alignas(32) MotionFigures {
        unsigned pass = 0;
        bool blocks = false;
        // Worked out when a mover first needs them (into motionExtents): 0 not yet, 1 an
        // upright box, -1 not.
        signed char upright = 0;
        // The box of the bounds' static extents where the body stands.
        float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
        float ox = 0, oy = 0;
    };
    std::vector<MotionFigures> motionFigures;
    void gatherMotionFigures(const Body* other, MotionFigures& f, float dt) const;
    template <class Lookup>
    bool limitBodyMotion(Body* body, float dt, const Body* const* obstacles, const int* places, std::size_t count,
                         MotionScratch& scratch, Lookup& lookup, std::vector<PassedTouch>& touches) const;
    std::vector<UprightExtents> motionExtents;
    unsigned motionPass = 0;
    // Moves on with every removal from activeBodies and every deletion of bodies, so that a
    // pass looking ahead in the list knows when what it saw ahead may be gone.
    unsigned activeListEdits = 0;
    // The active bodies in list order as the last step's velocity copy walked them, and the
    // edits count then: the frame's interpolation walks this array while the list is still
    // that one (a walk of the list costs a cache miss per body at thousands of bodies).
    std::vector<Body*> steppedBodies;
    unsigned steppedBodiesEdits = 0;
    // From this many active bodies the step's passes run on several threads, with the results
    // of one thread bit for bit (tests lower it to try them on a small world, or raise it to
    // keep one thread). stepThreads: the threads, 0 for the machine's cores up to 8.
    static constexpr std::size_t kParallelStepBodies = 4096;
    std::size_t parallelStepBodies = kParallelStepBodies;
    int stepThreads = 0;
    bool useParallelStep() const;
    bool collideBodiesParallel(float dt);
    bool limitMotionParallel(float dt);
    void moveBodiesAhead(float dt, std::size_t from, std::size_t to);
    // Per stepped body, what moveBodiesAhead did (the flags in Game.cpp), and for a body filed
    // again in place its node, how, and once booked its stamp.
    struct AheadPlan {
        unsigned long long stamp;
        QuadTree* node;
        unsigned char flags;
        unsigned char inPlace;  // QuadTree::InPlace
    };
    std::vector<AheadPlan> aheadPlans;
    unsigned long long aheadShape = 0;
    struct ParallelScratch;
    StepWorkers& workersForStep();
    std::unique_ptr<StepWorkers> stepWorkers;
    std::unique_ptr<ParallelScratch> parallelScratch;
    std::vector<Body*> visibleBodies;
    Body* player = nullptr;
    // Owned; makes level objects by type name and falls back to the rules' factory.
    BodyFactory* bodyFactory = nullptr;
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
    // The pause is the map view's own: letting go of the map resumes only such a pause, never
    // one the player made himself before or while looking at the map.
    bool mapPaused = false;
    bool pendingLevelChange = false;
    std::string pendingLevelName;
    std::string pendingSpawnName;
    // A level change that could not load: exits asking for it again are not heeded until
    // another level loads, so a player standing on a broken exit is not blacked out for ever.
    std::string failedLevelChange;
    // The same for a cut-scene file an exit could not show (exits set it).
    std::string failedCutScene;
    std::string currentLevelName;
    // The spawn name of the last successful level load.
    std::string currentSpawnName;
    // The current save's name; empty until the game is saved or a save is loaded.
    std::string saveName;
    // Why the last loadGame refused its save, for the load panel to show; empty after a load.
    std::string loadFailure;
    // A save-game load of saveName waits for the next running frame with an active level.
    bool pendingLoad = false;
    // A save waits for the end of the next frame, after its buffer swap.
    bool pendingSave = false;
    // Cleared by a level or save load, set once the new world has been drawn: a save's picture
    // before that would show the old level.
    bool worldDrawnSinceLoad = false;
    // The rules' clocks are paused by the Game (see syncClockHold).
    bool clocksHeld = false;
    // Owned; the full-screen fade or flash of the moment.
    OverlayEffect* overlay = nullptr;
    // The spawn point a load asked for (or the level's first one, or the origin): the camera's
    // target while there is no player.
    Vector levelViewPoint;
    // Where the last level start or save-game load put the player: a level exit he still
    // stands on there was not walked into.
    Vector playerArrival;

    // The level's backdrops; its lens flares are hidden by the bodies in quadTree.
    SkyManager skyManager;

    // Simulation time not yet stepped; kept for the whole run, level loads included.
    double stepAccumulator = 0.0;
    // World steps run since the program started; never goes back, across level and save loads.
    long worldSteps = 0;
    double particleAccumulator = 0.0;

private:
    // Each runs once per run: at its place in init, or earlier for a level a start-up script
    // loads.
    void loadSoundDefinitions();
    void loadParticleDefinitions();
    bool startingUp = false;
    // Whether data/gamevars.xml was read; without it the config is never written.
    bool variablesDeclared = true;
    bool soundDefinitionsLoaded = false;
    bool particleDefinitionsLoaded = false;
};

extern Game gameInstance;

// The smallest window the game opens: the menus' largest panels with the taskbar below them,
// and the HUD's design size, which its texts were laid out for.
constexpr int smallestWindowWidth = 640;
constexpr int smallestWindowHeight = 480;

// A save name names a file inside "saves/"; one that holds a path separator or is "." or ".."
// would reach outside it and is refused, as is one longer than 251 bytes, too long for a file.
bool isPlainSaveName(const std::string& name);
