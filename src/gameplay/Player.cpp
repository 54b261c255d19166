#include "gameplay/Player.h"

#include <algorithm>

#include "core/util/Bounds.h"
#include "core/app/Game.h"
#include "core/world/BodyParticleSystemObserver.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/weapons/FireableWeapon.h"
#include "gameplay/weapons/GrappleProjectile.h"
#include "gameplay/weapons/GrappleWeapon.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/render/IRenderer.h"
#include "presentation/sound/ISound.h"


namespace {

// Effects start a little in front of the player so they are not hidden by it.
const float kEffectRaise = 0.2f;
// Effects let go of the player fade out over this many seconds.
const float kEffectStopSeconds = 10.0f;
const float kRevivedMass = 100.0f;
const float kRevivedInvMass = 0.01f;

const char* const kQuadEffect = "quadeffect";
const char* const kInvincibleEffect = "invincibleeffect";
const char* const kReviveEffect = "itemrespawn2";
const char* const kBeamTexture = "data/particles/beam.tga";
const char* const kRingTexture = "data/particles/magneticpulse.png";

Vector raised(const Vector& at)
{
    return Vector(at.x, at.y, at.z + kEffectRaise);
}

} // namespace

Player::Player()
    : grappling(false),
      hook(nullptr),
      jumpTimer(0.0f),
      jumpAllowed(true),
      dead(false),
      reviveTime(0.0f),
      revivePending(false)
{
    setUpPlayer();
}

Player::Player(const std::string& typeName) : Player()
{
    type = typeName;
}

void Player::setUpPlayer()
{
    idname = "anarch";
    type = "player";
    outlinecolour = RGBAColour(0, 0, 0, 255);
    outlined = false;
    outlinewidth = 1;
    thinks = true;
    bodyKind = 1;
    texture = "data/images/debugsmiley.tga";
    textureId = -1;
    textured = true;
    takedamage = true;
    sideFlags.set(kSidePlayer);
    bHasGlow = true;
    glowImage = "data/images/playerglow.png";
    zShift = 0.1f;
    glowSteps = 4;
}

Player::~Player() = default;

Body* Player::newInstance() const
{
    return new Player();
}

void Player::playSound(int key) const
{
    if (ISound* sound = gameplaySound())
        sound->playKeyAt(key, renderpos, 0);
}

void Player::die()
{
    if (dying || dead)
        return;
    const float now = gameTime();
    if (FireableWeapon* weapon = inventory.weaponAt(inventory.activeSlot))
        weapon->unfire(now);
    // The grappling keys fire the hook's own slot, not the weapon in hand: the dead let go too.
    for (auto& entry : inventory.weapons) {
        auto* grapple = dynamic_cast<GrappleWeapon*>(entry.second);
        if (grapple && grapple->hook)
            grapple->unfire(now);
    }
    spawnDeathEffects();
    mass = 0.0f;
    invMass = 0.0f;
    gravitymultiplier = 0.0f;
    revivePending = true;
    reviveRequested = false;
    dying = true;
    dead = true;
    visible = false;
    solid = false;
    takedamage = false;
    vel.setXYZ(0.0f, 0.0f, 0.0f);
    reviveTime = now + kReviveDelayMilliseconds;
}

void Player::think(float)
{
    const float now = gameTime();
    inventory.owner = this;

    if (inventory.pendingSwitchTime > 0.0f && inventory.pendingSwitchTime < now) {
        // Ammunition picked up since the click keeps the weapon in hand.
        if (!inventory.slotLoaded(inventory.activeSlot))
            inventory.selectWeapon(inventory.pendingSlot);
        inventory.pendingSwitchTime = 0.0f;
        inventory.pendingSlot = -1;
    }

    if (hasquad && quadtime < now) {
        quadtime = 0.0f;
        hasquad = false;
        damagefactor = 1.0f;
        stopEffect(kQuadEffect);
        playSound(kSoundQuadEnd);
    }

    if (hasinvinc && invinctime < now) {
        invinctime = 0.0f;
        hasinvinc = false;
        damagetakenfactor = 1.0f;
        stopEffect(kInvincibleEffect);
    }

    if (dead && reviveTime < now) {
        Game* game = gameplayGame();
        const bool levelPresent = game->levelLoaded && !game->currentLevelName.empty();
        revivePending = true;
        if (!reviveRequested) {
            startParticleSystemAt(kReviveEffect, raised(pos));
            playSound(kSoundRevive);
        }
        if (!levelPresent) {
            // Nothing to reload or restart: come back where the player fell.
            finishRevive();
        } else if (!reviveRequested && game->saveGameExists(game->saveName)) {
            game->requestLoadGame(game->saveName);
            reviveRequested = true;
        } else if (!game->pendingLoad && !game->pendingLevelChange) {
            // No save yet, or the save could not bring the player back: restart the level,
            // whose respawn completes the revive.
            game->requestLevelChange(game->currentLevelName, game->currentSpawnName);
            reviveRequested = true;
            // The game no longer takes a level that failed to load (its file broken or gone
            // since it was entered): he comes back where he fell instead of lying dead for good.
            if (!game->pendingLevelChange)
                finishRevive();
        }
    }
}

void Player::init()
{
    GameBody::init();
    finishRevive();
    // A save game brings the powers back, but the load swept their effects away.
    if (hasquad && !hasEffect(kQuadEffect))
        startQuadEffect();
    if (hasinvinc && !hasEffect(kInvincibleEffect))
        startInvincibilityEffect();
}

bool Player::hasEffect(const std::string& id) const
{
    for (const ParticleSystem* system : particleSystems)
        if (system && system->params && system->params->id == id)
            return true;
    return false;
}

