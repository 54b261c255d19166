#include "core/world/BodyGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Every grid gets generations of its own, so an entry left from a cleared or destroyed grid
// never reads as registered.
unsigned long long nextGeneration = 1;

// Cell coordinates stay well inside int; boxes beyond this are oversize.
const float kMaxCoordinate = 1.0e8f;

// Usually one grid (the level's tree); tests make a few more. Never destroyed: the game's
// own tree is a static object that may outlive a list destroyed at exit.
std::vector<BodyGrid*>& liveGrids()
{
    static std::vector<BodyGrid*>* grids = new std::vector<BodyGrid*>();
    return *grids;
}

} // namespace

BodyGrid::BodyGrid(float minX, float minY, float side) : generationId(nextGeneration++), perSide(0)
{
    layOut(minX, minY, side);
    liveGrids().push_back(this);
}

void BodyGrid::layOut(float minX, float minY, float side)
{
    originX = minX;
    originY = minY;
    if (!(side > 0.0f) || !std::isfinite(side))
        side = minCellSize;
    cellSize = std::max(minCellSize, side / maxCellsPerSide);
    const int oldPerSide = perSide;
    perSide = std::min(maxCellsPerSide, static_cast<int>(std::ceil(side / cellSize))) + 1;
    if (perSide != oldPerSide)
        std::vector<std::vector<int>>(static_cast<std::size_t>(perSide) * perSide).swap(cells);
}

void BodyGrid::relayout(float minX, float minY, float side)
{
    clear();
    layOut(minX, minY, side);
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

int BodyGrid::cellIndex(float at, float origin) const
{
    // rangeOf has ruled out edges that are not numbers or huge; on [0, perSide) truncation is
    // the floor, and the clamps are those of the floor.
    const float cell = (at - origin) / cellSize;
    if (cell < 0.0f)
        return 0;
    if (cell >= static_cast<float>(perSide))
        return perSide - 1;
    return static_cast<int>(cell);
}

BodyGrid::Range BodyGrid::rangeOf(const BRect& box) const
{
    Range r{0, 0, -1, -1, true};
    // Written so that a box edge that is not a number makes the box oversize.
    if (!(box.xmin >= -kMaxCoordinate && box.xmax <= kMaxCoordinate && box.ymin >= -kMaxCoordinate &&
          box.ymax <= kMaxCoordinate && box.xmin <= box.xmax && box.ymin <= box.ymax))
        return r;
    r.x0 = cellIndex(box.xmin, originX);
    r.x1 = cellIndex(box.xmax, originX);
    r.y0 = cellIndex(box.ymin, originY);
    r.y1 = cellIndex(box.ymax, originY);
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
    // Bodies drift away from the neighbours they were filed beside; once most have moved a
    // few dozen times, lay the slots out again by place.
    if (++filingsSinceCompact > 32 * slots.size() + 64)
        compact();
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
        slot.node = body->quadTreeNode;
        slot.stamp = e.stamp;
        if (sameCells)
            return;
    } else {
        // A body filed in another tree leaves that tree's grid: its queries must not find it
        // under the node it had there.
        if (e.gridGeneration != 0) {
            for (BodyGrid* grid : liveGrids()) {
                if (grid->generationId == e.gridGeneration) {
                    grid->remove(body);
                    break;
                }
            }
        }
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
        slot.node = body->quadTreeNode;
        slot.stamp = e.stamp;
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
    slots[id].node = nullptr;
    freeSlots.push_back(id);
    body->treeEntry.gridGeneration = 0;
    body->treeEntry.gridSlot = -1;
}

void BodyGrid::clear()
{
    // Only the cells of registered bodies hold anything: a grid of a large level has
    // hundreds of thousands of cells, nearly all empty.
    for (const Slot& s : slots) {
        if (!s.body || s.oversize)
            continue;
        for (int y = s.y0; y <= s.y1; ++y) {
            for (int x = s.x0; x <= s.x1; ++x)
                cells[static_cast<std::size_t>(y) * perSide + x].clear();
        }
    }
    oversize.clear();
    slots.clear();
    freeSlots.clear();
    filingsSinceCompact = 0;
    generationId = nextGeneration++;
}

void BodyGrid::compact()
{
    filingsSinceCompact = 0;
    renumbered.assign(slots.size(), -1);
    std::vector<Slot> laidOut;
    laidOut.reserve(slots.size() - freeSlots.size());
    auto place = [&](int& id) {
        if (renumbered[id] < 0) {
            renumbered[id] = static_cast<int>(laidOut.size());
            laidOut.push_back(slots[id]);
        }
        id = renumbered[id];
    };
    for (std::vector<int>& cell : cells) {
        for (int& id : cell)
            place(id);
    }
    for (int& id : oversize)
        place(id);
    for (std::size_t id = 0; id < laidOut.size(); ++id)
        laidOut[id].body->treeEntry.gridSlot = static_cast<int>(id);
    slots.swap(laidOut);
    freeSlots.clear();
}

void BodyGrid::addCells(int id)
{
    const Slot& s = slots[id];
    if (s.oversize) {
        oversize.push_back(id);
        return;
    }
    for (int y = s.y0; y <= s.y1; ++y) {
        for (int x = s.x0; x <= s.x1; ++x)
            cells[static_cast<std::size_t>(y) * perSide + x].push_back(id);
    }
}

void BodyGrid::takeCells(int id)
{
    const Slot& s = slots[id];
    if (s.oversize) {
        erase(oversize, id);
        return;
    }
    for (int y = s.y0; y <= s.y1; ++y) {
        for (int x = s.x0; x <= s.x1; ++x)
            erase(cells[static_cast<std::size_t>(y) * perSide + x], id);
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
