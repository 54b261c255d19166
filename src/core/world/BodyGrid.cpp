#include "core/world/BodyGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Every grid gets generations of its own, so an entry left from a cleared or destroyed grid
// never reads as registered.
unsigned long long nextGeneration = 1;

// Cell coordinates stay well inside int; boxes beyond this are oversize.
const float kMaxCoordinate = 1.0e8f;

// Usually one grid (the level's tree); tests make a few more.
std::vector<BodyGrid*>& liveGrids()
{
    static std::vector<BodyGrid*> grids;
    return grids;
}

} // namespace

BodyGrid::BodyGrid() : generationId(nextGeneration++)
{
    liveGrids().push_back(this);
}

BodyGrid::~BodyGrid()
{
    std::vector<BodyGrid*>& grids = liveGrids();
    grids.erase(std::remove(grids.begin(), grids.end(), this), grids.end());
}

void BodyGrid::boundsChanged(Body* body)
{
    const unsigned long long generation = body->treeEntry.gridGeneration;
    if (generation == 0)
        return;
    for (BodyGrid* grid : liveGrids()) {
        if (grid->generationId == generation) {
            grid->file(body);
            return;
        }
    }
}

BodyGrid::Range BodyGrid::rangeOf(const BRect& box)
{
    Range r{0, 0, -1, -1, true};
    // Written so that a box edge that is not a number makes the box oversize.
    if (!(box.xmin >= -kMaxCoordinate && box.xmax <= kMaxCoordinate && box.ymin >= -kMaxCoordinate &&
          box.ymax <= kMaxCoordinate && box.xmin <= box.xmax && box.ymin <= box.ymax))
        return r;
    r.x0 = static_cast<int>(std::floor(box.xmin / cellSize));
    r.x1 = static_cast<int>(std::floor(box.xmax / cellSize));
    r.y0 = static_cast<int>(std::floor(box.ymin / cellSize));
    r.y1 = static_cast<int>(std::floor(box.ymax / cellSize));
    const long long count = static_cast<long long>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
    r.oversize = count > maxCellsPerBody;
    return r;
}

bool BodyGrid::holds(const Body* body) const
{
    return body->treeEntry.gridGeneration == generationId;
}

void BodyGrid::file(Body* body)
{
    const BRect& box = *body->bounds;
    const Range range = rangeOf(box);
    QuadTreeEntry& e = body->treeEntry;
    int id;
    if (holds(body)) {
        id = e.gridSlot;
        const Slot& s = slots[id];
        const bool sameCells = s.oversize == range.oversize &&
                               (range.oversize || (s.x0 == range.x0 && s.y0 == range.y0 && s.x1 == range.x1 &&
                                                   s.y1 == range.y1));
        if (!sameCells)
            takeCells(id);
        Slot& slot = slots[id];
        slot.xmin = box.xmin;
        slot.xmax = box.xmax;
        slot.ymin = box.ymin;
        slot.ymax = box.ymax;
        if (sameCells)
            return;
    } else {
        if (freeSlots.empty()) {
            id = static_cast<int>(slots.size());
            slots.push_back(Slot());
        } else {
            id = freeSlots.back();
            freeSlots.pop_back();
        }
        e.gridGeneration = generationId;
        e.gridSlot = id;
        Slot& slot = slots[id];
        slot.body = body;
        slot.xmin = box.xmin;
        slot.xmax = box.xmax;
        slot.ymin = box.ymin;
        slot.ymax = box.ymax;
    }
    Slot& slot = slots[id];
    slot.x0 = range.x0;
    slot.y0 = range.y0;
    slot.x1 = range.x1;
    slot.y1 = range.y1;
    slot.oversize = range.oversize;
    addCells(id);
}

void BodyGrid::remove(Body* body)
{
    if (!holds(body))
        return;
    const int id = body->treeEntry.gridSlot;
    takeCells(id);
    slots[id].body = nullptr;
    freeSlots.push_back(id);
    body->treeEntry.gridGeneration = 0;
    body->treeEntry.gridSlot = -1;
}

void BodyGrid::clear()
{
    cells.clear();
    oversize.clear();
    slots.clear();
    freeSlots.clear();
    generationId = nextGeneration++;
}

void BodyGrid::addCells(int id)
{
    const Slot& s = slots[id];
    if (s.oversize) {
        oversize.push_back(id);
        return;
    }
    for (int x = s.x0; x <= s.x1; ++x) {
        for (int y = s.y0; y <= s.y1; ++y)
            cells[key(x, y)].push_back(id);
    }
}

void BodyGrid::takeCells(int id)
{
    const Slot& s = slots[id];
    if (s.oversize) {
        erase(oversize, id);
        return;
    }
    for (int x = s.x0; x <= s.x1; ++x) {
        for (int y = s.y0; y <= s.y1; ++y) {
            auto it = cells.find(key(x, y));
            if (it != cells.end())
                erase(it->second, id);
        }
    }
}

// Order within a cell means nothing (the query sorts what it finds), so the last entry fills the gap.
void BodyGrid::erase(std::vector<int>& list, int id)
{
    auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end())
        return;
    *it = list.back();
    list.pop_back();
}
