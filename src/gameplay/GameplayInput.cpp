#include "gameplay/GameplayInput.h"

#include <cstdlib>
#include <iostream>

#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/util/StringUtil.h"
#include "core/util/Vector.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Inventory.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/FireableWeapon.h"

PlayerKeyStates playerKeyStates;

void PlayerKeyStates::clear()
{
    const int keptSlot = fireSlot;
    *this = PlayerKeyStates();
    fireSlot = keptSlot;
}

namespace {

// "+fire 3": the slot as a decimal number; text that is no number gives slot 0, which fires nothing.
void readFireSlot()
{
    if (commandArgCount > 0)
        playerKeyStates.fireSlot = parseLeadingInt(commandArgs[0]);
}

// The handlers only touch the program-wide key states, so they stay valid after the input that
// registered them is gone (the registry keeps the first registration of a name).
void registerFlag(const std::string& name, const std::string& description, bool PlayerKeyStates::*flag,
                  bool value)
{
    registerCommand(description, name, [flag, value] { playerKeyStates.*flag = value; });
}

} // namespace

// The key states outlive the input: a game started again (a test after another in one run)
// must not find the last game's keys held or its "+fire" slot, which every frame without a
// fire key lets go of, taking back a hook fired from that slot by other means.
GameplayInput::GameplayInput()
{
    playerKeyStates = PlayerKeyStates();
}

GameplayInput::~GameplayInput() = default;

void GameplayInput::registerCommands()
{
    GameInput::registerCommands();

    registerFlag("+moveright", "move right", &PlayerKeyStates::moveRight, true);
    registerFlag("-moveright", "stop moving right", &PlayerKeyStates::moveRight, false);
    registerFlag("+moveleft", "move left", &PlayerKeyStates::moveLeft, true);
    registerFlag("-moveleft", "stop moving left", &PlayerKeyStates::moveLeft, false);
    registerFlag("+moveup", "move up", &PlayerKeyStates::moveUp, true);
    registerFlag("-moveup", "stop moving up", &PlayerKeyStates::moveUp, false);
    registerFlag("+movedown", "move down or crouch", &PlayerKeyStates::moveDown, true);
    registerFlag("-movedown", "stop moving down or stand up", &PlayerKeyStates::moveDown, false);
    registerFlag("+boost", "quick burst of thrusters", &PlayerKeyStates::boost, true);
    registerFlag("-boost", "stop the quick thruster burst", &PlayerKeyStates::boost, false);
    registerFlag("+grapple", "fire your grappling hook", &PlayerKeyStates::grapple, true);
    registerFlag("-grapple", "release your grip on the grapple", &PlayerKeyStates::grapple, false);
    registerFlag("+attack", "fire your weapon", &PlayerKeyStates::attack, true);
    registerFlag("-attack", "stop firing your weapon", &PlayerKeyStates::attack, false);
    registerCommand("fire a given weapon id", "+fire", [] {
        playerKeyStates.fireHeld = true;
        readFireSlot();
    });
    registerCommand("stop firing the weapon with id", "-fire", [] {
        playerKeyStates.fireHeld = false;
        readFireSlot();
    });
    registerFlag("nextweap", "change to next weapon", &PlayerKeyStates::nextWeapon, true);
    registerFlag("prevweap", "change to previous weapon", &PlayerKeyStates::previousWeapon, true);
    registerCommand("toggles whether the AI will see you or not", "invis", &GameplayInput::toggleInvisible);
    registerCommand("toggle invincibility", "god", &GameplayInput::toggleGodMode);
    registerFlag("+slow", "stop slowing down", &PlayerKeyStates::slow, true);
    registerFlag("-slow", "stop slowing down", &PlayerKeyStates::slow, false);

    moveModeVar = getGameVar("movemode");
}

