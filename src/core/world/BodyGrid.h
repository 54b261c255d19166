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
// entries, each with a copy of its body's box: a neighbour whose box does not meet costs no
// trip beyond the cell. Only crowded cells spill their later entries into a list of their
// own. Each cell keeps its entries in the order they came (a removal moves the last entry
// into the gap), and box queries hand bodies out in that order.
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

    // Registers the body under its current box, or follows a change of the box. The node and
    // filing stamp the body records are copied as well.
    void file(Body* body);
    // Follows a change of the node or stamp of a body it holds (filed again, or taken out of
    // its node), so that the candidate query can skip the body itself.
    void noteNode(const Body* body)
    {
        if (!holds(body))
            return;
        Slot& s = slots[static_cast<std::size_t>(body->treeEntry.gridSlot)];
        s.node = body->quadTreeNode;
        s.stamp = body->treeEntry.stamp;
    }
    void remove(Body* body);
    bool holds(const Body* body) const;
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

private:
    struct Range {
        int x0, y0, x1, y1;
        bool oversize;
    };
    // A cell entry: the body's box and its place, with two flags telling whether the body
    // also lies in the cell to the left and the one below, so that a body spanning several of
    // the cells a query visits is taken in the first of them only.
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
    // What a query reads of a body that meets its box.
    struct Slot {
        Body* body;
        QuadTree* node;
        unsigned long long stamp;
    };
    // What filing reads: where the body was filed and under which box.
    struct Filed {
        float xmin, xmax, ymin, ymax;
        int x0, y0, x1, y1;
        bool oversize;
    };
    void layOut(float minX, float minY, float side);
    void releaseCells();
    Range rangeOf(const BRect& box) const;
    int cellIndex(float at, float origin) const;
    static bool overlap(const BRect& a, const Entry& b)
    {
        return !(a.ymin >= b.ymax || a.ymax <= b.ymin || a.xmin >= b.xmax || a.xmax <= b.xmin);
    }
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
    std::vector<Filed> filed;
    std::vector<int> freeSlots;
    float originX, originY, cellSize;
    float cellScale;  // 1 / cellSize when that is exact, else 0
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
        if (!overlap(box, e))
            return;
        const int id = static_cast<int>(e.tag & kPlaceMask);
        const Slot& s = slots[static_cast<std::size_t>(id)];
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
