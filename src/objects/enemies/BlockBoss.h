#pragma once
#include <map>
#include <string>

#include "core/util/Vector.h"
#include "gameplay/weapons/RocketWeapon.h"
#include "gameplay/weapons/ShotgunWeapon.h"
#include "objects/enemies/PatrollingEnemy.h"

class TiXmlElement;

// A boss no weapon hurts: it keeps to its home, fires rockets and pellets at a near player,
// changes its damage state every 10 s and calls one of two reinforcement objects every 20 s.
// Only a boss block of the type its state accepts, pushed against it, takes its health.
class BlockBoss : public PatrollingEnemy {
public:
    BlockBoss();
    // Builds a factory prototype of that type name.
    explicit BlockBoss(const std::string& typeName);

    ~BlockBoss() override;
    Body* newInstance() const override;
    // The block hit.
    void onTouch(TouchInfo* info) override;
    void think(float dt) override;
    // "adds1" and "adds2".
    void setParams(const std::map<std::string, std::string>& params) override;
    // Home (unless a save game brought it) and the two reinforcement objects.
    void init() override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    // Only block hits.
    bool canBeDamagedBy(int damageType) override;
    void setLevel(int newLevel) override;
    void setLevelStats(int newLevel) override;
    int highestLevel() const override { return 1; }
    FireableWeapon* weaponAt(int i) override
    {
        FireableWeapon* guns[] = {&shotgun, &rocketLauncher};
        return i >= 0 && i < 2 ? guns[i] : nullptr;
    }
    // Reinforcements that leave the level are never called again.
    void forgetBody(Body* gone) override;

    // What a block of that type deals in the current state; 0 when it does not match.
    int blockDamage(int blockType) const;
    // Tells the level's author that a reinforcement name matched no object.
    void reportMissingAdds(const char* param, const std::string& name, const GameBody* found) const;

    float nextPainTime;
    float nextDamageSwitch;
    float addsInterval;
    float nextAdds;
    // 0 calls the first reinforcements next, 1 the second.
    int addLevel;
    std::string firstAddsName;
    std::string secondAddsName;
    int damageState;
    Vector home;
    bool homeRestored;
    ShotgunWeapon shotgun;
    RocketWeapon rocketLauncher;
    // Not owned.
    GameBody* firstAdds;
    GameBody* secondAdds;

    static constexpr float kRocketReach = 220.0f;
    static constexpr float kShotgunReach = 128.0f;
    static constexpr float kStateMs = 10000.0f;
    static constexpr float kBlockPainMs = 500.0f;
};
