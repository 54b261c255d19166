#pragma once
#include <cstdint>
#include <vector>

#include "core/util/BRect.h"
#include "core/world/Body.h"

class QuadTree;

// Uniform grid over the boxes of a tree's filed bodies: the candidate query looks at the
// few bodies in the cells a mover's box covers instead of every body of the nodes it
// overlaps. The cells cover the tree's square (boxes reaching past it fall into the edge
// cells); bodies too large for a few hundred cells are kept in one list that every query
// looks through.
//
// A query is bound by memory trips, so a cell is one cache line holding its first few
// entries, each with a copy of its body's box widened by a little room: a neighbour whose
// widened box does not meet costs no trip beyond the cell, and a body that stays within the
// room (a resting one) is filed again without touching its cells. Whether a body that passes
// the widened box really meets is settled by its exact box, kept in its slot beside what the
// query reads of it anyway. Only crowded cells spill their later entries into a list of
// their own. Each cell keeps its entries in the order they came (a removal moves the last
// entry into the gap), and box queries hand bodies out in that order; a body's cells are
// those of its exact box.
class BodyGrid {
public:
    static constexpr float minCellSize = 16.0f;
    static constexpr int maxCellsPerSide = 512;
    static constexpr int maxCellsPerBody = 256;

    // Cells over the square from (minX, minY) with the given side.
    BodyGrid(float minX, float minY, float side);
    ~BodyGrid();
    BodyGrid(const BodyGrid&) = delete;
    BodyGrid& operator=(const BodyGrid&) = delete;

    // Re-files a body whose box changed in the grid that holds it, if any. The grid is
    // looked up among the live ones, so a body left over from a destroyed tree is harmless.
    static void boundsChanged(Body* body);

    // Counts, on the calling thread, every change of a box and every filing in any grid, so
    // that a pass which worked out candidates ahead knows whether they still hold.
    static unsigned long long editsOnThisThread() { return threadEdits; }

    // While one lives, boundsChanged does nothing on this thread: a pass moving bodies on
    // several threads files them afterwards, on one.
    struct FilingHeld {
        FilingHeld() { held = true; }
        ~FilingHeld() { held = false; }
        FilingHeld(const FilingHeld&) = delete;
        FilingHeld& operator=(const FilingHeld&) = delete;
    };

    // Registers the body under its current box, or follows a change of the box. The node and
    // filing stamp the body records are copied as well.
    void file(Body* body)
    {
        ++threadEdits;
        // Filed again under the same box (the step sweeps the box, then the tree files the
        // body at its node): only the node and stamp can have changed.
        if (holds(body)) {
            Slot& s = slots[static_cast<std::size_t>(body->treeEntry.gridSlot)];
            s.node = body->quadTreeNode;
            s.stamp = body->treeEntry.stamp;
            const BRect& box = *body->bounds;
            if (s.xmin == box.xmin && s.xmax == box.xmax && s.ymin == box.ymin && s.ymax == box.ymax)
                return;
        }
        fileBox(body);
    }
    // Follows a change of the node or stamp of a body it holds (filed again, or taken out of
    // its node), so that the candidate query can skip the body itself.
    void noteNode(const Body* body)
    {
        ++threadEdits;
        if (!holds(body))
            return;
        Slot& s = slots[static_cast<std::size_t>(body->treeEntry.gridSlot)];
        s.node = body->quadTreeNode;
        s.stamp = body->treeEntry.stamp;
    }
    // A filing of the body under its current box that changes nothing but what the grid keeps
    // of this body: the box covers the same cells (none of them oversize). boxMoved tells
    // whether the box differs from the one the slot holds, widens whether it leaves the widened
    // box its entries hold (they then take a new one).
    bool refilesInSlot(const Body* body, bool* boxMoved, bool* widens) const
    {
        if (!holds(body))
            return false;
        const Slot& s = slots[static_cast<std::size_t>(body->treeEntry.gridSlot)];
        const BRect& box = *body->bounds;
        const Range range = rangeOf(box);
        if (range.oversize || !sameCells(s, range))
            return false;
        *boxMoved = !(s.xmin == box.xmin && s.xmax == box.xmax && s.ymin == box.ymin && s.ymax == box.ymax);
        *widens = !(box.xmin >= s.wxmin && box.xmax <= s.wxmax && box.ymin >= s.wymin && box.ymax <= s.wymax);
        return true;
    }
    // Such a filing done later: the count of filings (which decides when the slots are laid out
    // again) moves now, on one thread and in filing order; fillSlot then copies the body's stamp
    // and box into its slot and, if it widens, its entries. fillSlot may run on several threads
    // at once for different bodies, while nothing else changes the grid.
    void bookSlotFiling(bool boxMoved)
    {
        ++threadEdits;
        if (boxMoved && ++filingsSinceCompact > 32 * slots.size() + 64)
            compact();
    }
    void fillSlot(const Body* body, bool widens)
    {
        const int id = body->treeEntry.gridSlot;
        Slot& s = slots[static_cast<std::size_t>(id)];
        const BRect& box = *body->bounds;
        s.stamp = body->treeEntry.stamp;
        s.xmin = box.xmin;
        s.xmax = box.xmax;
        s.ymin = box.ymin;
        s.ymax = box.ymax;
        if (widens) {
            widen(s);
            updateBoxInCells(id);
        }
    }
    void remove(Body* body);
    bool holds(const Body* body) const { return body->treeEntry.gridGeneration == generationId; }
    // A body's place: a small number, fixed while it is held, below placeCount; -1 when the
    // body is not held.
    int placeOf(const Body* body) const { return holds(body) ? body->treeEntry.gridSlot : -1; }
    int placeCount() const { return static_cast<int>(slots.size()); }
    // Forgets every body.
    void clear();
    // Forgets every body and lays the cells out over a new square, as a new grid would; cells
    // of the same count keep their storage, so a tree built again does not allocate them anew.
    void relayout(float minX, float minY, float side);

