#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"

// A heavy block the player pushes against the block boss: only a block of the type that the
// boss's damage state accepts hurts it.
class BossBlock : public GameBody {
public:
    BossBlock();
    // Builds a factory prototype of that type name.
    explicit BossBlock(const std::string& typeName);

    ~BossBlock() override;
    Body* newInstance() const override;
    // GameBody's names, then "blocktype" (0 to 2 pick the block's picture).
    void setParams(const std::map<std::string, std::string>& params) override;
    // Tells the level's author about a block type that no state of the boss accepts.
    void init() override;

    int blockType;
};
