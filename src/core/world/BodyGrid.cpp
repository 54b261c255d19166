#include "core/world/BodyGrid.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <new>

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
    // Dividing by a power of two and multiplying by its inverse round alike, and the
    // multiplication is quicker; any other size keeps the division.
    int exponent = 0;
    cellScale = std::frexp(cellSize, &exponent) == 0.5f ? 1.0f / cellSize : 0.0f;
    const int oldPerSide = perSide;
    perSide = std::min(maxCellsPerSide, static_cast<int>(std::ceil(side / cellSize))) + 1;
    if (perSide == oldPerSide && cells)
        return;
    releaseCells();
    cellCount = static_cast<std::size_t>(perSide) * static_cast<std::size_t>(perSide);
    // Fresh anonymous pages read as zero (every cell empty) and are only backed once touched.
    void* memory = mmap(nullptr, cellCount * sizeof(Cell), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    cells = static_cast<Cell*>(memory);
    spillAt.assign(cellCount, -1);
    spills.clear();
    freeSpills.clear();
}

void BodyGrid::releaseCells()
{
    if (cells)
        munmap(cells, cellCount * sizeof(Cell));
    cells = nullptr;
    cellCount = 0;
}

void BodyGrid::relayout(float minX, float minY, float side)
{
    clear();
    layOut(minX, minY, side);
}

BodyGrid::~BodyGrid()
{
    releaseCells();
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
    const float cell = cellScale != 0.0f ? (at - origin) * cellScale : (at - origin) / cellSize;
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
    QuadTreeEntry& e = body->treeEntry;
    if (holds(body)) {
        const int id = e.gridSlot;
        Slot& slot = slots[static_cast<std::size_t>(id)];
        slot.node = body->quadTreeNode;
        slot.stamp = e.stamp;
        Filed& f = filed[static_cast<std::size_t>(id)];
        // Filed again under the same box (the step sweeps the box, then re-files the body).
        if (f.xmin == box.xmin && f.xmax == box.xmax && f.ymin == box.ymin && f.ymax == box.ymax)
            return;
        const Range range = rangeOf(box);
        const bool sameCells =
            f.oversize == range.oversize &&
            (range.oversize || (f.x0 == range.x0 && f.y0 == range.y0 && f.x1 == range.x1 && f.y1 == range.y1));
        if (sameCells) {
            f.xmin = box.xmin;
            f.xmax = box.xmax;
            f.ymin = box.ymin;
            f.ymax = box.ymax;
            updateBoxInCells(id);
            return;
        }
        takeCells(id);
        f = Filed{box.xmin, box.xmax, box.ymin, box.ymax, range.x0, range.y0, range.x1, range.y1, range.oversize};
        addCells(id);
        return;
    }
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
    int id;
    if (freeSlots.empty()) {
        id = static_cast<int>(slots.size());
        slots.push_back(Slot());
        filed.push_back(Filed());
    } else {
        id = freeSlots.back();
        freeSlots.pop_back();
    }
    e.gridGeneration = generationId;
    e.gridSlot = id;
    slots[static_cast<std::size_t>(id)] = Slot{body, body->quadTreeNode, e.stamp};
    const Range range = rangeOf(box);
    filed[static_cast<std::size_t>(id)] =
        Filed{box.xmin, box.xmax, box.ymin, box.ymax, range.x0, range.y0, range.x1, range.y1, range.oversize};
    addCells(id);
}

void BodyGrid::remove(Body* body)
{
    if (!holds(body))
        return;
    const int id = body->treeEntry.gridSlot;
    takeCells(id);
    slots[static_cast<std::size_t>(id)] = Slot{nullptr, nullptr, 0};
    freeSlots.push_back(id);
    body->treeEntry.gridGeneration = 0;
    body->treeEntry.gridSlot = -1;
}

void BodyGrid::clear()
{
    // Only the cells of registered bodies hold anything: a grid of a large level has
    // hundreds of thousands of cells, nearly all empty.
    for (std::size_t id = 0; id < slots.size(); ++id) {
        const Filed& f = filed[id];
        if (!slots[id].body || f.oversize)
            continue;
        for (int y = f.y0; y <= f.y1; ++y) {
            for (int x = f.x0; x <= f.x1; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * perSide + x;
                cells[at].count = 0;
                spillAt[at] = -1;
            }
        }
    }
    spills.clear();
    freeSpills.clear();
    oversize.clear();
    slots.clear();
    filed.clear();
    freeSlots.clear();
    filingsSinceCompact = 0;
    generationId = nextGeneration++;
}

BodyGrid::Entry BodyGrid::makeEntry(int id, int x, int y) const
{
    const Filed& f = filed[static_cast<std::size_t>(id)];
    std::uint32_t tag = static_cast<std::uint32_t>(id);
    if (x > f.x0)
        tag |= kLeft;
    if (y > f.y0)
        tag |= kBelow;
    return Entry{f.xmin, f.xmax, f.ymin, f.ymax, tag};
}

void BodyGrid::append(std::size_t at, const Entry& entry)
{
    Cell& cell = cells[at];
    if (cell.count < kInline) {
        cell.entries[cell.count++] = entry;
        return;
    }
    if (cell.count == kInline) {
        int spill;
        if (freeSpills.empty()) {
            spill = static_cast<int>(spills.size());
            spills.emplace_back();
        } else {
            spill = freeSpills.back();
            freeSpills.pop_back();
        }
        spillAt[at] = spill;
    }
    spills[static_cast<std::size_t>(spillAt[at])].push_back(entry);
    ++cell.count;
}

