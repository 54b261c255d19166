// "data/weapons.xml" read and handed to the player's weapons, which then fire once each.
#include <cstddef>
#include <cstdint>

#include "core/app/Game.h"
#include "fuzz/FuzzSupport.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/WeaponDefinitions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startedGame().loadLevel("test", "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Game& game = startedGame();
    writeInput("data/weapons.xml", data, size);
    // Back to the shipped table first, so definitions from the previous input do not linger under
    // this one.
    weaponDefinitions = shippedWeaponDefinitions();
    loadWeaponDefinitions();
    Player* player = dynamic_cast<Player*>(game.player);
    if (!player)
        return 0;
    // The level is loaded once, in the initializer, so the player may already hold weapons set up
    // from earlier definitions.
    player->inventory.reapplyWeaponDefinitions();
    player->inventory.giveAllWeapons();
    player->inventory.maxAllAmmo();
    // Slot 2 fires at 200000 past the clock and slot 9 at 900000, each 100000 after the one
    // before.
    for (int slot = 2; slot <= 9; ++slot)
        player->inventory.fire(player, player->pos, Vector(1, 0, 0), gameTime() + 100000.0f * slot, slot);
    stepWorld(game, 2);
    return 0;
}
