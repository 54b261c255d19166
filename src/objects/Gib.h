#pragma once
#include <string>

#include "gameplay/GameBody.h"

class TiXmlElement;
class TouchInfo;

// A piece of debris from a body blown apart: flies, bounces with a sound and removes itself
// once game time passes its deathtime, giving its place in the gib budget back.
// Its death time is GameBody::deathtime itself: one field, so "deathtime" in a save game
// means the same thing to both classes and comes back unchanged.
class Gib : public GameBody {
public:
    Gib();
    // Builds a factory prototype of that type name.
    explicit Gib(const std::string& typeName);

    ~Gib() override;
    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    void think(float dt) override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    // Debris leaves no debris of its own.
    void spawnDeathEffects() override;

    // No bounce sound before this game time.
    float nextbouncesound;

    // How long a thrown gib lasts, and the most any gib has left, whatever a save game says.
    static constexpr float lifeMilliseconds = 3000.0f;
};
