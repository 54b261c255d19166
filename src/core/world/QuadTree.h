#pragma once
#include <memory>
#include <vector>

#include "core/util/BRect.h"
#include "core/util/Plane.h"
#include "core/util/Ray.h"
#include "core/util/TraceResults.h"
#include "core/util/Vector.h"

class Body;
class BodyGrid;
class GameVar;
class IRenderer;

// Spatial index of a level's bodies: square nodes, each holding the bodies that fit
// inside it and in no smaller child. A body is filed at exactly one node and records it
// in Body::quadTreeNode.
class QuadTree {
public:
    // A leaf holding this many bodies splits at the next one, unless it lies maxDepth
    // levels below the root: many bodies piled on one spot must not split without end.
    static constexpr int splitThreshold = 21;
    static constexpr int maxDepth = 12;

    QuadTree();
    // Deletes the children and box; the filed bodies are not owned.
    virtual ~QuadTree();
    QuadTree(const QuadTree&) = delete;
    QuadTree& operator=(const QuadTree&) = delete;

    // False when depth < 0. Otherwise a square of side `size` around `centre` with
    // `depth` levels of children (depth 2 gives 21 nodes). Anything the node held before
    // is dropped first.
    virtual bool build(const Vector& centre, float size, int depth);
    // The level's tree: a square around every world corner of the bodies and the origin,
    // its side the larger side of that extent plus 16, built with `depth` levels.
    bool buildAround(const std::vector<Body*>& levelBodies, int depth = 2);
    // Takes the body out of this node's own list only; true even when it is not there.
    virtual bool remove(Body* body);
    // Files the body at the smallest node that contains it. False, with "insertion
    // failed at " and its position on standard output, when this node does not contain it.
    virtual bool insert(Body* body);
    // On the root: builds the tree again over a square that also holds the body (at least
    // twice as wide, so a body moving away does not rebuild it every step), files everything
    // it held again, splitting as a level load does, and then the body. False, changing
    // nothing, for a body with corners that are not numbers.
    bool growToHold(Body* body);
    // Removes the body from the node it records (if any) and inserts it again from here.
    // False when it no longer fits; the message is written only when a filed body drops out.
    virtual bool reinsert(Body* body);
    // Re-filing many bodies from several threads (the step files every moving body each step,
    // and most stay where they were). On the root, after prepareSharedQueries, and changing
    // nothing: whether reinsert would file the body again at the node it has and in the grid
    // cells it has, so that only its stamp and what the grid keeps of it change. Never while
    // nodes may split (a filing could then change the tree's shape). How to complete it goes
    // into `how` (InPlace flags below).
    enum InPlace : unsigned char { kBoxMoved = 1, kWidens = 2 };
    bool refilesInPlace(const Body* body, unsigned char* how) const;
    // Books such a filing in filing order, on one thread: returns the stamp reinsert would have
    // given the body, and does what reinsert would have done to the node's order and to the
    // grid's count of filings. The body itself is not touched.
    unsigned long long bookRefileInPlace(QuadTree* node, unsigned char how);
    // Completes a booked filing: the body's stamp and what the grid keeps of it. Safe on
    // several threads at once for different bodies, while nothing else files.
    void completeRefileInPlace(Body* body, unsigned long long stamp, unsigned char how);
    // Grid for debugging: alpha for this node, alpha - 100 for its children.
    virtual void debugDraw(float alpha);
    // Draws the bodies of every node whose box is not wholly outside the view.
    virtual void drawVisible(IRenderer* renderer);
    // Bodies in the renderer's view, appended to out; sets Body::inView. The view
    // statistics of this node are added to (resetViewStats before each collection).
    virtual void collectVisible(IRenderer* renderer, std::vector<Body*>& out);
    // Every world corner inside the closed square; a body without corners is contained.
    virtual bool contains(Body* body);
    // Open-interval overlap of the body's bounds with the node's box; dt is unused.
    virtual bool overlaps(Body* body, float dt);

    // Bodies whose boxes overlap the mover's, not both immovable, from the nodes the
    // mover's box overlaps. Appends to out; the mover itself may be among them. Not
    // reentrant (it marks the nodes it looks at).
    static void queryCandidates(QuadTree* root, Body* mover, std::vector<Body*>& out, float dt);

    // The same candidates in the same order as queryCandidates, each with its grid place, for
    // callers on several threads at once: it changes nothing in the tree. Call
    // prepareSharedQueries on one thread first, and again after the tree changes. False, with
    // nothing found, where only queryCandidates can answer (no grid, or a box of too many cells).
    struct SharedHit {
        int node;
        unsigned long long stamp;
        Body* body;
        int place;
    };
    bool queryCandidatesShared(const Body* mover, std::vector<SharedHit>& found) const;
    void prepareSharedQueries();
    // Moves with every change of any tree's shape (nodes made or deleted).
    static unsigned long long shapeChanges();
    void collectOverlappingNodes(Body* body, std::vector<QuadTree*>& out, float dt);
    // Filed bodies whose boxes overlap the box (open intervals), in the grid's cell order
    // (or the nodes' without a grid); the motion limit's sliding depends on that order.
    // With places, each body's grid place (gridPlaceOf) is appended there as well.
    void queryBox(const BRect& area, std::vector<Body*>& out, std::vector<int>* places = nullptr);
    // The root grid's places: small numbers, one per filed body and fixed while the tree's
    // filing does not change, so that a caller can keep figures per body in a plain array.
    // gridPlaceOf is -1 for a body the tree does not hold; every place is below gridPlaceCount.
    // Hints for a coming candidate or box query of the area on the root's grid (see
    // BodyGrid::prefetchCells): no effect on any result, nothing on other nodes.
    void prefetchCells(const BRect& area) const;
    void prefetchSlots(const BRect& area) const;
    int gridPlaceCount();
    int gridPlaceOf(const Body* body);
    // Bodies whose swept circle reaches the circle, in nodes the circle overlaps.
    void queryRadius(const Vector& centre, float radius, std::vector<Body*>& out);
    // Immovable bodies whose polygon the segment pierces (segments leaving z = 0).
    void querySegment(const Ray& ray, std::vector<Body*>& out);
    // Bodies whose polygon edges the segment crosses, in search order (not sorted).
    void trace(const Ray& ray, TraceResults& out, bool includeNonSolid);
    // The view query against explicit planes; collectVisible passes the renderer's frustum.
    void collectVisibleInPlanes(const std::vector<Plane*>& planes, std::vector<Body*>& out);
    void resetViewStats();