void Player::finishRevive()
{
    if (!revivePending)
        return;
    revivePending = false;
    reviveRequested = false;
    mass = kRevivedMass;
    dead = false;
    dying = false;
    invMass = kRevivedInvMass;
    visible = true;
    solid = true;
    gravitymultiplier = 1.0f;
    takedamage = true;
    health = properties.maxHealth;
}

void Player::drawGrappleBeam(IRenderer* renderer, const Vector& hookPos, bool stuck)
{
    if (!renderer)
        return;
    grapplePoint = hookPos;
    renderer->enableBlend(true);
    renderer->blendAdditive();
    renderer->enableTexturing(true);
    if (stuck)
        renderer->colour4ub(255, 0, 0, 200);
    else
        renderer->colour4ub(0, 255, 255, 200);
    renderer->bindTextureNoClamp(kBeamTexture);
    Vector d = grapplePoint - renderpos;
    d.w = 0.0f;
    d.normalise();
    const Vector start = renderpos + d * (radius - 2.0f);
    const Vector end = grapplePoint - d * 3.0f;
    renderer->drawTiledBeam(start, end, start.z + 0.2f, 4.0f, 64.0f, true, false);
}

void Player::drawOverlay(IRenderer* renderer)
{
    if (!renderer)
        return;
    if (grappling && hook)
        drawGrappleBeam(renderer, hook->renderpos, hook->stuck);
    if (!hasinvinc && !hasquad)
        return;
    renderer->enableBlend(true);
    renderer->blendAdditive();
    renderer->enableTexturing(true);
    if (hasinvinc) {
        renderer->colour4ub(255, 0, 0, 200);
        renderer->bindTextureNoClamp(kRingTexture);
        renderer->drawCentredQuad(renderpos.x, renderpos.y, renderpos.z + 0.2f, 18.0f, 24.0f, true);
    }
    if (hasquad) {
        renderer->colour4ub(0, 255, 255, 200);
        renderer->bindTextureNoClamp(kRingTexture);
        renderer->drawCentredQuad(renderpos.x, renderpos.y, renderpos.z + 0.2f, 24.0f, 18.0f, true);
    }
}

void Player::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    // The rules have the saved clock back by now. A power-up from an edited save (a quad
    // ending at 1e30) never outlasts one just taken.
    const float latestEnd = gameTime() + kPowerUpMilliseconds;
    if (!(quadtime <= latestEnd))
        quadtime = latestEnd;
    if (!(invinctime <= latestEnd))
        invinctime = latestEnd;
    // Saved between death and revive (older builds wrote such saves): the load completes the
    // revive, as the revive's own load does, instead of leaving a player who can neither die
    // nor come back.
    if (dying)
        revivePending = true;
    inventory.load(custom);
    properties.readState(custom);
}

void Player::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    inventory.save(custom);
    properties.writeState(custom);
}

void Player::giveHealth(int n)
{
    maxhealth = properties.maxHealth;
    health = std::min(saturatingAdd(health, n), maxhealth);
}

void Player::giveArmour(int n)
{
    maxarmour = properties.maxArmour;
    armour = std::min(saturatingAdd(armour, n), maxarmour);
}

void Player::startEffect(const std::string& id)
{
    ParticleSystem* system = startParticleSystemAt(id, raised(pos));
    if (!system)
        return;
    system->stopDelay = kEffectStopSeconds;
    system->cullable = false;
    attachParticleSystem(system);
}

bool Player::stopEffect(const std::string& id)
{
    for (auto it = particleSystems.begin(); it != particleSystems.end(); ++it) {
        ParticleSystem* system = *it;
        if (!system || !system->params || system->params->id != id)
            continue;
        system->stopAfter(kEffectStopSeconds);
        system->removeObserver(particleSystemObserver.get());
        particleSystems.erase(it);
        return true;
    }
    return false;
}

void Player::startQuadEffect()
{
    startEffect(kQuadEffect);
}

void Player::startInvincibilityEffect()
{
    startEffect(kInvincibleEffect);
}

void Player::fire()
{
    if (!isfiring)
        return;
    inventory.fire(this, pos, aimDirection, gameTime(), inventory.activeSlot);
}

void Player::releaseFire()
{
    if (FireableWeapon* weapon = inventory.weaponAt(inventory.activeSlot))
        weapon->unfire(gameTime());
}

void Player::giveInvincibility(float damageTakenFactor)
{
    if (!hasinvinc)
        startInvincibilityEffect();
    hasinvinc = true;
    damagetakenfactor = damageTakenFactor;
    invinctime = gameTime() + kPowerUpMilliseconds;
    playSound(kSoundPowerUp);
    if (GameHUD* hud = gameplayHud())
        hud->showMessage("Invincibility");
}

void Player::giveQuadDamage(float factor)
{
    if (!hasquad)
        startQuadEffect();
    hasquad = true;
    if (factor > damagefactor)
        damagefactor = factor;
    quadtime = gameTime() + kPowerUpMilliseconds;
    playSound(kSoundPowerUp);
    if (GameHUD* hud = gameplayHud())
        hud->showMessage("Quad Damage");
}

void Player::addCash(int n)
{
    // Cash is never spent: taking some away would step the upgrades back down, announced as
    // an upgrade, with health left above its new maximum.
    if (n < 0)
        return;
    properties.cash = saturatingAdd(properties.cash, n);
    properties.checkUpgrade();
    playSound(kSoundCash);
    GameHUD* hud = gameplayHud();
    if (hud)
        hud->showMessage("Cash");
    if (properties.upgradePending) {
        properties.upgradePending = false;
        playSound(kSoundUpgrade);
        if (hud)
            hud->announce(8, properties.upgradeMessage);
    }
}
