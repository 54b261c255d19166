/*
 * Turns the type names of levels and saves into prototype bodies. A constant table pairs each name
 * with a function that builds its class; registerPrototypes() walks the table in order and passes
 * the base factory a prototype for each name it does not hold yet. typeTable() and findType() read
 * the same table without needing any prototype to exist. A new kind needs its include, a row in
 * the table and a higher kTypeNameCount in the header.
 */
#include "objects/GameBodyFactory.h"

#include <iterator>

#include "core/world/Body.h"
#include "gameplay/Player.h"
#include "gameplay/SwarmMember.h"
#include "gameplay/weapons/GrenadeProjectile.h"
#include "gameplay/weapons/PlasmaPistolProjectile.h"
#include "gameplay/weapons/RocketProjectile.h"
#include "objects/AlphaDoor.h"
#include "objects/AmmoBase.h"
#include "objects/Battery.h"
#include "objects/BatterySlot.h"
#include "objects/Checkpoint.h"
#include "objects/Clip.h"
#include "objects/DebugMoveable.h"
#include "objects/DetailBody.h"
#include "objects/Door.h"
#include "objects/Armour.h"
#include "objects/CashPickup.h"
#include "objects/Gib.h"
#include "objects/Health.h"
#include "objects/MegaHealth.h"
#include "objects/QuickArmour.h"
#include "objects/QuickHealth.h"
#include "objects/Invincibility.h"
#include "objects/JumpPad.h"
#include "objects/LevelChange.h"
#include "objects/MegaQuadDamage.h"
#include "objects/MessageBody.h"
#include "objects/MessengerBody.h"
#include "objects/NamedPoint.h"
#include "objects/QuadDamage.h"
#include "objects/ScreenWiper.h"
#include "objects/SkyInfo.h"
#include "objects/SkyTransition.h"
#include "objects/SoundBody.h"
#include "objects/SpawnPoint.h"
#include "objects/Switch.h"
#include "objects/TargetGroup.h"
#include "objects/Teleporter.h"
#include "objects/TeleporterVisual.h"
#include "objects/TextBody.h"
#include "objects/Trigger.h"
#include "objects/TriggeredJumpPad.h"
#include "objects/WaveController.h"
#include "objects/WeaponBase.h"
#include "objects/Spawner.h"
#include "objects/enemies/BallOfDeath.h"
#include "objects/enemies/Bacteria.h"
#include "objects/enemies/ChaingunGrunt.h"
#include "objects/enemies/Egg.h"
#include "objects/enemies/EggLayer.h"
#include "objects/enemies/KamikazeGrunt.h"
#include "objects/enemies/MeleeGrunt.h"
#include "objects/enemies/PlasmaGrunt.h"
#include "objects/enemies/RocketGrunt.h"
#include "objects/enemies/ShotgunGrunt.h"
#include "objects/enemies/Sniper.h"
#include "objects/enemies/SpawnerGrunt.h"
#include "objects/enemies/Swarmer.h"
#include "objects/Attractor.h"
#include "objects/ElectroGrid.h"
#include "objects/ExplodingBarrel.h"
#include "objects/Lava.h"
#include "objects/PainBody.h"
#include "objects/ParticleSystemBody.h"
#include "objects/Water.h"
#include "objects/RaceBlock.h"
#include "objects/RaceCheckpoint.h"
#include "objects/RaceEnd.h"
#include "objects/RaceEndBlock.h"
#include "objects/RaceReset.h"
#include "objects/RaceStart.h"
#include "objects/enemies/BlockBoss.h"
#include "objects/enemies/BossBlock.h"
#include "objects/enemies/CPU.h"
#include "objects/enemies/Destroyer.h"
#include "objects/enemies/ElectroTower.h"
#include "objects/enemies/Engineer.h"
#include "objects/enemies/Friendly.h"
#include "objects/enemies/HardDrive.h"
#include "objects/enemies/ProxyGrenade.h"
#include "objects/enemies/SearchLight.h"
#include "objects/enemies/Turret.h"

