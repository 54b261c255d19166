#pragma once
#include <string>
#include <vector>

#include "gameplay/GameBody.h"

class RaceEndBlock;
class TiXmlElement;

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
    // Remembers where it starts, unless a save game told it.
    void init() override;
    // GameBody's attributes, then "startposition" and "arrived": a block saved away from its
    // start, or in a goal, still goes back to where the level started it.
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;

    // Back to the start, still, with the respawn effect and sound; no longer counted by any goal.
    void restore();
    // The goal that counted it, so that goal can be told when the block goes back or goes away.
    void noteGoal(RaceEndBlock* goal);
    void dropGoal(RaceEndBlock* goal);

    Vector startPosition;
    bool arrived;
    bool startRestored;
    // Goals whose arrival lists hold this block; not owned.
    std::vector<RaceEndBlock*> goals;
};
