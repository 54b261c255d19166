/*
 * A block that remembers its start and the goals that list it. Block and goal hold plain pointers
 * to each other, so whichever goes first must tell the other: the destructor and restore() call
 * dropBlock on the goals, and a goal that is destroyed calls dropGoal here.
 */
#include "objects/RaceBlock.h"

#include <algorithm>

#include <tinyxml.h>

#include "core/util/XmlUtil.h"
#include "objects/LevelObjectValues.h"
#include "objects/RaceEndBlock.h"

namespace {
const int kReturnSound = 15;
}

RaceBlock::RaceBlock() : arrived(false), startRestored(false)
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
    // False keeps the goal's mark for this block. dropBlock does not call back into `goals`, so
    // the list can be walked directly.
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
    // For a loaded block this relies on readState having run before init: `pos` is then the saved
    // place, which need not be the start.
    if (!startRestored)
        startPosition = pos;
}

void RaceBlock::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    if (!custom)
        return;
    // Older saves have no start: the block starts again where the save found it.
    if (custom->Attribute("startposition")) {
        getSavedVector(custom, "startposition", startPosition, kLevelDistanceLimit);
        startRestored = true;
    }
    arrived = getSavedBool(custom, "arrived");
}

void RaceBlock::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    if (!custom)
        return;
    setVectorAttribute(custom, "startposition", startPosition);
    setBoolAttribute(custom, "arrived", arrived);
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
    // The effect and sound come before the move, so they mark the place the block leaves and not
    // its start.
    burstEffectAt("itemrespawn2", pos);
    playLevelSound(kReturnSound, renderpos);
    setPosition(startPosition);
    vel.setXYZ(0, 0, 0);
}