namespace {

// A constructor has no address that could be stored in a table, so this wraps it in an ordinary
// function. Every instantiation has the same signature whatever the class, which lets all rows
// share one pointer type. Kind must derive from Body and have a constructor taking the type name.
// The name is passed in because one class can stand behind several rows, as WeaponBase does for
// "shotgun" and "railgun".
template <class Kind>
Body* prototypeOf(const std::string& typeName)
{
    // The caller receives ownership through a raw pointer; registerPrototypes() hands it straight
    // on to addPrototype().
    return new Kind(typeName);
}

// Every type name a level may use, in registration order, so the prototype list always
// keeps this order. A kind gets its maker when its class lands; until then its name makes
// a plain Body like any unknown name. The comment names the class behind each row.
const GameBodyFactory::TypeEntry typeRows[] = {
    {"detail", &prototypeOf<DetailBody>},   // DetailBody
    {"clip", &prototypeOf<Clip>},           // Clip
    {"cashpickup", &prototypeOf<CashPickup>},
    {"health", &prototypeOf<Health>},
    {"quickhealth", &prototypeOf<QuickHealth>},
    {"megahealth", &prototypeOf<MegaHealth>},
    {"armour", &prototypeOf<Armour>},
    {"quickarmour", &prototypeOf<QuickArmour>},
    {"quad", &prototypeOf<QuadDamage>},
    {"megaquad", &prototypeOf<MegaQuadDamage>},
    {"invincibility", &prototypeOf<Invincibility>},
    {"screenwiper", &prototypeOf<ScreenWiper>},
    {"player", &prototypeOf<Player>},
    {"spawnpoint", &prototypeOf<SpawnPoint>},
    {"levelchange", &prototypeOf<LevelChange>},
    {"door", &prototypeOf<Door>},
    {"alphadoor", &prototypeOf<AlphaDoor>},
    {"switch", &prototypeOf<Switch>},
    {"trigger", &prototypeOf<Trigger>},
    {"wavecontroller", &prototypeOf<WaveController>},
    {"messagebody", &prototypeOf<MessageBody>},
    {"messengerbody", &prototypeOf<MessengerBody>},
    {"soundbody", &prototypeOf<SoundBody>}, // SoundBody
    {"jumppad", &prototypeOf<JumpPad>},
    {"triggeredjumppad", &prototypeOf<TriggeredJumpPad>},
    {"teleporter", &prototypeOf<Teleporter>},
    {"teleportervisual", &prototypeOf<TeleporterVisual>},
    {"water", &prototypeOf<Water>},
    {"lava", &prototypeOf<Lava>},
    {"textbody", &prototypeOf<TextBody>},   // TextBody
    {"spawner", &prototypeOf<Spawner>},
    {"battery", &prototypeOf<Battery>},
    {"batteryslot", &prototypeOf<BatterySlot>},
    {"explodingbarrel", &prototypeOf<ExplodingBarrel>},
    {"attractor", &prototypeOf<Attractor>},
    {"painbody", &prototypeOf<PainBody>},
    {"particlesystembody", &prototypeOf<ParticleSystemBody>},
    {"checkpoint", &prototypeOf<Checkpoint>},
    {"skytransition", &prototypeOf<SkyTransition>}, // SkyTransition
    {"skyinfo", &prototypeOf<SkyInfo>},     // SkyInfo
    {"namedpoint", &prototypeOf<NamedPoint>},
    {"targetgroup", &prototypeOf<TargetGroup>},
    // The weapon names all make a WeaponBase; its "weapontype" picks the weapon.
    {"rocketlauncher", &prototypeOf<WeaponBase>},
    {"grenadelauncher", &prototypeOf<WeaponBase>},
    {"shotgun", &prototypeOf<WeaponBase>},
    {"chaingun", &prototypeOf<WeaponBase>},
    {"railgun", &prototypeOf<WeaponBase>},
    {"lightninggun", &prototypeOf<WeaponBase>},
    {"plasmagun", &prototypeOf<WeaponBase>},
    // The ammunition names all make an AmmoBase; its "ammotype" picks the ammunition.
    {"rocketlauncherammo", &prototypeOf<AmmoBase>},
    {"grenadelauncherammo", &prototypeOf<AmmoBase>},
    {"shotgunammo", &prototypeOf<AmmoBase>},
    {"chaingunammo", &prototypeOf<AmmoBase>},
    {"railgunammo", &prototypeOf<AmmoBase>},
    {"lightninggunammo", &prototypeOf<AmmoBase>},
    {"plasmagunammo", &prototypeOf<AmmoBase>},
    {"grenadeprojectile", &prototypeOf<GrenadeProjectile>},
    {"rocketprojectile", &prototypeOf<RocketProjectile>},
    {"plasmapistolprojectile", &prototypeOf<PlasmaPistolProjectile>},
    {"engineer", &prototypeOf<Engineer>},
    {"harddrive", &prototypeOf<HardDrive>},
    {"cpu", &prototypeOf<CPU>},
    {"turret", &prototypeOf<Turret>},
    {"ballofdeath", &prototypeOf<BallOfDeath>},
    {"searchlight", &prototypeOf<SearchLight>},
    {"electrogrid", &prototypeOf<ElectroGrid>},
    {"electrotower", &prototypeOf<ElectroTower>},
    {"egglayer", &prototypeOf<EggLayer>},
    {"egg", &prototypeOf<Egg>},
    {"swarmer", &prototypeOf<Swarmer>},
    {"bacteria", &prototypeOf<Bacteria>},
    {"proxygrenade", &prototypeOf<ProxyGrenade>},
    {"sniper", &prototypeOf<Sniper>},
    {"meleegrunt", &prototypeOf<MeleeGrunt>},
    {"plasmagrunt", &prototypeOf<PlasmaGrunt>},
    {"kamikazegrunt", &prototypeOf<KamikazeGrunt>},
    {"shotgungrunt", &prototypeOf<ShotgunGrunt>},
    {"rocketgrunt", &prototypeOf<RocketGrunt>},
    {"chaingungrunt", &prototypeOf<ChaingunGrunt>},
    {"spawnergrunt", &prototypeOf<SpawnerGrunt>},
    {"destroyer", &prototypeOf<Destroyer>},
    {"blockboss", &prototypeOf<BlockBoss>},
    {"bossblock", &prototypeOf<BossBlock>},
    {"swarmmember", &prototypeOf<SwarmMember>},
    {"friendly", &prototypeOf<Friendly>},
    {"gib", &prototypeOf<Gib>},
    {"racecheckpoint", &prototypeOf<RaceCheckpoint>},
    {"racestart", &prototypeOf<RaceStart>},
    {"raceend", &prototypeOf<RaceEnd>},
    {"raceendblock", &prototypeOf<RaceEndBlock>},
    {"raceblock", &prototypeOf<RaceBlock>},
    {"racereset", &prototypeOf<RaceReset>},
    {"debugmoveable", &prototypeOf<DebugMoveable>}, // DebugMoveable
};

// The rows are counted at compile time, so adding or dropping one without changing kTypeNameCount
// stops the build. Only the number is checked, not the names: a name entered twice, with the count
// raised to match, would still compile, and findType() would return the first of the two rows.
static_assert(std::size(typeRows) == GameBodyFactory::kTypeNameCount, "one row per type name");

} // namespace