void GameplayInput::applyMovement(Body* body, float dt)
{
    Player* player = dynamic_cast<Player*>(body);
    if (!player || player->dead)
        return;

    const PlayerKeyStates& keys = playerKeyStates;
    const float across = (keys.moveRight ? 1.0f : 0.0f) - (keys.moveLeft ? 1.0f : 0.0f);
    const float up = keys.moveUp ? 1.0f : 0.0f;
    const float down = keys.moveDown ? 1.0f : 0.0f;
    const float m = player->mass;
    float fx = 0.0f;
    float fy = 0.0f;

    if (moveModeVar && moveModeVar->intValue == kPlatformMoveMode) {
        fx = across * (player->onGround ? kRunForce : kAirForce) * m;
        if (player->onGround) {
            player->jumpAllowed = true;
            player->jumpTimer = 0.0f;
        }
        if (player->jumpTimer > kMaxJumpTime)
            player->jumpAllowed = false;
        fy = -kJumpForce * m * down;
        if (player->jumpAllowed)
            fy += kJumpForce * m * up;
        player->jumpTimer += dt;
        // The collision sets it again while the player stands on something.
        player->onGround = false;
    } else {
        fx = across * kThrust * m;
        fy = (up - down) * kThrust * m;
    }

    if (dt > 0.0f) {
        fx -= kDrag * player->vel.x;
        fy -= kDrag * player->vel.y;
    }
    player->applyForce(Vector(fx, fy, 0.0f), dt);
}

void GameplayInput::applyActions(Body* body)
{
    Player* player = dynamic_cast<Player*>(body);
    if (!player || player->dead)
        return;

    PlayerKeyStates& keys = playerKeyStates;
    if (keys.attack) {
        player->isfiring = true;
        player->fire();
    } else if (keys.fireHeld) {
        player->isfiring = true;
        // The weapon in hand is not fired: a lightning gun let go of for the hook's key
        // hummed on as long as the hook was held.
        if (keys.fireSlot != player->inventory.activeSlot)
            player->releaseFire();
        fireWeaponSlot();
    } else {
        // Every frame without a fire key: this is what takes the grappling hook back.
        player->isfiring = false;
        player->releaseFire();
        releaseWeaponSlot();
    }

    if (keys.nextWeapon) {
        keys.nextWeapon = false;
        player->inventory.nextWeapon();
    }
    if (keys.previousWeapon) {
        keys.previousWeapon = false;
        player->inventory.previousWeapon();
    }
}

void GameplayInput::clearKeys()
{
    GameInput::clearKeys();
    playerKeyStates.clear();
}

void GameplayInput::onDeactivate()
{
    // The console or the GUI receives the key releases from now on; a key held at the switch
    // would otherwise stay down, flying or firing on until it is pressed again in play.
    clearKeys();
}

void GameplayInput::fireWeaponSlot()
{
    Player* player = gameplayPlayer();
    if (!player) {
        std::cout << "NULL PLAYER for fireweap" << std::endl;
        return;
    }
    player->inventory.fire(player, player->renderpos, player->aimDirection, gameTime(),
                           playerKeyStates.fireSlot);
}

void GameplayInput::releaseWeaponSlot()
{
    Player* player = gameplayPlayer();
    if (!player) {
        std::cout << "NULL PLAYER for unfireweap" << std::endl;
        return;
    }
    const int slot = playerKeyStates.fireSlot;
    if (slot < 1 || slot > 11)
        return;
    auto found = player->inventory.weapons.find(slot);
    if (found != player->inventory.weapons.end() && found->second)
        found->second->unfire(gameTime());
}

void GameplayInput::toggleInvisible()
{
    Player* player = gameplayPlayer();
    if (!player) {
        consolePrint("invis: there is no player");
        return;
    }
    player->notarget = !player->notarget;
    consolePrint(player->notarget ? "Invisible on" : "Invisible off");
}

void GameplayInput::toggleGodMode()
{
    Player* player = gameplayPlayer();
    if (!player) {
        consolePrint("god: there is no player");
        return;
    }
    player->godMode = !player->godMode;
    consolePrint(player->godMode ? "God mode on" : "God mode off");
}