    // Calls visit(body, node, stamp, place) once for every registered body whose box overlaps
    // the box (open intervals, as Body::boundsOverlap), with the node and stamp it was filed
    // under and its place (see placeOf). False, visiting nothing, when the box covers too many
    // cells to be worth it; the caller then searches the tree itself.
    template <typename Visit>
    bool visit(const BRect& box, Visit&& visitor) const;

    // Hints for a coming visit of the box, with no effect on any result. A query waits on its
    // first load of each cell and of each met body's slot; a caller that knows its coming
    // boxes asks for the cells a few queries early, and for the slots (which needs the cells
    // in) a query or so later. Nothing is asked for boxes of many cells.
    void prefetchCells(const BRect& box) const;
    void prefetchSlots(const BRect& box) const;

private:
    static thread_local unsigned long long threadEdits;
    static thread_local bool held;
    // Cells in the order of a box's edges; `oversize` for a box of too many cells (or with
    // edges that are not numbers).
    struct Range {
        int x0, x1, y0, y1;
        bool oversize;
    };
    // A cell entry: the body's widened box and its place, with two flags telling whether the
    // body also lies in the cell to the left and the one below, so that a body spanning several
    // of the cells a query visits is taken in the first of them only.
    struct Entry {
        float xmin, xmax, ymin, ymax;
        std::uint32_t tag;
    };
    static constexpr std::uint32_t kLeft = 1u << 30;
    static constexpr std::uint32_t kBelow = 1u << 31;
    static constexpr std::uint32_t kPlaceMask = kLeft - 1;
    static constexpr int kInline = 6;
    struct alignas(128) Cell {
        std::uint32_t count;  // inline entries first, the rest in the cell's spill list
        Entry entries[kInline];
    };
    static_assert(sizeof(Cell) == 128, "a cell is a pair of cache lines");
    // Everything the grid keeps of a body, in one cache line: what a query reads of a body
    // whose entry meets its box first, then what filing reads.
    struct alignas(64) Slot {
        Body* body;
        QuadTree* node;
        unsigned long long stamp;
        float xmin, xmax, ymin, ymax;      // the box it was filed under
        float wxmin, wxmax, wymin, wymax;  // the widened box its entries hold
        std::int16_t x0, x1, y0, y1;       // its cells; all -1 while it is oversize
    };
    static_assert(sizeof(Slot) == 64, "a slot is a cache line");
    static_assert(maxCellsPerSide < 32767, "cells fit a slot");
    void layOut(float minX, float minY, float side);
    void releaseCells();
    Range rangeOf(const BRect& box) const;
    static bool sameCells(const Slot& s, const Range& r)
    {
        return r.oversize ? s.x0 < 0 : (s.x0 == r.x0 && s.x1 == r.x1 && s.y0 == r.y0 && s.y1 == r.y1);
    }
    static bool overlap(const BRect& a, float xmin, float xmax, float ymin, float ymax)
    {
        return !(a.ymin >= ymax || a.ymax <= ymin || a.xmin >= xmax || a.xmax <= xmin);
    }
    // The box, its widened copy and its cells, as the slot of a body filed under them.
    void place(Slot& s, const BRect& box, const Range& range) const;
    void widen(Slot& s) const;
    // file() for a body that is new to the grid or whose box changed.
    void fileBox(Body* body);
    // Renumbers the slots in the order the cells list them, so that bodies near each other
    // sit near each other in memory; the cells keep their order.
    void compact();
    void addCells(int id);
    void takeCells(int id);
    void updateBoxInCells(int id);
    Entry* spillOf(std::size_t cell) { return spills[static_cast<std::size_t>(spillAt[cell])].data(); }
    const Entry* spillOf(std::size_t cell) const
    {
        return spills[static_cast<std::size_t>(spillAt[cell])].data();
    }
    void append(std::size_t cell, const Entry& entry);
    void erase(std::size_t cell, int id);
    Entry* find(std::size_t cell, int id);
    Entry* findOversize(int id);
    Entry makeEntry(int id, int x, int y) const;

