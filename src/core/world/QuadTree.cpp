#include "core/world/QuadTree.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/console/GameVar.h"
#include "core/util/Geometry.h"
#include "core/world/Body.h"
#include "core/world/BodyGrid.h"
#include "core/world/BodyGeometry.h"
#include "presentation/render/Frustum.h"
#include "presentation/render/IRenderer.h"

namespace {

unsigned long long filingCounter = 0;
unsigned long long candidateQueryCounter = 0;
// Counts every change of any tree's shape (nodes made or deleted); a root numbers its nodes
// again when it sees the count move.
unsigned long long shapeCounter = 0;

// Candidate hits in the order of the walk from the root, each node's in filing order. A handful
// of hits: insertion sort.
template <typename Hits>
void sortByWalkAndFiling(Hits& hits)
{
    for (std::size_t i = 1; i < hits.size(); ++i) {
        const auto h = hits[i];
        std::size_t j = i;
        while (j > 0 && (hits[j - 1].node > h.node || (hits[j - 1].node == h.node && hits[j - 1].stamp > h.stamp))) {
            hits[j] = hits[j - 1];
            --j;
        }
        hits[j] = h;
    }
}

} // namespace

QuadTree::QuadTree()
    : halfSize(0), size(0), box(nullptr),
      frustumcullVar(nullptr), frustumcull2Var(nullptr),
      nodesVisited(0), bodiesInVisitedNodes(0), bodiesVisible(0),
      splittable(true), level(0), parent(nullptr), top(this), squareMinX(0), squareMaxX(0), squareMinY(0),
      squareMaxY(0), shortcut(false), outOfOrder(false), queryMark(0), queryVisited(false), preorder(0), numberedAt(0)
{
}

QuadTree::~QuadTree()
{
    for (QuadTree* child : children)
        delete child;
    children.clear();
    delete box;
}

bool QuadTree::build(const Vector& newCentre, float newSize, int buildDepth)
{
    if (buildDepth < 0)
        return false;

    // A second build must not leave eight children or the old square's bodies behind.
    clear();
    delete box;

    // A level's tree has hundreds of nodes: the children take their parent's variables
    // instead of looking them up by name.
    if (parent) {
        frustumcullVar = parent->frustumcullVar;
        frustumcull2Var = parent->frustumcull2Var;
    } else {
        frustumcullVar = getGameVar("frustumcull");
        frustumcull2Var = getGameVar("frustumcull2");
    }

    centre.setXY(newCentre.x, newCentre.y);
    size = newSize;
    halfSize = newSize / 2;
    squareMinX = centre.x - halfSize;
    squareMaxX = centre.x + halfSize;
    squareMinY = centre.y - halfSize;
    squareMaxY = centre.y + halfSize;

    box = new BRect();
    box->centreX = centre.x;
    box->centreY = centre.y;
    box->left = box->right = box->bottom = box->top = halfSize;
    box->sweptLeft = box->sweptRight = box->sweptBottom = box->sweptTop = halfSize;
    box->updateEdges();
    // The grid's cells follow the square: one made for an earlier square is laid out again
    // (reusing its storage), otherwise one is made when first needed.
    if (grid)
        grid->relayout(centre.x - halfSize, centre.y - halfSize, size);

    if (buildDepth > 0)
        makeChildren(buildDepth - 1);
    return true;
}

bool QuadTree::buildAround(const std::vector<Body*>& levelBodies, int buildDepth)
{
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (const Body* body : levelBodies) {
        for (const Vector& v : body->worldVertices) {
            xmin = std::min(xmin, v.x);
            xmax = std::max(xmax, v.x);
            ymin = std::min(ymin, v.y);
            ymax = std::max(ymax, v.y);
        }
    }
    const Vector middle((xmin + xmax) / 2, (ymin + ymax) / 2, 0);
    return build(middle, std::max(xmax - xmin, ymax - ymin) + 16, buildDepth);
}

