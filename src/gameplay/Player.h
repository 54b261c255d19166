#pragma once
#include <string>

#include "core/util/Vector.h"
#include "gameplay/GameBody.h"
#include "gameplay/Inventory.h"
#include "gameplay/PlayerProperties.h"

class GrappleProjectile;
class IRenderer;
class TiXmlElement;

// Sound keys of the player.
constexpr int kSoundRevive = 15;
constexpr int kSoundCash = 24;
constexpr int kSoundPowerUp = 25;
constexpr int kSoundQuadEnd = 27;
constexpr int kSoundUpgrade = 30;

// Power-ups last this long from the last pickup (game milliseconds).
constexpr float kPowerUpMilliseconds = 30000.0f;
// A dead player waits this long before the revive starts.
constexpr float kReviveDelayMilliseconds = 2000.0f;

// The body the user controls. It is made once and kept for the whole run; instead of losing
// lives it dies and revives by reloading the current save game (or restarting the level when
// there is none yet).
class Player : public GameBody {
public:
    Player();
    explicit Player(const std::string& typeName);
    ~Player() override;

    Body* newInstance() const override;
    void die() override;
    // Pending weapon switch, power-up expiry and the revive.
    void think(float dt) override;
    void init() override;
    // The grapple beam and the power-up rings.
    void drawOverlay(IRenderer* renderer) override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    // Capped at the maximum of properties.
    void giveHealth(int n) override;
    void giveArmour(int n) override;

    virtual void startQuadEffect();
    virtual void startInvincibilityEffect();
    // Fires the active slot while isfiring is set.
    virtual void fire();
    virtual void releaseFire();
    virtual void giveInvincibility(float damageTakenFactor);
    virtual void giveQuadDamage(float factor);
    virtual void addCash(int n);
    // Completes a pending revive: visible, solid, movable and at full health.
    virtual void finishRevive();

    // The beam from the player to a hook at hookPos: cyan while it flies, red once stuck.
    void drawGrappleBeam(IRenderer* renderer, const Vector& hookPos, bool stuck);

    Inventory inventory;
    // Set and cleared by the grappling weapon.
    bool grappling;
    Vector grapplePoint;
    // Not owned.
    GrappleProjectile* hook;
    // Seconds since the player last stood on ground.
    float jumpTimer;
    bool jumpAllowed;
    bool dead;
    float reviveTime;
    bool revivePending;
    // The point on z = 0 under the mouse cursor.
    Vector worldAimPoint;
    PlayerProperties properties;
    // This death's revive has been asked of the Game; a failed save load then falls back to a
    // level restart instead of asking again at every think.
    bool reviveRequested = false;

private:
    void setUpPlayer();
    void playSound(int key) const;
    void startEffect(const std::string& id);
    // Stops and detaches the first attached system of that definition; false when none.
    bool stopEffect(const std::string& id);
    // Whether an effect of that definition follows the player.
    bool hasEffect(const std::string& id) const;
};
