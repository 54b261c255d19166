#pragma once
#include <string>

class Body;
class BodyFactory;
class GameInput;
class GameResourceBundle;
class IRenderer;
class SpawnPoint;
class TiXmlElement;

// The game rules as the Game drives them. The Game owns the installed rules.
class IGameplay {
public:
    virtual ~IGameplay() {}

    // The rules keep the bundle and delete it when they shut down.
    virtual bool init(GameResourceBundle* resources) = 0;
    virtual bool shutdown() = 0;
    virtual Body* createBody(const std::string& type) = 0;
    virtual BodyFactory* getBodyFactory() = 0;
    // Around and within every fixed world step.
    virtual void preStep() = 0;
    virtual void update(float dt) = 0;
    virtual void postStep() = 0;
    virtual void respawnPlayer(const std::string& level, const std::string& spawnName) = 0;
    virtual void clearSpawnPoints() = 0;
    // The level timer, drawn with the world.
    virtual void draw(IRenderer* renderer, float dt) = 0;
    virtual void drawHud(IRenderer* renderer, float dt) = 0;
    virtual SpawnPoint* findNearestSpawnPoint(Body* body) = 0;
    virtual SpawnPoint* findActiveSpawnPoint() = 0;
    // The "game" input target; the caller owns it.
    virtual GameInput* createInput() = 0;
    virtual void setScreenSize(int width, int height) = 0;
    virtual void writeState(TiXmlElement* root) = 0;
    virtual void readState(TiXmlElement* root) = 0;
    virtual void beforeSave() = 0;
    virtual void tickClock() = 0;
    virtual void pauseClocks() = 0;
    virtual void resumeClocks() = 0;
};