void QuadTree::makeChildren(int buildDepth)
{
    ++shapeCounter;
    const float q = size / 4;
    const Vector centres[4] = {
        Vector(centre.x - q, centre.y + q, 0),
        Vector(centre.x + q, centre.y + q, 0),
        Vector(centre.x - q, centre.y - q, 0),
        Vector(centre.x + q, centre.y - q, 0),
    };
    for (const Vector& childCentre : centres) {
        QuadTree* child = new QuadTree();
        child->splittable = splittable;
        child->level = level + 1;
        child->parent = this;
        child->top = top;
        if (child->build(childCentre, halfSize, buildDepth))
            children.push_back(child);
        else
            delete child;
    }
}

BodyGrid& QuadTree::gridOfRoot()
{
    QuadTree* top = root();
    if (!top->grid)
        top->grid.reset(new BodyGrid(top->centre.x - top->halfSize, top->centre.y - top->halfSize, top->size));
    return *top->grid;
}

bool QuadTree::remove(Body* body)
{
    if (detach(body)) {
        QuadTree* top = root();
        if (top->grid)
            top->grid->remove(body);
    }
    return true;
}

bool QuadTree::detach(Body* body)
{
    int slot = body->treeEntry.slot;
    const int count = static_cast<int>(bodies.size());
    if (slot < 0 || slot >= count || bodies[slot] != body) {
        auto it = std::find(bodies.begin(), bodies.end(), body);
        if (it == bodies.end())
            return false;
        slot = static_cast<int>(it - bodies.begin());
    }
    if (slot != count - 1) {
        bodies[slot] = bodies.back();
        bodies[slot]->treeEntry.slot = slot;
        outOfOrder = true;
    }
    bodies.pop_back();
    body->treeEntry.slot = -1;
    // The callers take the body out of the grid or file it there again.
    if (body->quadTreeNode == this)
        body->quadTreeNode = nullptr;
    return true;
}

void QuadTree::fileHere(Body* body)
{
    body->treeEntry.stamp = ++filingCounter;
    body->treeEntry.slot = static_cast<int>(bodies.size());
    bodies.push_back(body);
    body->quadTreeNode = this;
}

void QuadTree::noteNodeInGrid(const Body* body)
{
    QuadTree* top = root();
    if (top->grid)
        top->grid->noteNode(body);
}

void QuadTree::restoreOrder()
{
    if (!outOfOrder)
        return;
    std::sort(bodies.begin(), bodies.end(),
              [](const Body* a, const Body* b) { return a->treeEntry.stamp < b->treeEntry.stamp; });
    for (std::size_t i = 0; i < bodies.size(); ++i)
        bodies[i]->treeEntry.slot = static_cast<int>(i);
    outOfOrder = false;
}

bool QuadTree::insert(Body* body)
{
    if (insertBody(body)) {
        gridOfRoot().file(body);
        return true;
    }
    std::cout << "insertion failed at " << body->pos.toString() << std::endl;
    return false;
}

bool QuadTree::insertBody(Body* body)
{
    return insertBody(body, CornerExtent::of(body));
}

bool QuadTree::insertBody(Body* body, const CornerExtent& extent)
{
    if (!containsExtent(extent))
        return false;

    if (children.empty()) {
        if (static_cast<int>(bodies.size()) < splitThreshold || !splittable || body->entity
            || level >= maxDepth) {
            fileHere(body);
            return true;
        }
        split();
    }

    for (QuadTree* child : children) {
        if (child->containsExtent(extent))
            return child->insertBody(body, extent);
    }

    fileHere(body);
    return true;
}

void QuadTree::split()
{
    restoreOrder();
    makeChildren(0);
    std::vector<Body*> held;
    held.swap(bodies);
    for (Body* body : held) {
        insertBody(body);
        noteNodeInGrid(body);
    }
}

