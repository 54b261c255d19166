#include "objects/RaceBlock.h"

#include <algorithm>

#include "objects/LevelObjectValues.h"
#include "objects/RaceEndBlock.h"

namespace {
const int kReturnSound = 15;
}

RaceBlock::RaceBlock() : arrived(false)
{
    type = "raceblock";
    idname = "";
    clampTexture = false;
}

RaceBlock::RaceBlock(const std::string& typeName) : RaceBlock()
{
    type = typeName;
}

RaceBlock::~RaceBlock()
{
    for (RaceEndBlock* goal : goals)
        goal->dropBlock(this, false);
    goals.clear();
}

Body* RaceBlock::newInstance() const
{
    return new RaceBlock();
}

void RaceBlock::init()
{
    GameBody::init();
    startPosition = pos;
}

void RaceBlock::noteGoal(RaceEndBlock* goal)
{
    if (std::find(goals.begin(), goals.end(), goal) == goals.end())
        goals.push_back(goal);
}

void RaceBlock::dropGoal(RaceEndBlock* goal)
{
    goals.erase(std::remove(goals.begin(), goals.end(), goal), goals.end());
}

void RaceBlock::restore()
{
    arrived = false;
    // A block back at its start is no longer in any goal, so no goal sends it back again.
    const std::vector<RaceEndBlock*> reached(goals);
    goals.clear();
    for (RaceEndBlock* goal : reached)
        goal->dropBlock(this, true);
    burstEffectAt("itemrespawn2", pos);
    playLevelSound(kReturnSound, renderpos);
    setPosition(startPosition);
    vel.setXYZ(0, 0, 0);
}