    void setSplittable(bool on);
    // Deletes the children and empties the lists; the square and box stay. The root's bodies
    // are not looked at (a level's are deleted before it is cleared); below the root, every
    // body of the subtree is left unfiled: no node recorded and out of the grid.
    void clear();

    // The node's square as a polygon at z 0: (-h, -h), (h, -h), (h, h), (-h, h) about the
    // centre, h = halfSize; all at the origin on a node that was never built.
    void squareCorners(Vector out[4]) const;

    // 1 outside, 2 straddling, 0 inside, from the box's corners at z 0.
    static int frustumTestBox(const BRect& box, const std::vector<Plane*>& planes);

    Vector centre;
    float halfSize;
    float size;
    std::vector<QuadTree*> children;  // owned; empty or four
    // Not owned. Removal fills the gap with the last entry, so the list itself is not in
    // filing order; every query hands out a node's bodies in filing order all the same.
    std::vector<Body*> bodies;
    std::vector<QuadTree*> scratchNodes;
    BRect* box;  // owned; null until the node is built
    GameVar* frustumcullVar;
    GameVar* frustumcull2Var;
    int nodesVisited;
    int bodiesInVisitedNodes;
    int bodiesVisible;
    bool splittable;
    // Levels below the root (0 at the root); a node at maxDepth never splits.
    int level;

private:
    struct Hit {
        int node;
        unsigned long long stamp;
        Body* body;
    };

    // The box around a body's world corners; `nothing` for a body without corners (contained
    // everywhere). A corner that is not a number makes every edge one, so it is contained nowhere.
    struct CornerExtent {
        float xmin, xmax, ymin, ymax;
        bool nothing;
        static CornerExtent of(const Body* body);
    };

    QuadTree* root() { return top; }
    BodyGrid& gridOfRoot();
    bool insertBody(Body* body);
    bool insertBody(Body* body, const CornerExtent& extent);
    bool containsExtent(const CornerExtent& extent) const;
    // From this node up, the first that holds the extent, when a walk from the root would come
    // down to it (see shortcut); null otherwise.
    QuadTree* nearestHolder(const CornerExtent& extent);
    // The node's own list only; the caller tells the grid.
    void fileHere(Body* body);
    void noteNodeInGrid(const Body* body);
    bool detach(Body* body);
    // Puts `bodies` back in filing order after removals.
    void restoreOrder();
    void queryCandidatesByNodes(Body* mover, std::vector<Body*>& out);
    // Also works out each node's `shortcut` (below).
    void numberNodes();
    bool visitedBy(Body* mover, unsigned long long mark, float dt);
    // Open-interval overlap of the box with the node's square, as overlaps.
    bool squareOverlaps(const BRect& b) const
    {
        return !(b.ymin >= squareMaxY || b.ymax <= squareMinY || b.xmin >= squareMaxX || b.xmax <= squareMinX);
    }
    void unfileSubtree(BodyGrid* from);
    void queryBoxByNodes(const BRect& area, std::vector<Body*>& out);
    void collectFiled(std::vector<Body*>& out);
    // Deletes the children and empties the lists without touching the bodies, which may be
    // gone already when a level is unloaded.
    void releaseNodes();
    void split();
    void makeChildren(int buildDepth);
    void collectVisibleFrom(const std::vector<Plane*>& planes, bool cull, bool cullBodies,
                            std::vector<Body*>& out, QuadTree* stats);
    void drawVisibleFrom(IRenderer* renderer, const std::vector<Plane*>& planes);

    QuadTree* parent;
    QuadTree* top;  // the root of this node's tree
    // The square's edges as containment and the box use them (centre -/+ halfSize).
    float squareMinX, squareMaxX, squareMinY, squareMaxY;
    // Every node from the root down to this one has a box, lies inside its parent's square and
    // shares no area with an earlier sibling. Then a box that meets this node's square meets
    // every ancestor's, and a walk from the root takes a corner box with area that this node
    // contains straight down to it: no earlier sibling can contain it as well. Floats can
    // break both (sibling squares that overlap by a rounding), so it is worked out, not assumed.
    bool shortcut;
    std::unique_ptr<BodyGrid> grid;  // at the root only, made on first use
    bool outOfOrder;
    // Set on the nodes a candidate query looks at: which query, and whether a walk from the
    // root would visit the node.
    unsigned long long queryMark;
    bool queryVisited;
    // Place in a pre-order walk of the tree, numbered at the root when the shape changed.
    int preorder;
    unsigned long long numberedAt;
    std::vector<Hit> hits;
};