bool QuadTree::reinsert(Body* body)
{
    QuadTree* old = body->quadTreeNode;
    const bool wasFiled = old != nullptr;
    const CornerExtent extent = CornerExtent::of(body);
    QuadTree* from = this;
    if (old) {
        // Within one tree the grid keeps the body; only its node changes.
        if (old->top == top) {
            // A body usually stays where it was or near it. The walk from the root would come
            // down to the nearest node above it that still contains it (see shortcut), so the
            // walk can start there; a box without area could belong to two siblings.
            if (this == top && extent.xmin < extent.xmax && extent.ymin < extent.ymax) {
                if (numberedAt != shapeCounter)
                    numberNodes();
                if (QuadTree* holder = old->nearestHolder(extent))
                    from = holder;
            }
            old->detach(body);
        } else {
            old->remove(body);
        }
    }
    if (from->insertBody(body, extent)) {
        gridOfRoot().file(body);
        return true;
    }
    if (top->grid)
        top->grid->remove(body);
    // A body that has left the tree fails again every step; say so once.
    body->quadTreeNode = nullptr;
    if (wasFiled)
        std::cout << "insertion failed at " << body->pos.toString() << std::endl;
    return false;
}

bool QuadTree::refilesInPlace(const Body* body, unsigned char* how) const
{
    if (parent || !grid || numberedAt != shapeCounter)
        return false;
    QuadTree* old = body->quadTreeNode;
    if (!old || old->top != this)
        return false;
    // As reinsert: from the nearest node above that still holds the body, down through the
    // first child that holds it; the walk must end at the node it has.
    const CornerExtent extent = CornerExtent::of(body);
    if (!(extent.xmin < extent.xmax && extent.ymin < extent.ymax))
        return false;
    const QuadTree* holder = old->nearestHolder(extent);
    if (!holder)
        return false;
    const QuadTree* at = holder;
    for (;;) {
        if (at->children.empty()) {
            if (at->splittable && !body->entity && at->level < maxDepth)
                return false;
            break;
        }
        const QuadTree* next = nullptr;
        for (const QuadTree* child : at->children) {
            if (child->containsExtent(extent)) {
                next = child;
                break;
            }
        }
        if (!next)
            break;
        at = next;
    }
    bool boxMoved = false, widens = false;
    if (at != old || !grid->refilesInSlot(body, &boxMoved, &widens))
        return false;
    *how = static_cast<unsigned char>((boxMoved ? kBoxMoved : 0) | (widens ? kWidens : 0));
    return true;
}

unsigned long long QuadTree::bookRefileInPlace(QuadTree* node, unsigned char how)
{
    // reinsert takes the body out and files it at the end: its node's list is out of order.
    node->outOfOrder = true;
    grid->bookSlotFiling((how & kBoxMoved) != 0);
    return ++filingCounter;
}

void QuadTree::completeRefileInPlace(Body* body, unsigned long long stamp, unsigned char how)
{
    body->treeEntry.stamp = stamp;
    grid->fillSlot(body, (how & kWidens) != 0);
}

void QuadTree::collectFiled(std::vector<Body*>& out)
{
    restoreOrder();
    out.insert(out.end(), bodies.begin(), bodies.end());
    for (QuadTree* child : children)
        child->collectFiled(out);
}

bool QuadTree::growToHold(Body* body)
{
    if (parent || !box)
        return false;
    float xmin = centre.x - halfSize, xmax = centre.x + halfSize;
    float ymin = centre.y - halfSize, ymax = centre.y + halfSize;
    for (const Vector& v : body->worldVertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y))
            return false;
        xmin = std::min(xmin, v.x);
        xmax = std::max(xmax, v.x);
        ymin = std::min(ymin, v.y);
        ymax = std::max(ymax, v.y);
    }
    std::vector<Body*> held;
    collectFiled(held);
    for (Body* filed : held)
        filed->quadTreeNode = nullptr;
    if (std::find(held.begin(), held.end(), body) == held.end())
        held.push_back(body);

    const float side = std::max(std::max(xmax - xmin, ymax - ymin) + 16.0f, 2.0f * size);
    const bool wasSplittable = splittable;
    build(Vector((xmin + xmax) / 2, (ymin + ymax) / 2, 0), side, 2);
    setSplittable(true);
    bool filedAll = true;
    for (Body* b : held)
        filedAll = insert(b) && filedAll;
    setSplittable(wasSplittable);
    return filedAll;
}

