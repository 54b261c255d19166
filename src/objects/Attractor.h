#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"

// A point of pull: every think it adds `force` units per second of speed toward itself to each
// movable body within `radius` (a negative force pushes away). Marked by a particle effect.
class Attractor : public GameBody {
public:
    Attractor();
    // Only for the factory's prototype.
    explicit Attractor(const std::string& typeName);
    ~Attractor() override;

    Body* newInstance() const override;
    void think(float dt) override;
    // GameBody's names, then "force" and "radius".
    void setParams(const std::map<std::string, std::string>& params) override;
    // Starts the marking effect.
    void init() override;

    float force;
    // Never below 0.
    float radius;
};
