#include "core/world/BodyGrid.h"

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

const std::int16_t kOversize = -1;

} // namespace

BodyGrid::BodyGrid(float minX, float minY, float side) : generationId(nextGeneration++), perSide(0)
{
    layOut(minX, minY, side);
    liveGrids().push_back(this);
}

thread_local unsigned long long BodyGrid::threadEdits = 0;
thread_local bool BodyGrid::held = false;

void BodyGrid::layOut(float minX, float minY, float side)
{
    originX = minX;
    originY = minY;
    edgeOrigin[0] = edgeOrigin[1] = minX;
    edgeOrigin[2] = edgeOrigin[3] = minY;
    if (!(side > 0.0f) || !std::isfinite(side))
        side = minCellSize;
    cellSize = std::max(minCellSize, side / maxCellsPerSide);
    // A resting body's box wanders by far less than this from step to step.
    room = cellSize / 32;
    // Dividing by a power of two and multiplying by its inverse round alike, and the
    // multiplication is quicker; any other size keeps the division.
    int exponent = 0;
    cellScale = std::frexp(cellSize, &exponent) == 0.5f ? 1.0f / cellSize : 0.0f;
    const int oldPerSide = perSide;
    perSide = std::min(maxCellsPerSide, static_cast<int>(std::ceil(side / cellSize))) + 1;
    lastCell = static_cast<float>(perSide - 1);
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
    ++threadEdits;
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
    if (held)
        return;
    ++threadEdits;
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

namespace {

// The cell of a coordinate already scaled to cells: the floor, clamped to the grid. Clamping
// first to [0, last] and then truncating gives the same as flooring and clamping after, and
// needs no branch.
[[maybe_unused]] inline int clampedCell(float cell, float last)
{
    return static_cast<int>(std::min(std::max(cell, 0.0f), last));
}

} // namespace

BodyGrid::Range BodyGrid::rangeOf(const BRect& box) const
{
    Range r{0, -1, 0, -1, true};
#ifdef __SSE2__
    // The four edges at once, each exactly as the scalar code below.
    const __m128 edges = _mm_loadu_ps(&box.xmin);
    const __m128 negateMax = _mm_castsi128_ps(_mm_set_epi32(INT32_MIN, 0, INT32_MIN, 0));
    const __m128 within = _mm_cmpge_ps(_mm_xor_ps(edges, negateMax), _mm_set1_ps(-kMaxCoordinate));
    const __m128 ordered = _mm_cmple_ps(_mm_shuffle_ps(edges, edges, _MM_SHUFFLE(2, 0, 2, 0)),
                                        _mm_shuffle_ps(edges, edges, _MM_SHUFFLE(3, 1, 3, 1)));
    if (_mm_movemask_ps(_mm_and_ps(within, ordered)) != 0xF)
        return r;
    __m128 at = _mm_sub_ps(edges, _mm_load_ps(edgeOrigin));
    at = cellScale != 0.0f ? _mm_mul_ps(at, _mm_set1_ps(cellScale)) : _mm_div_ps(at, _mm_set1_ps(cellSize));
    at = _mm_min_ps(_mm_max_ps(at, _mm_setzero_ps()), _mm_set1_ps(lastCell));
    alignas(16) std::int32_t cell[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(cell), _mm_cvttps_epi32(at));
    r.x0 = cell[0];
    r.x1 = cell[1];
    r.y0 = cell[2];
    r.y1 = cell[3];
#else
    // Written so that a box edge that is not a number makes the box oversize.
    if (!(box.xmin >= -kMaxCoordinate && box.xmax <= kMaxCoordinate && box.ymin >= -kMaxCoordinate &&
          box.ymax <= kMaxCoordinate && box.xmin <= box.xmax && box.ymin <= box.ymax))
        return r;
    if (cellScale != 0.0f) {
        r.x0 = clampedCell((box.xmin - originX) * cellScale, lastCell);
        r.x1 = clampedCell((box.xmax - originX) * cellScale, lastCell);
        r.y0 = clampedCell((box.ymin - originY) * cellScale, lastCell);
        r.y1 = clampedCell((box.ymax - originY) * cellScale, lastCell);
    } else {
        r.x0 = clampedCell((box.xmin - originX) / cellSize, lastCell);
        r.x1 = clampedCell((box.xmax - originX) / cellSize, lastCell);
        r.y0 = clampedCell((box.ymin - originY) / cellSize, lastCell);
        r.y1 = clampedCell((box.ymax - originY) / cellSize, lastCell);
    }
#endif
    r.oversize = (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > maxCellsPerBody;
    return r;
}

void BodyGrid::widen(Slot& s) const
{
    s.wxmin = s.xmin - room;
    s.wxmax = s.xmax + room;
    s.wymin = s.ymin - room;
    s.wymax = s.ymax + room;
}

void BodyGrid::place(Slot& s, const BRect& box, const Range& range) const
{
    s.xmin = box.xmin;
    s.xmax = box.xmax;
    s.ymin = box.ymin;
    s.ymax = box.ymax;
    widen(s);
    if (range.oversize) {
        s.x0 = s.x1 = s.y0 = s.y1 = kOversize;
    } else {
        s.x0 = static_cast<std::int16_t>(range.x0);
        s.x1 = static_cast<std::int16_t>(range.x1);
        s.y0 = static_cast<std::int16_t>(range.y0);
        s.y1 = static_cast<std::int16_t>(range.y1);
    }
}

void BodyGrid::fileBox(Body* body)
{
    ++threadEdits;
    // Bodies drift away from the neighbours they were filed beside; once most have moved a
    // few dozen times, lay the slots out again by place.
    if (++filingsSinceCompact > 32 * slots.size() + 64)
        compact();
    const BRect& box = *body->bounds;
    QuadTreeEntry& e = body->treeEntry;
    if (holds(body)) {
        // file() has already brought the slot's node and stamp up to date.
        const int id = e.gridSlot;
        Slot& s = slots[static_cast<std::size_t>(id)];
        const Range range = rangeOf(box);
        if (sameCells(s, range)) {
            s.xmin = box.xmin;
            s.xmax = box.xmax;
            s.ymin = box.ymin;
            s.ymax = box.ymax;
            // Still inside the box its entries hold: they need not hear of it.
            if (box.xmin >= s.wxmin && box.xmax <= s.wxmax && box.ymin >= s.wymin && box.ymax <= s.wymax)
                return;
            widen(s);
            updateBoxInCells(id);
            return;
        }
        takeCells(id);
        place(s, box, range);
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
    } else {
        id = freeSlots.back();
        freeSlots.pop_back();
    }
    e.gridGeneration = generationId;
    e.gridSlot = id;
    Slot& s = slots[static_cast<std::size_t>(id)];
    s.body = body;
    s.node = body->quadTreeNode;
    s.stamp = e.stamp;
    place(s, box, rangeOf(box));
    addCells(id);
}

void BodyGrid::remove(Body* body)
{
    ++threadEdits;
    if (!holds(body))
        return;
    const int id = body->treeEntry.gridSlot;
    takeCells(id);
    slots[static_cast<std::size_t>(id)] = Slot();
    freeSlots.push_back(id);
    body->treeEntry.gridGeneration = 0;
    body->treeEntry.gridSlot = -1;
}

void BodyGrid::clear()
{
    ++threadEdits;
    // Only the cells of registered bodies hold anything: a grid of a large level has
    // hundreds of thousands of cells, nearly all empty.
    for (const Slot& s : slots) {
        if (!s.body || s.x0 == kOversize)
            continue;
        for (int y = s.y0; y <= s.y1; ++y) {
            for (int x = s.x0; x <= s.x1; ++x) {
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
    freeSlots.clear();
    filingsSinceCompact = 0;
    generationId = nextGeneration++;
}

BodyGrid::Entry BodyGrid::makeEntry(int id, int x, int y) const
{
    const Slot& s = slots[static_cast<std::size_t>(id)];
    std::uint32_t tag = static_cast<std::uint32_t>(id);
    if (x > s.x0)
        tag |= kLeft;
    if (y > s.y0)
        tag |= kBelow;
    return Entry{s.wxmin, s.wxmax, s.wymin, s.wymax, tag};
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
    laidOut.reserve(slots.size() - freeSlots.size());
    auto renumber = [&](Entry& e) {
        const int id = static_cast<int>(e.tag & kPlaceMask);
        if (renumbered[static_cast<std::size_t>(id)] < 0) {
            renumbered[static_cast<std::size_t>(id)] = static_cast<int>(laidOut.size());
            laidOut.push_back(slots[static_cast<std::size_t>(id)]);
        }
        e.tag = (e.tag & ~kPlaceMask) | static_cast<std::uint32_t>(renumbered[static_cast<std::size_t>(id)]);
    };
    // Each body is renumbered where it is first listed, in cell order. Only the cells of
    // registered bodies hold anything: a large level's grid is nearly all empty cells.
    occupied.clear();
    for (const Slot& s : slots) {
        if (!s.body || s.x0 == kOversize)
            continue;
        for (int y = s.y0; y <= s.y1; ++y) {
            for (int x = s.x0; x <= s.x1; ++x)
                occupied.push_back(static_cast<std::size_t>(y) * perSide + x);
        }
    }
    std::sort(occupied.begin(), occupied.end());
    occupied.erase(std::unique(occupied.begin(), occupied.end()), occupied.end());
    for (std::size_t at : occupied) {
        Cell& cell = cells[at];
        const std::uint32_t inlineCount = std::min<std::uint32_t>(cell.count, kInline);
        for (std::uint32_t i = 0; i < inlineCount; ++i)
            renumber(cell.entries[i]);
        if (cell.count > kInline) {
            for (Entry& e : spills[static_cast<std::size_t>(spillAt[at])])
                renumber(e);
        }
    }
    for (Entry& e : oversize)
        renumber(e);
    for (std::size_t id = 0; id < laidOut.size(); ++id)
        laidOut[id].body->treeEntry.gridSlot = static_cast<int>(id);
    slots.swap(laidOut);
    freeSlots.clear();
}

void BodyGrid::addCells(int id)
{
    const Slot& s = slots[static_cast<std::size_t>(id)];
    if (s.x0 == kOversize) {
        oversize.push_back(makeEntry(id, 0, 0));
        return;
    }
    for (int y = s.y0; y <= s.y1; ++y) {
        for (int x = s.x0; x <= s.x1; ++x)
            append(static_cast<std::size_t>(y) * perSide + x, makeEntry(id, x, y));
    }
}

void BodyGrid::takeCells(int id)
{
    const Slot& s = slots[static_cast<std::size_t>(id)];
    if (s.x0 == kOversize) {
        if (Entry* e = findOversize(id)) {
            *e = oversize.back();
            oversize.pop_back();
        }
        return;
    }
    for (int y = s.y0; y <= s.y1; ++y) {
        for (int x = s.x0; x <= s.x1; ++x)
            erase(static_cast<std::size_t>(y) * perSide + x, id);
    }
}

void BodyGrid::updateBoxInCells(int id)
{
    const Slot& s = slots[static_cast<std::size_t>(id)];
    auto update = [&](Entry* e) {
        if (!e)
            return;
        e->xmin = s.wxmin;
        e->xmax = s.wxmax;
        e->ymin = s.wymin;
        e->ymax = s.wymax;
    };
    if (s.x0 == kOversize) {
        update(findOversize(id));
        return;
    }
    for (int y = s.y0; y <= s.y1; ++y) {
        for (int x = s.x0; x <= s.x1; ++x)
            update(find(static_cast<std::size_t>(y) * perSide + x, id));
    }
}

namespace {

// A hint for a box of more cells than this would cost more than the misses it saves.
const int kHintCells = 8;

} // namespace

void BodyGrid::prefetchCells(const BRect& box) const
{
    const Range range = rangeOf(box);
    if (range.oversize || (range.x1 - range.x0 + 1) * (range.y1 - range.y0 + 1) > kHintCells)
        return;
    for (int y = range.y0; y <= range.y1; ++y) {
        const Cell* row = cells + static_cast<std::size_t>(y) * static_cast<std::size_t>(perSide);
        for (int x = range.x0; x <= range.x1; ++x) {
            const char* at = reinterpret_cast<const char*>(row + x);
            __builtin_prefetch(at);
            __builtin_prefetch(at + 64);
        }
    }
}

void BodyGrid::prefetchSlots(const BRect& box) const
{
    const Range range = rangeOf(box);
    if (range.oversize || (range.x1 - range.x0 + 1) * (range.y1 - range.y0 + 1) > kHintCells)
        return;
    for (int y = range.y0; y <= range.y1; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(perSide);
        for (int x = range.x0; x <= range.x1; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x);
            const Cell& cell = cells[at];
            const std::uint32_t count = cell.count;
            const std::uint32_t inlineCount = count < kInline ? count : kInline;
            for (std::uint32_t i = 0; i < inlineCount; ++i) {
                const Entry& e = cell.entries[i];
                if (overlap(box, e.xmin, e.xmax, e.ymin, e.ymax))
                    __builtin_prefetch(&slots[static_cast<std::size_t>(e.tag & kPlaceMask)]);
            }
            // A crowded cell's later entries: the list itself, whose entries are still on
            // their way, so their slots wait for the query.
            if (count > kInline)
                __builtin_prefetch(spillOf(at));
        }
    }
}