void QuadTree::squareCorners(Vector out[4]) const
{
    out[0].setXYZ(squareMinX, squareMinY, 0.0f);
    out[1].setXYZ(squareMaxX, squareMinY, 0.0f);
    out[2].setXYZ(squareMaxX, squareMaxY, 0.0f);
    out[3].setXYZ(squareMinX, squareMaxY, 0.0f);
}

bool QuadTree::contains(Body* body)
{
    return containsExtent(CornerExtent::of(body));
}

// Filing asks every node on the way down whether it holds the body: the corners are read once.
QuadTree::CornerExtent QuadTree::CornerExtent::of(const Body* body)
{
    CornerExtent e{0, 0, 0, 0, true};
    const CornerList& corners = body->worldVertices;
    if (corners.empty())
        return e;
    e.nothing = false;
    bool notNumber = false;
#ifdef __SSE2__
    // x and y side by side: both extremes of both in one pass.
    auto xy = [](const Vector& v) { return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v.x)); };
    __m128 low = xy(corners[0]);
    __m128 high = low;
    __m128 odd = _mm_setzero_ps();
    for (const Vector& v : corners) {
        const __m128 p = xy(v);
        low = _mm_min_ps(p, low);
        high = _mm_max_ps(p, high);
        odd = _mm_or_ps(odd, _mm_cmpunord_ps(p, p));
    }
    alignas(16) float lows[4], highs[4];
    _mm_store_ps(lows, low);
    _mm_store_ps(highs, high);
    e.xmin = lows[0];
    e.ymin = lows[1];
    e.xmax = highs[0];
    e.ymax = highs[1];
    notNumber = (_mm_movemask_ps(odd) & 3) != 0;
#else
    e.xmin = e.xmax = corners[0].x;
    e.ymin = e.ymax = corners[0].y;
    for (const Vector& v : corners) {
        notNumber |= std::isnan(v.x) || std::isnan(v.y);
        e.xmin = std::min(e.xmin, v.x);
        e.xmax = std::max(e.xmax, v.x);
        e.ymin = std::min(e.ymin, v.y);
        e.ymax = std::max(e.ymax, v.y);
    }
#endif
    // A corner that is not a number is never contained.
    if (notNumber)
        e.xmin = e.xmax = e.ymin = e.ymax = std::numeric_limits<float>::quiet_NaN();
    return e;
}

QuadTree* QuadTree::nearestHolder(const CornerExtent& extent)
{
    QuadTree* holder = this;
    while (holder && !holder->containsExtent(extent))
        holder = holder->parent;
    return holder && holder->shortcut ? holder : nullptr;
}

bool QuadTree::containsExtent(const CornerExtent& e) const
{
    if (e.nothing)
        return true;
    // Every corner inside the closed square exactly when the extreme ones are.
    return e.xmin >= squareMinX && e.xmax <= squareMaxX && e.ymin >= squareMinY && e.ymax <= squareMaxY;
}

bool QuadTree::overlaps(Body* body, float dt)
{
    if (!box)
        return false;
    const BRect& b = *body->bounds;
    return !(b.ymin >= box->ymax || b.ymax <= box->ymin || b.xmin >= box->xmax || b.xmax <= box->xmin);
}

void QuadTree::collectOverlappingNodes(Body* body, std::vector<QuadTree*>& out, float dt)
{
    if (!overlaps(body, dt))
        return;
    out.push_back(this);
    for (QuadTree* child : children)
        child->collectOverlappingNodes(body, out, dt);
}

