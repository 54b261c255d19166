#pragma once
#include <string>

#include "core/util/Vector.h"
#include "objects/Trigger.h"

// A volume that saves the game when the player enters it, and each time something triggers it.
class Checkpoint : public Trigger {
public:
    Checkpoint();
    // Only for the factory's prototype.
    explicit Checkpoint(const std::string& typeName);
    ~Checkpoint() override;

    Body* newInstance() const override;
    // Arms like a trigger, then saves; no target is fired. A player who stays on it is not
    // saved again each time it disarms: only coming back to it saves again.
    void onTouch(TouchInfo* info) override;
    // Saves at the player, armed or not, without arming; a trigger that fires again while the
    // player stays in it does not save again.
    void trigger(GameBody* activator) override;
    bool answersTriggers() const override { return true; }

    // "Checkpoint" floats up at `at`, the HUD says so, and the Game saves at the next frame.
    void saveCheckpoint(const Vector& at);

protected:
    bool firesTargets() const override { return false; }
};
