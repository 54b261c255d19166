#pragma once
#include <string>
#include <vector>

#include "core/util/BasicTimer.h"
#include "gameplay/GameHUD.h"
#include "gameplay/IGameplay.h"

class Body;
class GameBodyFactory;
class GameVar;
class Player;
class SpawnPoint;

// The game rules: the level-object factory, the in-game HUD, the game and race clocks, the
// spawn points, the player and the gib budget, and the rules' console commands.
class DefaultGameplay : public IGameplay {
public:
    DefaultGameplay();
    // Deletes the factory if shutdown has not; leaves the singleton to shutdown.
    ~DefaultGameplay() override;
    DefaultGameplay(const DefaultGameplay&) = delete;
    DefaultGameplay& operator=(const DefaultGameplay&) = delete;

    bool init(GameResourceBundle* resources) override;
    bool shutdown() override;
    Body* createBody(const std::string& type) override;
    BodyFactory* getBodyFactory() override;
    void preStep() override;
    void update(float dt) override;
    void postStep() override;
    // The level name is not used: the spawn name picks the spawn point.
    void respawnPlayer(const std::string& level, const std::string& spawnName) override;
    void clearSpawnPoints() override;
    void draw(IRenderer* renderer, float dt) override;
    void drawHud(IRenderer* renderer, float dt) override;
    SpawnPoint* findNearestSpawnPoint(Body* body) override;
    SpawnPoint* findActiveSpawnPoint() override;
    GameInput* createInput() override;
    void setScreenSize(int width, int height) override;
    void writeState(TiXmlElement* root) override;
    void readState(TiXmlElement* root) override;
    void beforeSave() override;
    void tickClock() override;
    // Both safe to repeat: a second pause keeps the first pause time, a resume without a
    // pause does nothing.
    void pauseClocks() override;
    void resumeClocks() override;

    // The first spawn point with exactly this id name, or null.
    virtual SpawnPoint* findSpawnPoint(const std::string& name);
    // Cuts count to what the "maxgibs" budget allows and books it; the result may be 0 or
    // negative when the budget is used up or was lowered.
    virtual void reserveGibs(int& count);

    // Race mode, driven by the race objects.
    void startRace();
    // The clock of a running race starts again from 0, without the announcement: the start line
    // does so each time it disarms while the player waits on it.
    void restartRaceQuietly();
    void passRaceCheckpoint();
    void finishRace();
    void resetRace();
    // Puts one "raceblock" body back at its start; false when the body is not a race block.
    bool restoreRaceBlock(Body* body);

    // Elapsed race time in seconds, as announced.
    float raceSeconds() const;
    // A clock restarted for a new level or race: interval 1000, running, all times now; held
    // (paused at that time) when the clocks are held.
    static void restartTimer(BasicTimer& timer, bool held);
    // The Game holds the clocks while paused or while the level is inactive.
    bool clocksHeld() const;

    // Owned.
    GameBodyFactory* bodyFactory = nullptr;
    // Not owned; in the order the bodies were found.
    std::vector<SpawnPoint*> spawnPoints;
    // Not owned: the body made for the type "player".
    Player* player = nullptr;
    GameHUD hud;
    int screenWidth = 0;
    int screenHeight = 0;
    GameVar* drawTimerVar = nullptr;
    GameVar* maxGibsVar = nullptr;
    // A save game just set the clocks; the next respawn keeps them.
    bool stateRestored = false;
    bool raceActive = false;
    BasicTimer raceTimer;
    // Gibs granted and not yet expired.
    int gibsInUse = 0;
};

// The seven console commands of the rules; a name already registered keeps its handler, so
// the handlers reach the rules and the player through the singleton, never a stored object.
void registerGameRuleCommands();