// The bodies come from the grid, but only those filed at a node the mover's box overlaps
// count (and whose ancestors it overlaps: the nodes a walk from the root would visit), in the
// order of that walk (node by node in pre-order, each in filing order): the same candidates in
// the same order as looking through every body of those nodes.
void QuadTree::queryCandidates(QuadTree* root, Body* mover, std::vector<Body*>& out, float dt)
{
    // Without a grid, or for a box too large for it: the walk itself.
    auto byNodes = [&] {
        root->scratchNodes.clear();
        root->collectOverlappingNodes(mover, root->scratchNodes, dt);
        root->queryCandidatesByNodes(mover, out);
    };
    if (root->parent || !root->grid) {
        byNodes();
        return;
    }
    if (root->numberedAt != shapeCounter)
        root->numberNodes();
    const unsigned long long mark = ++candidateQueryCounter;
    const bool moverImmovable = mover->isImmovable();
    std::vector<Hit>& hits = root->hits;
    hits.clear();
    // The grid has already compared the boxes, exactly as Body::boundsOverlap does, and
    // knows each body's node and stamp: only bodies that pass are looked at themselves.
    const BRect& moverBox = *mover->bounds;
    const bool searched = root->grid->visit(moverBox, [&](Body* body, QuadTree* node, unsigned long long stamp, int) {
        if (!node)
            return;
        if (node->shortcut ? !node->squareOverlaps(moverBox) : !node->visitedBy(mover, mark, dt))
            return;
        if (moverImmovable && body->isImmovable())
            return;
        hits.push_back({node->preorder, stamp, body});
    });
    if (!searched) {
        byNodes();
        return;
    }
    sortByWalkAndFiling(hits);
    for (const Hit& h : hits)
        out.push_back(h.body);
}

unsigned long long QuadTree::shapeChanges()
{
    return shapeCounter;
}

void QuadTree::prepareSharedQueries()
{
    if (!parent && grid && numberedAt != shapeCounter)
        numberNodes();
}

bool QuadTree::queryCandidatesShared(const Body* mover, std::vector<SharedHit>& found) const
{
    found.clear();
    if (parent || !grid || numberedAt != shapeCounter)
        return false;
    const bool moverImmovable = mover->isImmovable();
    const BRect& moverBox = *mover->bounds;
    // Whether a walk from the root over the nodes the box overlaps reaches the node, as
    // visitedBy works it out, without keeping the answer in the nodes.
    auto reached = [&moverBox](const QuadTree* node) {
        for (; node; node = node->parent) {
            const BRect* b = node->box;
            if (!b || moverBox.ymin >= b->ymax || moverBox.ymax <= b->ymin || moverBox.xmin >= b->xmax ||
                moverBox.xmax <= b->xmin)
                return false;
        }
        return true;
    };
    const bool searched =
        grid->visit(moverBox, [&](Body* body, QuadTree* node, unsigned long long stamp, int place) {
            if (!node)
                return;
            if (node->shortcut ? !node->squareOverlaps(moverBox) : !reached(node))
                return;
            if (moverImmovable && body->isImmovable())
                return;
            found.push_back({node->preorder, stamp, body, place});
        });
    if (!searched) {
        found.clear();
        return false;
    }
    sortByWalkAndFiling(found);
    return true;
}

void QuadTree::numberNodes()
{
    int next = 0;
    shortcut = box != nullptr;
    std::vector<QuadTree*> stack{this};
    while (!stack.empty()) {
        QuadTree* node = stack.back();
        stack.pop_back();
        node->preorder = next++;
        for (std::size_t i = 0; i < node->children.size(); ++i) {
            QuadTree* child = node->children[i];
            bool ok = node->shortcut && child->box && child->squareMinX >= node->squareMinX &&
                      child->squareMaxX <= node->squareMaxX && child->squareMinY >= node->squareMinY &&
                      child->squareMaxY <= node->squareMaxY;
            for (std::size_t j = 0; ok && j < i; ++j) {
                const QuadTree* earlier = node->children[j];
                ok = earlier->squareMaxX <= child->squareMinX || earlier->squareMinX >= child->squareMaxX ||
                     earlier->squareMaxY <= child->squareMinY || earlier->squareMinY >= child->squareMaxY;
            }
            child->shortcut = ok;
        }
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            stack.push_back(*it);
    }
    numberedAt = shapeCounter;
}

