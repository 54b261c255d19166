#pragma once
#include "core/input/GameInput.h"

class Body;
class GameVar;
class Player;

// What the player's action commands have switched on. There is one player, so one set, shared by
// every handler; the world update reads it.
struct PlayerKeyStates {
    bool moveRight = false;
    bool moveLeft = false;
    bool moveUp = false;
    bool moveDown = false;
    bool boost = false;
    bool grapple = false;
    bool slow = false;
    bool attack = false;
    bool fireHeld = false;
    // The weapon slot of the last "+fire"/"-fire" that named one; kept by clear().
    int fireSlot = 0;
    bool nextWeapon = false;
    bool previousWeapon = false;

    // Every held action counts as released; the fire slot stays.
    void clear();
};

extern PlayerKeyStates playerKeyStates;

// The input target "game" during play: the key binds of GameInput plus the player's action
// commands, and the hooks that turn the held actions into movement, firing and weapon switches.
class GameplayInput : public GameInput {
public:
    // Platform movement: running and jumping instead of thrusters.
    static constexpr int kPlatformMoveMode = 2;
    static constexpr float kThrust = 300.0f;          // per unit of mass, thruster mode
    static constexpr float kRunForce = 190.0f;        // per unit of mass, platform mode on ground
    static constexpr float kAirForce = 80.0f;         // per unit of mass, platform mode in the air
    static constexpr float kJumpForce = 320.0f;       // per unit of mass, up and down in platform mode
    static constexpr float kMaxJumpTime = 0.3f;       // seconds of upward thrust after leaving ground
    static constexpr float kDrag = 0.9f;              // times the velocity, not scaled by the mass

    GameplayInput();
    ~GameplayInput() override;

    // The bind commands first, then the action commands, then the "movemode" variable.
    void registerCommands() override;
    // Thruster or platform force on the player for one world step.
    void applyMovement(Body* player, float dt) override;
    // Fires, releases and switches weapons once per frame.
    void applyActions(Body* player) override;
    void clearKeys() override;
    // Leaving play (console, GUI) lets go of every held action.
    void onDeactivate() override;

    // The weapon of the fire slot, fired or released through the bundle's player.
    void fireWeaponSlot();
    void releaseWeaponSlot();

    // Console handlers of "invis" and "god" (the bundle's player).
    static void toggleInvisible();
    static void toggleGodMode();

    GameVar* moveModeVar = nullptr;
};
