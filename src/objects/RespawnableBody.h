#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"

class Player;
class TiXmlElement;
class TouchInfo;

// Base of every pickup: shown, taken by the player (the kind makes its own checks and then
// calls onTouch here, which hides it), and shown again respawndelay ms later with a small
// effect and a sound. Hiding only clears `visible`; the pickup keeps its place and solidity.
class RespawnableBody : public GameBody {
public:
    RespawnableBody();
    // Builds a factory prototype of that type name.
    explicit RespawnableBody(const std::string& typeName);

    // Overrides of GameBody, in slot order.
    ~RespawnableBody() override;
    Body* newInstance() const override;
    // Hides the pickup and schedules its return. Checks nothing: the kinds check first.
    void onTouch(TouchInfo* info) override;
    // Shows a hidden pickup again once game time is past nextrespawn (when respawning).
    void think(float dt) override;
    // "respawndelay".
    void setParams(const std::map<std::string, std::string>& params) override;
    // "nextrespawn".
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;

    // New virtual operation: visible again, "itemrespawn2" effect, sound 15.
    virtual void respawn();

    // Milliseconds from being taken to showing again.
    float respawndelay;
    // Game time (ms) at which a hidden pickup shows again.
    float nextrespawn;
    // False: once taken, hidden for good (cash).
    bool respawning;

protected:
    // Shared by the kinds that restore the player: health and armour, standard and quick.
    enum class Restores { health, armour };
    // Takes the pickup when the toucher is the player, the pickup is visible and the player is
    // below the maximum of what it restores: hides it (onTouch above) and gives `amount`. The
    // player it went to, or null when it was left alone.
    Player* restoreToucher(TouchInfo* info, Restores what, int amount);
    // "amount" of the level parameters into `amount`, when the level gives one.
    static void readAmount(const std::map<std::string, std::string>& params, int& amount);
    // The standard kinds are the same in every level: 50, back 20 s after being taken, no outline.
    void makeStandard(int& amount);
};

// Shared by the pickups: floating texts of pickups use font "vera" 12, shadowed, scale 0.75.
void spawnPickupText(GameBody* pickup, const std::string& text);
// Plays a sound key once at the pickup's render position (no sound system: nothing).
void playPickupSound(Body* pickup, int key);
// The pickup's sound key, then its HUD message.
void announcePickupWith(Body* pickup, int key, const std::string& message);
// The toucher of `info` when it is the player (body kind 1 and a Player); null otherwise.
Player* touchingPlayer(TouchInfo* info);
