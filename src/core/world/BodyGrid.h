#pragma once
#include <vector>

#include "core/util/BRect.h"
#include "core/world/Body.h"

class QuadTree;

// Uniform grid over the boxes of a tree's filed bodies: the candidate query looks at the
// few bodies in the cells a mover's box covers instead of every body of the nodes it
// overlaps. It keeps a copy of each box next to the others, so that looking at a body
// that turns out not to touch costs no trip to the body itself. The cells cover the tree's
// square (boxes reaching past it fall into the edge cells); bodies too large for a few
// hundred cells are kept in one list that every query looks through.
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
        Slot& s = slots[body->treeEntry.gridSlot];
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
    // under and its place (see placeOf). False, visiting nothing, when the box covers too many cells to be worth it; the
    // caller then searches the tree itself.
    template <typename Visit>
    bool visit(const BRect& box, Visit&& visitor) const;

private:
    struct Range {
        int x0, y0, x1, y1;
        bool oversize;
    };
    // What a query reads of a body, one cache line each.
    struct alignas(64) Slot {
        float xmin, xmax, ymin, ymax;
        int x0, y0, x1, y1;
        Body* body;
        QuadTree* node;
        unsigned long long stamp;
        bool oversize;
    };
    void layOut(float minX, float minY, float side);
    Range rangeOf(const BRect& box) const;
    int cellIndex(float at, float origin) const;
    static bool overlap(const BRect& a, const Slot& b)
    {
        return !(a.ymin >= b.ymax || a.ymax <= b.ymin || a.xmin >= b.xmax || a.xmax <= b.xmin);
    }
    // Renumbers the slots in the order the cells list them, so that bodies near each other
    // sit near each other in memory; the cell lists keep their order.
    void compact();
    void addCells(int id);
    void takeCells(int id);
    static void erase(std::vector<int>& list, int id);

    unsigned long long generationId;
    std::vector<Slot> slots;
    std::vector<int> freeSlots;
    float originX, originY, cellSize;
    int perSide;
    std::vector<std::vector<int>> cells;
    std::vector<int> oversize;
    // Filings since the last compact; a compact is due after a few rounds of every body moving.
    std::size_t filingsSinceCompact = 0;
    std::vector<int> renumbered;
};

template <typename Visit>
bool BodyGrid::visit(const BRect& box, Visit&& visitor) const
{
    const Range range = rangeOf(box);
    if (range.oversize)
        return false;
    for (int y = range.y0; y <= range.y1; ++y) {
        for (int x = range.x0; x <= range.x1; ++x) {
            for (int id : cells[static_cast<std::size_t>(y) * perSide + x]) {
                const Slot& s = slots[id];
                // A body in several of the visited cells is taken in the first of them only.
                if (x != (s.x0 > range.x0 ? s.x0 : range.x0) || y != (s.y0 > range.y0 ? s.y0 : range.y0))
                    continue;
                if (overlap(box, s))
                    visitor(s.body, s.node, s.stamp, id);
            }
        }
    }
    for (int id : oversize) {
        const Slot& s = slots[id];
        if (overlap(box, s))
            visitor(s.body, s.node, s.stamp, id);
    }
    return true;
}
