#pragma once
#include <string>
#include <vector>

#include "gameplay/GameBody.h"

class RaceEndBlock;

// A block pushed into a goal in a block race; a reset or the goal puts it back where the
// level started it.
class RaceBlock : public GameBody {
public:
    RaceBlock();
    // Only for the factory's prototype.
    explicit RaceBlock(const std::string& typeName);
    // The goals it reached forget it.
    ~RaceBlock() override;

    Body* newInstance() const override;
    // Remembers where it starts.
    void init() override;

    // Back to the start, still, with the respawn effect and sound; no longer counted by any goal.
    void restore();
    // The goal that counted it, so that goal can be told when the block goes back or goes away.
    void noteGoal(RaceEndBlock* goal);
    void dropGoal(RaceEndBlock* goal);

    Vector startPosition;
    bool arrived;
    // Goals whose arrival lists hold this block; not owned.
    std::vector<RaceEndBlock*> goals;
};
