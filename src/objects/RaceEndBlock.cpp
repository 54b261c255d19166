/*
 * Collects race blocks during a race and finishes it once every name in the marks is set. Two
 * records run side by side: the marks by id name decide the win, and the list of arrived blocks
 * says which ones to send back. A touch fills both, the disarm in think empties the list and
 * resets the marks, and dropBlock adjusts them when a single block leaves. Loading takes two
 * steps: readState keeps the saved ids, and resolveLinks turns them into pointers once the level's
 * bodies can be searched.
 */
#include "objects/RaceEndBlock.h"

#include <algorithm>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "core/world/TouchInfo.h"
#include "gameplay/DefaultGameplay.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"
#include "objects/RaceBlock.h"

RaceEndBlock::RaceEndBlock()
{
    type = "raceendblock";
}

RaceEndBlock::RaceEndBlock(const std::string& typeName) : RaceEndBlock()
{
    type = typeName;
}

RaceEndBlock::~RaceEndBlock()
{
    for (RaceBlock* block : arrivedBlocks)
        block->dropGoal(this);
    arrivedBlocks.clear();
}

Body* RaceEndBlock::newInstance() const
{
    return new RaceEndBlock();
}

void RaceEndBlock::setParams(const std::map<std::string, std::string>& params)
{
    RaceMarker::setParams(params);
    for (const auto& param : params) {
        if (compareNoCase(param.first, "blocks") != 0)
            continue;
        // Split at every comma; spaces are part of the names.
        std::vector<std::string> names;
        tokenize(param.second, ",", names);
        // A repeated name makes one entry: "red,blue,red" leaves two names to wait for, both at 0.
        for (const std::string& name : names)
            blockMarks[name] = 0;
    }
}

void RaceEndBlock::readState(TiXmlElement* custom)
{
    RaceMarker::readState(custom);
    savedArrivals.clear();
    if (!custom)
        return;
    std::vector<std::string> pieces;
    if (const char* marks = custom->Attribute("arrivedmarks")) {
        tokenize(marks, ",", pieces);
        // These marks go on top of the names from setParams, which would put a listed name back to
        // 0 if it ran afterwards.
        for (const std::string& name : pieces)
            blockMarks[name] = 1;
    }
    pieces.clear();
    if (const char* ids = custom->Attribute("arrivedblocks")) {
        tokenize(ids, ",", pieces);
        for (const std::string& id : pieces)
            savedArrivals.push_back(parseLeadingInt(id));
    }
}

void RaceEndBlock::writeState(TiXmlElement* custom)
{
    RaceMarker::writeState(custom);
    if (!custom)
        return;
    std::string marks;
    // The marks are saved on their own and not worked out from the ids, because a block that left
    // the level keeps its mark but is no longer in the list.
    for (const auto& mark : blockMarks) {
        if (mark.second == 1)
            marks += (marks.empty() ? "" : ",") + mark.first;
    }
    std::string ids;
    for (const RaceBlock* block : arrivedBlocks)
        ids += (ids.empty() ? "" : ",") + std::to_string(block->autoid);
    setStringAttribute(custom, "arrivedmarks", marks);
    setStringAttribute(custom, "arrivedblocks", ids);
}

void RaceEndBlock::resolveLinks()
{
    RaceMarker::resolveLinks();
    if (savedArrivals.empty())
        return;
    Game* game = gameplayGame();
    // Without a game the loop gets an empty list, so `game` is not dereferenced; the saved ids are
    // still dropped at the end.
    for (int id : game ? savedArrivals : std::vector<int>()) {
        for (Body* body : game->bodies) {
            RaceBlock* block = dynamic_cast<RaceBlock*>(body);
            if (!block || block->autoid != id)
                continue;
            if (std::find(arrivedBlocks.begin(), arrivedBlocks.end(), block) == arrivedBlocks.end()) {
                arrivedBlocks.push_back(block);
                block->noteGoal(this);
            }
            // Ids are taken as unique: the first block carrying this one is used and the search
            // ends.
            break;
        }
    }
    savedArrivals.clear();
}

void RaceEndBlock::init()
{
    RaceMarker::init();
    Game* game = gameplayGame();
    if (!game)
        return;
    const auto isBlock = [](const Body* body) { return body->type == "raceblock" && dynamic_cast<const RaceBlock*>(body); };
    for (const auto& mark : blockMarks) {
        const Body* named = nullptr;
        for (const Body* body : game->bodies) {
            // The latest body with the name is kept until a race block turns up, and after that
            // nothing replaces it. A door and a race block that share a name therefore give no
            // report, while a door alone is remembered so that the report can tell its type.
            if (body->idname == mark.first && !(named && isBlock(named)))
                named = body;
        }
        if (named && isBlock(named))
            continue;
        const std::string why = named ? "but that idname is a \"" + named->type + "\", not a \"raceblock\""
                                      : std::string("but no \"raceblock\" of the level has that idname");
        reportLevelObjectProblem(this, "waits in its \"blocks\" for \"" + mark.first + "\", " + why +
                                           "; no block race can be won here");
    }
}

bool RaceEndBlock::allArrived() const
{
    // An empty map would count as complete, but onTouch marks the entering block before it asks,
    // so there the map holds at least one name. With red at 1 and blue at 0 the answer is false
    // until blue is marked too.
    for (const auto& mark : blockMarks) {
        if (mark.second != 1)
            return false;
    }
    return true;
}

void RaceEndBlock::onTouch(TouchInfo* info)
{
    Body* other = info ? info->other : nullptr;
    if (!other || other->type != "raceblock")
        return;
    DefaultGameplay* rules = raceRules();
    RaceBlock* block = dynamic_cast<RaceBlock*>(other);
    // The arrived flag makes a block count once: while it rests in the goal its further touches
    // stop here and cannot finish the race again. restore() clears the flag for the next race.
    if (!rules || !rules->raceActive || !block || block->arrived)
        return;
    blockMarks[block->idname] = 1;
    if (std::find(arrivedBlocks.begin(), arrivedBlocks.end(), block) == arrivedBlocks.end())
        arrivedBlocks.push_back(block);
    block->arrived = true;
    block->noteGoal(this);
    if (allArrived()) {
        rules->finishRace();
        arm();
    }
}

void RaceEndBlock::think(float)
{
    if (!showArmedAndDisarm())
        return;
    // restore() takes each block off the list; a copy keeps the walk simple and each block
    // goes back once.
    const std::vector<RaceBlock*> back(arrivedBlocks);
    for (RaceBlock* block : back)
        block->restore();
    arrivedBlocks.clear();
    // The blocks sent back have already cleared their own marks through dropBlock; this also
    // resets a name whose block left the level and so kept its mark.
    for (auto& mark : blockMarks)
        mark.second = 0;
}

void RaceEndBlock::dropBlock(RaceBlock* block, bool unmark)
{
    auto it = std::find(arrivedBlocks.begin(), arrivedBlocks.end(), block);
    // A block that is not on the list changes no mark, so a repeated call does nothing.
    if (it == arrivedBlocks.end())
        return;
    arrivedBlocks.erase(it);
    if (unmark) {
        auto mark = blockMarks.find(block->idname);
        if (mark != blockMarks.end())
            mark->second = 0;
    }
}
