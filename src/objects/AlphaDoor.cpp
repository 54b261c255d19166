/*
 * Opens and shuts by flipping flags on the game clock instead of moving. Level parameters come
 * first, since applyStartState applies the startopen they set; after that trigger arms and flips
 * the door, and a later think flips it back. Those flips all go through setOpen, which keeps
 * isopen, visible and solid in step.
 */
#include "objects/AlphaDoor.h"

#include <tinyxml.h>

#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"

namespace {
const float kAlphaDoorThinkInterval = 100.0f;
}

AlphaDoor::AlphaDoor()
    : reverttime(0.0f), timeopen(0.0f), startopen(false), isopen(false), triggered(false), triggeronce(false)
{
    type = "alphadoor";
    thinks = true;
    thinkInterval = kAlphaDoorThinkInterval;
    showdamage = false;
    clampTexture = false;
    // Shutting round the player on a thin ledge, it pushed him down through the ledge.
    yieldsToGround = true;
}

AlphaDoor::AlphaDoor(const std::string& typeName) : AlphaDoor()
{
    type = typeName;
}

AlphaDoor::~AlphaDoor() = default;

Body* AlphaDoor::newInstance() const
{
    return new AlphaDoor();
}

void AlphaDoor::setOpen(bool open)
{
    isopen = open;
    visible = !open;
    solid = !open;
}

void AlphaDoor::setParams(const std::map<std::string, std::string>& levelParams)
{
    GameBody::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "timeopen") == 0)
            timeopen = boundedLevelFloat(entry.second, kLevelTimeLimit);
        else if (compareNoCase(entry.first, "startopen") == 0)
            startopen = parseBool(entry.second.c_str());
        else if (compareNoCase(entry.first, "triggeronce") == 0)
            triggeronce = parseBool(entry.second.c_str());
    }
}

void AlphaDoor::applyStartState()
{
    GameBody::applyStartState();
    setOpen(startopen);
}

void AlphaDoor::trigger(GameBody*)
{
    // A trigger while armed only postpones the switch back.
    reverttime = gameTime() + timeopen;
    if (triggered)
        return;
    triggered = true;
    // Flips the current state rather than opening outright, so a door that starts open appears
    // here. With timeopen 2000, a trigger at 10000 sets reverttime to 12000; another at 11000
    // moves it to 13000 without a second flip.
    setOpen(!isopen);
}

void AlphaDoor::think(float dt)
{
    GameBody::think(dt);
    // The deadline must be strictly past, so a timeopen of 0 still lasts until a think at a later
    // clock time. With triggeronce the door stays armed, and later triggers never flip it again.
    if (triggered && reverttime < gameTime() && !triggeronce) {
        triggered = false;
        setOpen(!isopen);
    }
}

void AlphaDoor::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    if (!custom)
        return;
    triggered = getSavedBool(custom, "triggered");
    isopen = getSavedBool(custom, "isopen");
    timeopen = getSavedFloat(custom, "timeopen", kLevelTimeLimit);
    reverttime = getSavedFloat(custom, "reverttime", kLevelTimeLimit);
}

void AlphaDoor::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    if (!custom)
        return;
    setBoolAttribute(custom, "triggered", triggered);
    setBoolAttribute(custom, "isopen", isopen);
    setSavedFloat(custom, "timeopen", timeopen);
    setSavedFloat(custom, "reverttime", reverttime);
}
