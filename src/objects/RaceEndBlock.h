#pragma once
#include <map>
#include <string>
#include <vector>

#include "objects/RaceMarker.h"

class RaceBlock;
class TouchInfo;

// The goal of a block race: during a race it collects the race blocks pushed into it, and
// once every block it waits for has arrived the race is finished. When it disarms the blocks
// go back to their starts for the next race.
class RaceEndBlock : public RaceMarker {
public:
    RaceEndBlock();
    // Only for the factory's prototype.
    explicit RaceEndBlock(const std::string& typeName);
    // The arrived blocks forget this goal.
    ~RaceEndBlock() override;

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // Red checkers while armed; when it disarms, the arrived blocks go back and the marks clear.
    void think(float dt) override;
    // The marker's names, then "blocks": id names split at commas, empty pieces skipped.
    void setParams(const std::map<std::string, std::string>& params) override;
    // The marker's attributes, then "arrivedmarks" (the names marked 1) and "arrivedblocks"
    // (the arrived blocks' saved ids), so a race saved half won, or won and not yet sent
    // back, goes on as it was.
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    // GameBody's links, then the saved arrivals found again among the loaded blocks.
    void resolveLinks() override;
    // Tells the level's author of each name in "blocks" that no race block of the level has:
    // the race would never be won.
    void init() override;

    // The block is no longer here: off the list, and unmarked when it went back to its start
    // (a block that left the level keeps its mark, as it can never arrive again).
    void dropBlock(RaceBlock* block, bool unmark);
    bool allArrived() const;

    // Id name -> 1 once that block has arrived, else 0.
    std::map<std::string, int> blockMarks;
    // In order of arrival, each block once; not owned.
    std::vector<RaceBlock*> arrivedBlocks;

private:
    // Ids read from a save game, linked in resolveLinks.
    std::vector<int> savedArrivals;
};
