#pragma once
#include <map>
#include <string>

#include "core/util/Vector.h"
#include "objects/TravelPath.h"
#include "objects/enemies/EnemyBase.h"

class TiXmlElement;

// A crushing ball that travels to and fro along its offset by itself, resting at each end,
// and hurts the player 500 at a touch. Nothing hurts it and it moves however far away the
// player is.
class BallOfDeath : public EnemyBase, public TravelPath {
public:
    BallOfDeath();
    // Builds a factory prototype of that type name.
    explicit BallOfDeath(const std::string& typeName);

    ~BallOfDeath() override;
    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    void think(float dt) override;
    // Stops on the end of the line at the step that reaches it.
    void update(float dt) override;
    // "timeopen", "openoffset" and "speed".
    void setParams(const std::map<std::string, std::string>& params) override;
    // Sets out towards the far end; the start point is where the level put it, unless a
    // save game said otherwise.
    void init() override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;

    static constexpr int kCrushDamage = 500;
    static constexpr float kPainIntervalMs = 100.0f;
    static constexpr int kHitSound = 37;

private:
    // Velocity along `direction` at `speed`; false (and no motion) when it has no length.
    bool setOut(const Vector& direction);
};
