/*
 * Runs the life of a pickup: hidden when taken, shown again by a timer, and removed if it falls
 * out of the level. Taking it clears visible and sets nextrespawn from the game clock; later
 * thinks test both and call respawn. restoreToucher adds the checks and the giving for pickups
 * that restore health or armour, while the free functions supply the text, sound and message that
 * go with a pickup.
 */
#include "objects/RespawnableBody.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <tinyxml.h>

#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameHUD.h"
#include "gameplay/Player.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/sound/ISound.h"

namespace {

const int kSoundItemRespawn = 15;
const int kPlayerBodyKind = 1;
const float kEffectRaise = 0.2f;
const int kStandardAmount = 50;
const float kStandardRespawnDelay = 20000.0f;

} // namespace

void spawnPickupText(GameBody* pickup, const std::string& text)
{
    if (pickup)
        pickup->spawnFloatingText(pickup->pos, "vera", 12, true, 0.75f, text);
}

void playPickupSound(Body* pickup, int key)
{
    if (!pickup)
        return;
    if (ISound* sound = gameplaySound())
        sound->playKeyAt(key, pickup->renderpos, 0);
}

void announcePickupWith(Body* pickup, int key, const std::string& message)
{
    playPickupSound(pickup, key);
    if (GameHUD* hud = gameplayHud())
        hud->showMessage(message);
}

Player* touchingPlayer(TouchInfo* info)
{
    // The kind test comes first and turns other bodies away without a cast; a body of kind 1 that
    // is not a Player still gives null from the cast.
    if (!info || !info->other || info->other->bodyKind != kPlayerBodyKind)
        return nullptr;
    return dynamic_cast<Player*>(info->other);
}

RespawnableBody::RespawnableBody() : respawndelay(0.0f), nextrespawn(0.0f), respawning(true)
{
    type = "respawnablebody";
    thinks = true;
    hitFlags.set(kHitFlagShotsPass);
    // No blood when a pickup is shot.
    showdamage = false;
}

RespawnableBody::RespawnableBody(const std::string& typeName) : RespawnableBody()
{
    type = typeName;
}

RespawnableBody::~RespawnableBody() = default;

Body* RespawnableBody::newInstance() const
{
    return new RespawnableBody();
}

void RespawnableBody::onTouch(TouchInfo*)
{
    visible = false;
    // A delay of 20000 on a pickup taken at 5000 gives 25000. A second call while hidden would
    // push the return back, so callers must test visible first.
    nextrespawn = gameTime() + respawndelay;
}

Player* RespawnableBody::restoreToucher(TouchInfo* info, Restores what, int amount)
{
    Player* player = touchingPlayer(info);
    // A hidden pickup keeps its solidity and can still be touched; without the visible test it
    // could be taken again before its return.
    if (!player || !visible)
        return nullptr;
    const bool below = what == Restores::health ? player->health < player->properties.maxHealth
                                                : player->armour < player->properties.maxArmour;
    // At the maximum the pickup stays for later: health 100 of 100 takes nothing, while 99 of 100
    // uses up the whole pickup.
    if (!below)
        return nullptr;
    // The qualified name picks this class's version; an unqualified call would run the kind's own
    // override, which may be what called this method.
    RespawnableBody::onTouch(info);
    if (what == Restores::health) {
        player->giveHealth(amount);
        // A level's negative amount poisons; it must not leave the player walking on with
        // no health left.
        if (player->health <= 0)
            player->die();
    } else {
        player->giveArmour(amount);
        // A level's negative amount takes armour away, down to none: armour below 0 would add
        // itself to the next hit.
        if (player->armour < 0)
            player->armour = 0;
    }
    return player;
}

void RespawnableBody::readAmount(const std::map<std::string, std::string>& params, int& amount)
{
    for (const auto& entry : params) {
        if (compareNoCase(entry.first, "amount") == 0)
            amount = parseLeadingInt(entry.second);
    }
}

void RespawnableBody::makeStandard(int& amount)
{
    amount = kStandardAmount;
    respawndelay = kStandardRespawnDelay;
    outlined = false;
}

void RespawnableBody::think(float)
{
    // Cash thrown over a pit would fall for the rest of the level.
    if (fellOutOfLevel(this)) {
        removeFallenBody(this);
        return;
    }
    if (visible || !respawning)
        return;
    // With a delay of 0 nextrespawn equals the moment of taking, so the strict test keeps the
    // pickup hidden until the clock has moved on.
    if (nextrespawn < gameTime())
        respawn();
}

void RespawnableBody::setParams(const std::map<std::string, std::string>& levelParams)
{
    GameBody::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "respawndelay") == 0) {
            const float delay = parseLeadingFloat(entry.second);
            // "nan" or "inf" would keep the pickup away for good; treat it like any non-number.
            respawndelay = std::isfinite(delay) ? delay : 0.0f;
        }
    }
}

void RespawnableBody::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    if (!custom)
        return;
    nextrespawn = getFloatAttribute(custom, "nextrespawn");
}

void RespawnableBody::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    if (!custom)
        return;
    // Saved as an absolute game time, not as a remaining wait, so it only makes sense against the
    // same game clock.
    setFloatAttribute(custom, "nextrespawn", nextrespawn);
}

void RespawnableBody::respawn()
{
    visible = true;
    if (ParticleSystem* effect = particleManager.createSystem("itemrespawn2")) {
        const Vector at(pos.x, pos.y, pos.z + kEffectRaise);
        effect->setEndpoints(at, at);
        effect->emitInitialBurst();
    }
    playPickupSound(this, kSoundItemRespawn);
}