void QuadTree::queryBox(const BRect& area, std::vector<Body*>& out, std::vector<int>* places)
{
    if (!parent && grid) {
        const bool searched = places ? grid->visit(area,
                                                   [&](Body* body, QuadTree*, unsigned long long, int place) {
                                                       out.push_back(body);
                                                       places->push_back(place);
                                                   })
                                     : grid->visit(area, [&](Body* body, QuadTree*, unsigned long long, int) {
                                           out.push_back(body);
                                       });
        if (searched)
            return;
    }
    const std::size_t first = out.size();
    queryBoxByNodes(area, out);
    if (places) {
        for (std::size_t i = first; i < out.size(); ++i)
            places->push_back(gridPlaceOf(out[i]));
    }
}

void QuadTree::prefetchCells(const BRect& area) const
{
    if (!parent && grid)
        grid->prefetchCells(area);
}

void QuadTree::prefetchSlots(const BRect& area) const
{
    if (!parent && grid)
        grid->prefetchSlots(area);
}

int QuadTree::gridPlaceCount()
{
    QuadTree* top = root();
    return top->grid ? top->grid->placeCount() : 0;
}

int QuadTree::gridPlaceOf(const Body* body)
{
    QuadTree* top = root();
    return top->grid ? top->grid->placeOf(body) : -1;
}

void QuadTree::queryBoxByNodes(const BRect& area, std::vector<Body*>& out)
{
    if (!box || area.ymin >= box->ymax || area.ymax <= box->ymin || area.xmin >= box->xmax || area.xmax <= box->xmin)
        return;
    // In filing order, as restoreOrder would put them: the list's own order is only what the
    // removals left (and this query may run on several threads, so it cannot sort the list).
    const std::size_t first = out.size();
    for (Body* body : bodies) {
        const BRect& b = *body->bounds;
        if (!(area.ymin >= b.ymax || area.ymax <= b.ymin || area.xmin >= b.xmax || area.xmax <= b.xmin))
            out.push_back(body);
    }
    if (outOfOrder)
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                  [](const Body* a, const Body* b) { return a->treeEntry.stamp < b->treeEntry.stamp; });
    for (QuadTree* child : children)
        child->queryBoxByNodes(area, out);
}

// Whether a walk from the root over the nodes the mover's box overlaps reaches this node; each
// node is worked out once per query.
bool QuadTree::visitedBy(Body* mover, unsigned long long mark, float dt)
{
    if (queryMark == mark)
        return queryVisited;
    const bool reached = !parent || parent->visitedBy(mover, mark, dt);
    queryMark = mark;
    queryVisited = reached && overlaps(mover, dt);
    return queryVisited;
}

void QuadTree::queryCandidatesByNodes(Body* mover, std::vector<Body*>& out)
{
    const bool moverImmovable = mover->isImmovable();
    for (QuadTree* node : scratchNodes) {
        node->restoreOrder();
        for (Body* body : node->bodies) {
            if (moverImmovable && body->isImmovable())
                continue;
            if (mover->boundsOverlap(body))
                out.push_back(body);
        }
    }
}