BodyGrid::Entry* BodyGrid::find(std::size_t at, int id)
{
    Cell& cell = cells[at];
    const std::uint32_t inlineCount = std::min<std::uint32_t>(cell.count, kInline);
    for (std::uint32_t i = 0; i < inlineCount; ++i) {
        if (static_cast<int>(cell.entries[i].tag & kPlaceMask) == id)
            return &cell.entries[i];
    }
    if (cell.count > kInline) {
        Entry* spill = spillOf(at);
        for (std::uint32_t i = 0; i < cell.count - kInline; ++i) {
            if (static_cast<int>(spill[i].tag & kPlaceMask) == id)
                return &spill[i];
        }
    }
    return nullptr;
}

BodyGrid::Entry* BodyGrid::findOversize(int id)
{
    for (Entry& e : oversize) {
        if (static_cast<int>(e.tag & kPlaceMask) == id)
            return &e;
    }
    return nullptr;
}

// The last entry fills the gap, as it always has: box queries hand out a cell's bodies in this
// order, and the step's sliding depends on the order it meets obstacles.
void BodyGrid::erase(std::size_t at, int id)
{
    Entry* gap = find(at, id);
    if (!gap)
        return;
    Cell& cell = cells[at];
    if (cell.count <= kInline) {
        *gap = cell.entries[cell.count - 1];
        --cell.count;
        return;
    }
    std::vector<Entry>& spill = spills[static_cast<std::size_t>(spillAt[at])];
    *gap = spill.back();
    spill.pop_back();
    if (--cell.count == kInline) {
        freeSpills.push_back(spillAt[at]);
        spillAt[at] = -1;
    }
}

void BodyGrid::compact()
{
    filingsSinceCompact = 0;
    renumbered.assign(slots.size(), -1);
    std::vector<Slot> laidOut;
    std::vector<Filed> laidOutFiled;
    laidOut.reserve(slots.size() - freeSlots.size());
    laidOutFiled.reserve(slots.size() - freeSlots.size());
    auto place = [&](Entry& e) {
        const int id = static_cast<int>(e.tag & kPlaceMask);
        if (renumbered[static_cast<std::size_t>(id)] < 0) {
            renumbered[static_cast<std::size_t>(id)] = static_cast<int>(laidOut.size());
            laidOut.push_back(slots[static_cast<std::size_t>(id)]);
            laidOutFiled.push_back(filed[static_cast<std::size_t>(id)]);
        }
        e.tag = (e.tag & ~kPlaceMask) | static_cast<std::uint32_t>(renumbered[static_cast<std::size_t>(id)]);
    };
    // Each body is renumbered where it is first listed, in cell order. Only the cells of
    // registered bodies hold anything: a large level's grid is nearly all empty cells.
    occupied.clear();
    for (std::size_t id = 0; id < slots.size(); ++id) {
        const Filed& f = filed[id];
        if (!slots[id].body || f.oversize)
            continue;
        for (int y = f.y0; y <= f.y1; ++y) {
            for (int x = f.x0; x <= f.x1; ++x)
                occupied.push_back(static_cast<std::size_t>(y) * perSide + x);
        }
    }
    std::sort(occupied.begin(), occupied.end());
    occupied.erase(std::unique(occupied.begin(), occupied.end()), occupied.end());
    for (std::size_t at : occupied) {
        Cell& cell = cells[at];
        const std::uint32_t inlineCount = std::min<std::uint32_t>(cell.count, kInline);
        for (std::uint32_t i = 0; i < inlineCount; ++i)
            place(cell.entries[i]);
        if (cell.count > kInline) {
            for (Entry& e : spills[static_cast<std::size_t>(spillAt[at])])
                place(e);
        }
    }
    for (Entry& e : oversize)
        place(e);
    for (std::size_t id = 0; id < laidOut.size(); ++id)
        laidOut[id].body->treeEntry.gridSlot = static_cast<int>(id);
    slots.swap(laidOut);
    filed.swap(laidOutFiled);
    freeSlots.clear();
}

void BodyGrid::addCells(int id)
{
    const Filed& f = filed[static_cast<std::size_t>(id)];
    if (f.oversize) {
        oversize.push_back(makeEntry(id, 0, 0));
        return;
    }
    for (int y = f.y0; y <= f.y1; ++y) {
        for (int x = f.x0; x <= f.x1; ++x)
            append(static_cast<std::size_t>(y) * perSide + x, makeEntry(id, x, y));
    }
}

void BodyGrid::takeCells(int id)
{
    const Filed& f = filed[static_cast<std::size_t>(id)];
    if (f.oversize) {
        if (Entry* e = findOversize(id)) {
            *e = oversize.back();
            oversize.pop_back();
        }
        return;
    }
    for (int y = f.y0; y <= f.y1; ++y) {
        for (int x = f.x0; x <= f.x1; ++x)
            erase(static_cast<std::size_t>(y) * perSide + x, id);
    }
}

void BodyGrid::updateBoxInCells(int id)
{
    const Filed& f = filed[static_cast<std::size_t>(id)];
    auto update = [&](Entry* e) {
        if (!e)
            return;
        e->xmin = f.xmin;
        e->xmax = f.xmax;
        e->ymin = f.ymin;
        e->ymax = f.ymax;
    };
    if (f.oversize) {
        update(findOversize(id));
        return;
    }
    for (int y = f.y0; y <= f.y1; ++y) {
        for (int x = f.x0; x <= f.x1; ++x)
            update(find(static_cast<std::size_t>(y) * perSide + x, id));
    }
}
