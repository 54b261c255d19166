#pragma once
#include "core/util/BasicTimer.h"

class DefaultGameplay;
class Game;
class GameHUD;
class GameResourceBundle;
class IGameplay;
class ISound;
class Player;

// The one place game code reaches the running system from: the Game's services, the game
// clock, the in-game HUD and the installed rules.
class GameplaySingleton {
public:
    // Made on first use; after destroy() (or deleting it) the next call makes a fresh, empty one.
    static GameplaySingleton* instance();
    // The current object, or null when none exists; never creates one.
    static GameplaySingleton* existing();
    // Deletes the current object, if any.
    static void destroy();

    GameplaySingleton();
    // Deletes the bundle, never what it points to.
    virtual ~GameplaySingleton();
    GameplaySingleton(const GameplaySingleton&) = delete;
    GameplaySingleton& operator=(const GameplaySingleton&) = delete;

    // Owned; null until the rules' init stores the bundle the Game handed over.
    GameResourceBundle* resources = nullptr;
    // The game clock: game time is now - start, in milliseconds.
    BasicTimer clock;
    // Not owned: the HUD held by the installed rules.
    GameHUD* hud = nullptr;
    // Not owned: the installed rules.
    IGameplay* gameplay = nullptr;
};

// Game time in milliseconds: the game clock's now - start.
float gameTime();
// The bundle's Game, else the static gameInstance.
Game* gameplayGame();
// That Game's sound; may be null.
ISound* gameplaySound();
// The installed rules' HUD; may be null.
GameHUD* gameplayHud();
// The bundle's player when it is a Player; may be null.
Player* gameplayPlayer();
// The installed rules when they are the DefaultGameplay; may be null.
DefaultGameplay* defaultGameplay();
