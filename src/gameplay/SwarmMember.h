#pragma once
#include <string>

#include "gameplay/GameBody.h"
#include "gameplay/weapons/MeleeWeapon.h"

class TiXmlElement;

// A drone released by the swarm weapon: flies at the nearest visible enemy within reach
// and strikes it, otherwise follows the player, and dies when its time is up.
class SwarmMember : public GameBody {
public:
    SwarmMember();
    // Builds a factory prototype of that type name.
    explicit SwarmMember(const std::string& typeName);

    ~SwarmMember() override;
    Body* newInstance() const override;
    void think(float dt) override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;

    // Strike damage and health from the player's swarm level.
    virtual void applySwarmLevel();

    MeleeWeapon meleeWeapon;
    // Milliseconds a released drone lives.
    float lifetime;
    // Game time at which it dies; 0 until the swarm weapon releases it.
    float swarmDeathTime;

    // Enemies farther than this are not looked for, and the player is not followed.
    static constexpr float kSearchRadius = 290.0f;
};