    unsigned long long generationId;
    std::vector<Slot> slots;
    std::vector<int> freeSlots;
    float originX, originY, cellSize;
    float cellScale;  // 1 / cellSize when that is exact, else 0
    float lastCell;   // perSide - 1
    // How far a box may move or grow beyond the one its entries hold before they are told.
    float room;
    alignas(16) float edgeOrigin[4];  // originX, originX, originY, originY: a box's edges in order
    int perSide;
    // perSide * perSide cells in rows from the bottom, mapped zeroed from the system so that a
    // large level's mostly empty grid costs no clearing.
    Cell* cells = nullptr;
    std::size_t cellCount = 0;
    // Per cell, its spill list's index in spills, or -1 while its entries fit inline.
    std::vector<int> spillAt;
    std::vector<std::vector<Entry>> spills;
    std::vector<int> freeSpills;
    std::vector<Entry> oversize;
    // Filings since the last compact; a compact is due after a few rounds of every body moving.
    std::size_t filingsSinceCompact = 0;
    std::vector<int> renumbered;
    std::vector<std::size_t> occupied;
};

template <typename Visit>
bool BodyGrid::visit(const BRect& box, Visit&& visitor) const
{
    const Range range = rangeOf(box);
    if (range.oversize)
        return false;
    auto look = [&](const Entry& e, bool skipLeft, bool skipBelow) {
        if ((skipLeft && (e.tag & kLeft)) || (skipBelow && (e.tag & kBelow)))
            return;
        if (!overlap(box, e.xmin, e.xmax, e.ymin, e.ymax))
            return;
        const int id = static_cast<int>(e.tag & kPlaceMask);
        const Slot& s = slots[static_cast<std::size_t>(id)];
        if (!overlap(box, s.xmin, s.xmax, s.ymin, s.ymax))
            return;
        visitor(s.body, s.node, s.stamp, id);
    };
    for (int y = range.y0; y <= range.y1; ++y) {
        const bool skipBelow = y > range.y0;
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(perSide);
        for (int x = range.x0; x <= range.x1; ++x) {
            const bool skipLeft = x > range.x0;
            const std::size_t at = row + static_cast<std::size_t>(x);
            const Cell& cell = cells[at];
            const std::uint32_t count = cell.count;
            const std::uint32_t inlineCount = count < kInline ? count : kInline;
            for (std::uint32_t i = 0; i < inlineCount; ++i)
                look(cell.entries[i], skipLeft, skipBelow);
            if (count > kInline) {
                const Entry* spill = spillOf(at);
                for (std::uint32_t i = 0; i < count - kInline; ++i)
                    look(spill[i], skipLeft, skipBelow);
            }
        }
    }
    for (const Entry& e : oversize)
        look(e, false, false);
    return true;
}