void QuadTree::queryRadius(const Vector& point, float radius, std::vector<Body*>& out)
{
    if (!box)
        return;
    // The circle-polygon test specialised to this axis-aligned square: the distance from
    // the centre to the nearest point of the square, boundary and inside included.
    const float dx = std::max(std::fabs(point.x - centre.x) - halfSize, 0.0f);
    const float dy = std::max(std::fabs(point.y - centre.y) - halfSize, 0.0f);
    if (!(dx * dx + dy * dy <= radius * radius))
        return;
    restoreOrder();
    for (Body* body : bodies) {
        const float reach = body->sweptRadius + radius;
        if (reach * reach >= distanceSquared2D(point, body->projectedPos))
            out.push_back(body);
    }
    for (QuadTree* child : children)
        child->queryRadius(point, radius, out);
}

void QuadTree::querySegment(const Ray& ray, std::vector<Body*>& out)
{
    if (!box)
        return;
    Vector square[4];
    squareCorners(square);
    if (!segmentPolygonPlaneHit(ray, CornerSpan(square, 4), nullptr))
        return;
    restoreOrder();
    for (Body* body : bodies) {
        if (body->isImmovable() && segmentPolygonPlaneHit(ray, body->worldVertices, nullptr))
            out.push_back(body);
    }
    for (QuadTree* child : children)
        child->querySegment(ray, out);
}

