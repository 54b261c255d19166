#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/resources/ResourceManager.h"
#include "gameplay/weapons/WeaponMappings.h"
#include "presentation/fx/ParticleManager.h"

// The program-wide objects, defined in one place because their order matters: they are built
// top to bottom before main and destroyed bottom to top after it, so the Game goes first and
// everything its destructor still reaches (particles, variables, commands) outlives it.

// Empty until the game rules fill them.
std::map<int, WeaponMapping> weaponMappings;
std::map<int, AmmoMapping> ammoMappings;

std::map<std::string, std::unique_ptr<GameCommand>> commandRegistry;
std::vector<std::string> commandArgs;
int commandArgCount = 0;
std::string commandName;
std::string commandBuffer;

std::map<std::string, std::unique_ptr<GameVar>> gameVarRegistry;

// Opens "data.zip" while it is built.
ResourceManager resourceManager;

ParticleManager particleManager;

Game gameInstance;