// Registers nothing by itself; the prototypes of the table exist only after registerPrototypes()
// has run.
GameBodyFactory::GameBodyFactory() = default;

GameBodyFactory::~GameBodyFactory() = default;

// Compares each row with the prototypes already held, so calling it again is harmless to the order
// and the number of entries. The cost grows with the square of the table: starting from an empty
// list, 93 rows take 0 + 1 + ... + 92 = 4278 passes of the inner loop, which is acceptable for
// work done at setup but not for a call made per spawned body.
void GameBodyFactory::registerPrototypes()
{
    for (const TypeEntry& row : typeTable()) {
        // A row without a maker is passed over here but stays in typeTable(), so its name can
        // still be found although it has no prototype.
        if (!row.make)
            continue;
        bool present = false;
        // This relies on the type-name constructors storing the given name in `type`. A class that
        // kept its own default there would not be recognised under its row's name, and a second
        // call would add it again.
        for (const Body* prototype : prototypes)
            present = present || prototype->type == row.name;
        // The list is extended only after the inner loop has finished, because adding to it during
        // the loop could invalidate the iteration. The name becomes a temporary string that dies
        // at the end of this statement, so a constructor has to copy it and must not keep the
        // reference.
        if (!present)
            addPrototype(row.make(row.name));
    }
}

const std::vector<GameBodyFactory::TypeEntry>& GameBodyFactory::typeTable()
{
    // Filled at the first call and not changed afterwards, so references to it and pointers to its
    // rows stay valid while the program runs. The names are string literals and need no owner. The
    // source array holds only constants and is ready before any constructor of a global object
    // could ask for it.
    static const std::vector<TypeEntry> table(std::begin(typeRows), std::end(typeRows));
    return table;
}

// Searches from the front and compares contents, not pointers. "egg" finds its row, while "Egg"
// and "egg " give null. A row that is found may still have a null maker, so test `make` before
// calling it.
const GameBodyFactory::TypeEntry* GameBodyFactory::findType(const std::string& name)
{
    for (const TypeEntry& row : typeTable()) {
        if (name == row.name)
            return &row;
    }
    return nullptr;
}
