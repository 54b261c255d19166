#pragma once
#include <string>

#include "gameplay/GameBody.h"

// An invisible relay: every trigger it receives goes on to all of its targets with the
// activator it came with. Groups whose lists lead back to themselves relay each group once per
// chain, so such wiring ends instead of recursing.
class TargetGroup : public GameBody {
public:
    TargetGroup();
    // Only for the factory's prototype.
    explicit TargetGroup(const std::string& typeName);
    ~TargetGroup() override;

    Body* newInstance() const override;
    // Tells the level's author of targets that a trigger does nothing to.
    void init() override;
    void trigger(GameBody* activator) override;
    bool answersTriggers() const override { return true; }

private:
    // The chain this group last relayed in; 0 before its first relay.
    unsigned relayedInChain = 0;
};
