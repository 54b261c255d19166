#include "objects/GameBodyFactory.h"

#include <iterator>

#include "core/world/Body.h"
#include "gameplay/Player.h"
#include "gameplay/SwarmMember.h"
#include "gameplay/weapons/GrenadeProjectile.h"
#include "gameplay/weapons/PlasmaPistolProjectile.h"
#include "gameplay/weapons/RocketProjectile.h"
#include "objects/Gib.h"
#include "objects/NamedPoint.h"
#include "objects/SpawnPoint.h"

namespace {

template <class Kind>
Body* prototypeOf(const std::string& typeName)
{
    return new Kind(typeName);
}

// Every type name a level may use, in registration order, so the prototype list always
// keeps this order. A kind gets its maker when its class lands; until then its name makes
// a plain Body like any unknown name. The comment names the class behind each row.
const GameBodyFactory::TypeEntry typeRows[] = {
    {"detail", nullptr},                    // DetailBody
    {"clip", nullptr},                      // Clip
    {"cashpickup", nullptr},                // CashPickup
    {"health", nullptr},                    // Health
    {"quickhealth", nullptr},               // QuickHealth
    {"megahealth", nullptr},                // MegaHealth
    {"armour", nullptr},                    // Armour
    {"quickarmour", nullptr},               // QuickArmour
    {"quad", nullptr},                      // QuadDamage
    {"megaquad", nullptr},                  // MegaQuadDamage
    {"invincibility", nullptr},             // Invincibility
    {"screenwiper", nullptr},               // ScreenWiper
    {"player", &prototypeOf<Player>},
    {"spawnpoint", &prototypeOf<SpawnPoint>},
    {"levelchange", nullptr},               // LevelChange
    {"door", nullptr},                      // Door
    {"alphadoor", nullptr},                 // AlphaDoor
    {"switch", nullptr},                    // Switch
    {"trigger", nullptr},                   // Trigger
    {"wavecontroller", nullptr},            // WaveController
    {"messagebody", nullptr},               // MessageBody
    {"messengerbody", nullptr},             // MessengerBody
    {"soundbody", nullptr},                 // SoundBody
    {"jumppad", nullptr},                   // JumpPad
    {"triggeredjumppad", nullptr},          // TriggeredJumpPad
    {"teleporter", nullptr},                // Teleporter
    {"teleportervisual", nullptr},          // TeleporterVisual
    {"water", nullptr},                     // Water
    {"lava", nullptr},                      // Lava
    {"textbody", nullptr},                  // TextBody
    {"spawner", nullptr},                   // Spawner
    {"battery", nullptr},                   // Battery
    {"batteryslot", nullptr},               // BatterySlot
    {"explodingbarrel", nullptr},           // ExplodingBarrel
    {"attractor", nullptr},                 // Attractor
    {"painbody", nullptr},                  // PainBody
    {"particlesystembody", nullptr},        // ParticleSystemBody
    {"checkpoint", nullptr},                // Checkpoint
    {"skytransition", nullptr},             // SkyTransition
    {"skyinfo", nullptr},                   // SkyInfo
    {"namedpoint", &prototypeOf<NamedPoint>},
    {"targetgroup", nullptr},               // TargetGroup
    // The weapon names all make a WeaponBase; its "weapontype" picks the weapon.
    {"rocketlauncher", nullptr},            // WeaponBase
    {"grenadelauncher", nullptr},           // WeaponBase
    {"shotgun", nullptr},                   // WeaponBase
    {"chaingun", nullptr},                  // WeaponBase
    {"railgun", nullptr},                   // WeaponBase
    {"lightninggun", nullptr},              // WeaponBase
    {"plasmagun", nullptr},                 // WeaponBase
    // The ammunition names all make an AmmoBase; its "ammotype" picks the ammunition.
    {"rocketlauncherammo", nullptr},        // AmmoBase
    {"grenadelauncherammo", nullptr},       // AmmoBase
    {"shotgunammo", nullptr},               // AmmoBase
    {"chaingunammo", nullptr},              // AmmoBase
    {"railgunammo", nullptr},               // AmmoBase
    {"lightninggunammo", nullptr},          // AmmoBase
    {"plasmagunammo", nullptr},             // AmmoBase
    {"grenadeprojectile", &prototypeOf<GrenadeProjectile>},
    {"rocketprojectile", &prototypeOf<RocketProjectile>},
    {"plasmapistolprojectile", &prototypeOf<PlasmaPistolProjectile>},
    {"engineer", nullptr},                  // Engineer
    {"harddrive", nullptr},                 // HardDrive
    {"cpu", nullptr},                       // CPU
    {"turret", nullptr},                    // Turret
    {"ballofdeath", nullptr},               // BallOfDeath
    {"searchlight", nullptr},               // SearchLight
    {"electrogrid", nullptr},               // ElectroGrid
    {"electrotower", nullptr},              // ElectroTower
    {"egglayer", nullptr},                  // EggLayer
    {"egg", nullptr},                       // Egg
    {"swarmer", nullptr},                   // Swarmer
    {"bacteria", nullptr},                  // Bacteria
    {"proxygrenade", nullptr},              // ProxyGrenade
    {"sniper", nullptr},                    // Sniper
    {"meleegrunt", nullptr},                // MeleeGrunt
    {"plasmagrunt", nullptr},               // PlasmaGrunt
    {"kamikazegrunt", nullptr},             // KamikazeGrunt
    {"shotgungrunt", nullptr},              // ShotgunGrunt
    {"rocketgrunt", nullptr},               // RocketGrunt
    {"chaingungrunt", nullptr},             // ChaingunGrunt
    {"spawnergrunt", nullptr},              // SpawnerGrunt
    {"destroyer", nullptr},                 // Destroyer
    {"blockboss", nullptr},                 // BlockBoss
    {"bossblock", nullptr},                 // BossBlock
    {"swarmmember", &prototypeOf<SwarmMember>},
    {"friendly", nullptr},                  // Friendly
    {"gib", &prototypeOf<Gib>},
    {"racecheckpoint", nullptr},            // RaceCheckpoint
    {"racestart", nullptr},                 // RaceStart
    {"raceend", nullptr},                   // RaceEnd
    {"raceendblock", nullptr},              // RaceEndBlock
    {"raceblock", nullptr},                 // RaceBlock
    {"racereset", nullptr},                 // RaceReset
    {"debugmoveable", nullptr},             // DebugMoveable
};

static_assert(std::size(typeRows) == GameBodyFactory::kTypeNameCount, "one row per type name");

} // namespace

GameBodyFactory::GameBodyFactory() = default;

GameBodyFactory::~GameBodyFactory() = default;

void GameBodyFactory::registerPrototypes()
{
    for (const TypeEntry& row : typeTable()) {
        if (!row.make)
            continue;
        bool present = false;
        for (const Body* prototype : prototypes)
            present = present || prototype->type == row.name;
        if (!present)
            addPrototype(row.make(row.name));
    }
}

const std::vector<GameBodyFactory::TypeEntry>& GameBodyFactory::typeTable()
{
    static const std::vector<TypeEntry> table(std::begin(typeRows), std::end(typeRows));
    return table;
}

const GameBodyFactory::TypeEntry* GameBodyFactory::findType(const std::string& name)
{
    for (const TypeEntry& row : typeTable()) {
        if (name == row.name)
            return &row;
    }
    return nullptr;
}
