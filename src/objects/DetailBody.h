#pragma once
#include <string>

#include "gameplay/GameBody.h"

// Level decoration: drawn and colliding as the level says, never thinking, and letting
// hit-scan shots through.
class DetailBody : public GameBody {
public:
    DetailBody();
    // Only for the factory's prototype.
    explicit DetailBody(const std::string& typeName);
    ~DetailBody() override;

    Body* newInstance() const override;
    // Body's empty think: a detail has no limbo or revival to run.
    void think(float dt) override;
};
