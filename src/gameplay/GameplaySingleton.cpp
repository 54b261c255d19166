#include "gameplay/GameplaySingleton.h"

#include "core/app/Game.h"
#include "core/app/GameResourceBundle.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/IGameplay.h"
#include "gameplay/Player.h"

static GameplaySingleton* gameplaySingletonInstance = nullptr;

GameplaySingleton* GameplaySingleton::instance()
{
    if (!gameplaySingletonInstance)
        gameplaySingletonInstance = new GameplaySingleton();
    return gameplaySingletonInstance;
}

GameplaySingleton* GameplaySingleton::existing()
{
    return gameplaySingletonInstance;
}

void GameplaySingleton::destroy()
{
    delete gameplaySingletonInstance;
}

GameplaySingleton::GameplaySingleton() = default;

GameplaySingleton::~GameplaySingleton()
{
    delete resources;
    resources = nullptr;
    // Deleting the object by hand must not leave instance() handing out a dead one.
    if (gameplaySingletonInstance == this)
        gameplaySingletonInstance = nullptr;
}

float gameTime()
{
    // A fresh clock reads 0, so there is no need to make a singleton just to ask (nor to leak
    // one made by a body deleted after the rules shut down).
    const GameplaySingleton* singleton = GameplaySingleton::existing();
    return singleton ? singleton->clock.now - singleton->clock.start : 0.0f;
}

Game* gameplayGame()
{
    const GameplaySingleton* singleton = GameplaySingleton::existing();
    if (singleton && singleton->resources && singleton->resources->game)
        return singleton->resources->game;
    return &gameInstance;
}

ISound* gameplaySound()
{
    return gameplayGame()->getSound();
}

GameHUD* gameplayHud()
{
    const GameplaySingleton* singleton = GameplaySingleton::existing();
    return singleton ? singleton->hud : nullptr;
}

Player* gameplayPlayer()
{
    const GameplaySingleton* singleton = GameplaySingleton::existing();
    if (!singleton || !singleton->resources)
        return nullptr;
    return dynamic_cast<Player*>(singleton->resources->player);
}

DefaultGameplay* defaultGameplay()
{
    const GameplaySingleton* singleton = GameplaySingleton::existing();
    return singleton ? dynamic_cast<DefaultGameplay*>(singleton->gameplay) : nullptr;
}