namespace {

// Liang-Barsky clipping of the segment against the closed square in x and y.
bool segmentTouchesSquare(const Vector& a, const Vector& b, const Vector& centre, float halfSize)
{
    float enter = 0.0f;
    float leave = 1.0f;
    const float from[2] = {a.x, a.y};
    const float delta[2] = {b.x - a.x, b.y - a.y};
    const float low[2] = {centre.x - halfSize, centre.y - halfSize};
    const float high[2] = {centre.x + halfSize, centre.y + halfSize};
    for (int axis = 0; axis < 2; ++axis) {
        if (delta[axis] == 0.0f) {
            if (from[axis] < low[axis] || from[axis] > high[axis])
                return false;
            continue;
        }
        float t0 = (low[axis] - from[axis]) / delta[axis];
        float t1 = (high[axis] - from[axis]) / delta[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

} // namespace

void QuadTree::trace(const Ray& ray, TraceResults& out, bool includeNonSolid)
{
    if (!box)
        return;
    // The square as a closed box: a segment that starts or ends on its edge, or runs along it,
    // still searches it; a body filed on the far side of a node boundary would be missed otherwise.
    if (!segmentTouchesSquare(ray.start, ray.end, centre, halfSize))
        return;
    float t;
    Vector point;
    restoreOrder();
    for (Body* body : bodies) {
        if (!body->solid && !includeNonSolid)
            continue;
        if (!segmentPolygonHit(ray, body->worldVertices, &t, point))
            continue;
        TraceResult* hit = new TraceResult();
        hit->fraction = t;
        hit->distanceSquared = distanceSquared2D(ray.start, point);
        hit->point = point;
        hit->body = body;
        out.results.push_back(hit);
    }
    for (QuadTree* child : children)
        child->trace(ray, out, includeNonSolid);
}

// classifyPointsAgainstPlanes on the four corners at z 0, without building a corner
// list for every node of every frame.
int QuadTree::frustumTestBox(const BRect& rect, const std::vector<Plane*>& planes)
{
    const float xs[4] = {rect.xmin, rect.xmax, rect.xmax, rect.xmin};
    const float ys[4] = {rect.ymax, rect.ymax, rect.ymin, rect.ymin};
    int result = 0;
    for (const Plane* plane : planes) {
        int inFront = 0;
        for (int i = 0; i < 4; ++i) {
            if (plane->normal.x * xs[i] + plane->normal.y * ys[i] - plane->distance >= 0)
                ++inFront;
        }
        if (inFront == 0)
            return 1;
        if (inFront < 4)
            result = 2;
    }
    return result;
}

void QuadTree::collectVisible(IRenderer* renderer, std::vector<Body*>& out)
{
    collectVisibleInPlanes(renderer->frustum()->planes, out);
}

void QuadTree::collectVisibleInPlanes(const std::vector<Plane*>& planes, std::vector<Body*>& out)
{
    const bool cull = frustumcullVar && frustumcullVar->intValue != 0;
    const bool cullBodies = frustumcull2Var && frustumcull2Var->intValue != 0;
    collectVisibleFrom(planes, cull, cullBodies, out, this);
}

// The counts go to the node the collection started from, so the root's figures cover
// the whole visit.
void QuadTree::collectVisibleFrom(const std::vector<Plane*>& planes, bool cull, bool cullBodies,
                                  std::vector<Body*>& out, QuadTree* stats)
{
    if (cull && (!box || frustumTestBox(*box, planes) == 1))
        return;
    stats->nodesVisited += 1;
    stats->bodiesInVisitedNodes += static_cast<int>(bodies.size());
    restoreOrder();
    for (Body* body : bodies) {
        const bool visible = !cullBodies || classifyBodyAgainstPlanes(planes, *body) != 1;
        body->inView = visible;
        if (visible) {
            out.push_back(body);
            stats->bodiesVisible += 1;
        }
    }
    for (QuadTree* child : children)
        child->collectVisibleFrom(planes, cull, cullBodies, out, stats);
}

void QuadTree::resetViewStats()
{
    nodesVisited = 0;
    bodiesInVisitedNodes = 0;
    bodiesVisible = 0;
}

void QuadTree::drawVisible(IRenderer* renderer)
{
    drawVisibleFrom(renderer, renderer->frustum()->planes);
}

void QuadTree::drawVisibleFrom(IRenderer* renderer, const std::vector<Plane*>& planes)
{
    if (!box || frustumTestBox(*box, planes) == 1)
        return;
    restoreOrder();
    for (Body* body : bodies)
        renderer->drawBody(body);
    for (QuadTree* child : children)
        child->drawVisibleFrom(renderer, planes);
}

void QuadTree::debugDraw(float alpha)
{
    const GLubyte a = static_cast<GLubyte>(static_cast<int>(alpha) & 0xff);
    glColor4ub(255, 225, 255, a);
    glBegin(GL_POINTS);
    glVertex3f(centre.x, centre.y, 0);
    glEnd();
    glBegin(GL_LINES);
    glVertex3f(centre.x - 2, centre.y, 0);
    glVertex3f(centre.x + 2, centre.y, 0);
    glVertex3f(centre.x, centre.y - 2, 0);
    glVertex3f(centre.x, centre.y + 2, 0);
    glEnd();
    if (box) {
        glBegin(GL_LINE_LOOP);
        glVertex3f(box->xmin, box->ymax, 0);
        glVertex3f(box->xmax, box->ymax, 0);
        glVertex3f(box->xmax, box->ymin, 0);
        glVertex3f(box->xmin, box->ymin, 0);
        glEnd();
    }
    for (QuadTree* child : children)
        child->debugDraw(alpha - 100);
}

void QuadTree::setSplittable(bool on)
{
    splittable = on;
    for (QuadTree* child : children)
        child->setSplittable(on);
}

void QuadTree::clear()
{
    if (!parent) {
        if (grid)
            grid->clear();
    } else {
        unfileSubtree(root()->grid.get());
    }
    releaseNodes();
}

void QuadTree::unfileSubtree(BodyGrid* from)
{
    // The rest of the tree stays in use: a body left pointing at a deleted node would be
    // taken out of it on its next move or on deletion.
    for (Body* body : bodies) {
        if (from)
            from->remove(body);
        if (body->quadTreeNode == this)
            body->quadTreeNode = nullptr;
        body->treeEntry.slot = -1;
    }
    for (QuadTree* child : children)
        child->unfileSubtree(from);
}

void QuadTree::releaseNodes()
{
    ++shapeCounter;
    for (QuadTree* child : children) {
        child->releaseNodes();
        delete child;
    }
    children.clear();
    scratchNodes.clear();
    bodies.clear();
    outOfOrder = false;
}
