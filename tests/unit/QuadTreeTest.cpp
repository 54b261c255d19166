/*
 * Checks a QuadTree of bodies in two ways: against small scenes whose answers are worked out by
 * hand, and against brute-force loops over random scenes. Helpers make bodies, move them and walk
 * the nodes, while the fixture owns the bodies and the tree's lists hold plain pointers to them. A
 * typical test builds a square, inserts bodies, queries, and compares the result as a set or,
 * where order matters, as a list. checkFiling compares the node lists with the node recorded in
 * each body and returns the filed bodies, which the brute-force checks then loop over. SetUp
 * defines the two culling variables, which some tests switch off so that a visit lists every filed
 * body.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "core/console/GameVar.h"
#include "core/util/Geometry.h"
#include "core/util/Plane.h"
#include "core/util/Ray.h"
#include "core/util/TraceResults.h"
#include "core/world/Body.h"
#include "core/world/BodyGeometry.h"
#include "core/world/BodyGrid.h"
#include "core/world/QuadTree.h"
#include "presentation/render/Frustum.h"
#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

// A body made the way the level reader makes one: world corners, position at the
// centroid, local corners, bounds.
std::unique_ptr<Body> polygonBody(const std::vector<Vector>& corners, float mass = 0)
{
    // The order of the steps matters. The centroid is computed from the corners just added, and
    // the position has to be set before the local corners are made relative to it. For the box
    // -30..-28 by 20..22 the position becomes (-29, 21).
    auto body = std::make_unique<Body>();
    for (const Vector& c : corners)
        body->addVertex(c.x, c.y, 0);
    body->setPosition(Body::computeCentroid(body.get()));
    Body::makeLocalVertices(body.get());
    body->setLevelMass(mass);
    body->calculateBounds();
    return body;
}

// The corners run counter-clockwise from the lower left. With the default mass of 0 the body
// counts as immovable, which the candidate tests rely on for walls and floors.
std::unique_ptr<Body> boxBody(float xmin, float ymin, float xmax, float ymax, float mass = 0)
{
    return polygonBody({Vector(xmin, ymin, 0), Vector(xmax, ymin, 0), Vector(xmax, ymax, 0), Vector(xmin, ymax, 0)},
                       mass);
}

// Moves a body as the world step does: position, corners, bounds, then the sweep.
void moveBody(Body* body, const Vector& to, const Vector& velocity, float dt)
{
    // The position comes first because the world corners are rebuilt around it, and the bounds are
    // then taken from those corners. The velocity must be set before sweepBounds, which is given
    // only dt: at 400 units a second and 0.025 seconds the motion to cover is 10 units.
    body->setPosition(to);
    Body::updateWorldVertices(body);
    body->vel = velocity;
    body->calculateBounds();
    body->sweepBounds(dt);
}

// Visits a parent before its children and the children in list order, which is the walk order that
// the ordering tests number nodes by. A visitor must not change the children of a node above the
// current one, because the loops over those lists are still running.
void forEachNode(QuadTree* node, const std::function<void(QuadTree*)>& visit)
{
    visit(node);
    for (QuadTree* child : node->children)
        forEachNode(child, visit);
}

// Counts the root as well, so a tree built two levels deep has 1 + 4 + 16 = 21 nodes.
int countNodes(QuadTree* root)
{
    int n = 0;
    forEachNode(root, [&](QuadTree*) { ++n; });
    return n;
}

// Starts from 0, the level of a root, so a tree without children gives 0.
int deepestLevel(QuadTree* root)
{
    int deepest = 0;
    forEachNode(root, [&](QuadTree* node) { deepest = std::max(deepest, node->level); });
    return deepest;
}

// Tests the world corners and not the bounds, so a body's coming motion plays no part in where it
// belongs. The square is closed: a corner exactly on an edge is inside, and a body on the line
// between two squares fits both. A body without corners fits everywhere.
bool squareContains(const QuadTree* node, const Body* body)
{
    for (const Vector& v : body->worldVertices) {
        if (v.x < node->centre.x - node->halfSize || v.x > node->centre.x + node->halfSize
            || v.y < node->centre.y - node->halfSize || v.y > node->centre.y + node->halfSize)
            return false;
    }
    return true;
}

// Drops the order and folds duplicates together, so a comparison through it proves membership
// only. Tests that care about doubles call hasDuplicates too, and tests that care about order
// compare the vectors.
std::set<Body*> asSet(const std::vector<Body*>& list)
{
    return std::set<Body*>(list.begin(), list.end());
}

bool hasDuplicates(const std::vector<Body*>& list)
{
    return asSet(list).size() != list.size();
}

// std::includes takes the larger range first and needs both ranges sorted alike, which two sets of
// the same type are. An empty inner set is a subset of anything.
bool isSubset(const std::set<Body*>& inner, const std::set<Body*>& outer)
{
    return std::includes(outer.begin(), outer.end(), inner.begin(), inner.end());
}

// Every filed body sits at exactly one node, the one it records, which holds it and
// has no child that could; unfiled bodies record no node. Returns the filed bodies.
std::vector<Body*> checkFiling(QuadTree* root, const std::vector<Body*>& all)
{
    std::vector<Body*> filed;
    // A multiset, because a body listed at two nodes has to count as 2. A plain set would hide
    // exactly the double filing this function looks for.
    std::multiset<Body*> seen;
    forEachNode(root, [&](QuadTree* node) {
        for (Body* body : node->bodies) {
            seen.insert(body);
            EXPECT_EQ(body->quadTreeNode, node);
            EXPECT_TRUE(squareContains(node, body));
            // A body on the edge shared by two children fits both and belongs in one of them, so
            // any child that could hold it makes filing it here wrong. At a leaf the loop has
            // nothing to check.
            for (QuadTree* child : node->children)
                EXPECT_FALSE(squareContains(child, body)) << "a body belongs in the smaller child";
        }
    });
    // The second pass starts from the bodies instead of the nodes. That finds bodies which no node
    // lists but which still record one, something the walk above cannot notice.
    for (Body* body : all) {
        const size_t n = seen.count(body);
        EXPECT_LE(n, 1u) << "a body filed twice";
        if (n == 1) {
            filed.push_back(body);
        } else {
            EXPECT_EQ(body->quadTreeNode, nullptr);
        }
    }
    // Differs when a node lists a body that is missing from the caller's list, or lists one twice,
    // since neither kind ends up in filed.
    EXPECT_EQ(seen.size(), filed.size());
    return filed;
}

// A point is inside when normal · point is at least distance. The normal (-1, 0, 0) with distance
// -10 therefore keeps x <= 10. The caller owns the returned plane.
Plane* newPlane(float nx, float ny, float nz, float distance)
{
    Plane* p = new Plane();
    p->normal.setXYZ(nx, ny, nz);
    p->distance = distance;
    return p;
}

// Owns its planes, since the frustum functions take a vector of plain pointers and free nothing
// for this test. It must not be copied: both copies would delete the same planes.
struct PlaneSet {
    std::vector<Plane*> planes;
    ~PlaneSet()
    {
        for (Plane* p : planes)
            delete p;
    }
};

class QuadTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The visit reads these by name. The first switches the culling of whole nodes and the
        // second that of single bodies, and both start switched on.
        defineGameVar("frustumcull", "1", "");
        defineGameVar("frustumcull2", "1", "");
    }

    // Takes ownership and hands back a plain pointer for the tree. The pointer stays valid while
    // the list grows, because growing moves the unique_ptrs and not the bodies.
    Body* add(std::unique_ptr<Body> body)
    {
        owned.push_back(std::move(body));
        return owned.back().get();
    }

    // Lives in the base fixture, so it is destroyed after a test's local trees and after the trees
    // that derived fixtures hold. The bodies thus outlive the nodes that point at them.
    std::vector<std::unique_ptr<Body>> owned;
};

// --- building -----------------------------------------------------------------

TEST_F(QuadTreeTest, BuildMakesTwoLevelsOfQuarterSquaresInOrder)
{
    // A negative depth is refused and leaves the tree without children, while depth 0, tried at
    // the end, is accepted and gives a single leaf.
    QuadTree tree;
    EXPECT_FALSE(tree.build(Vector(0, 0, 0), 64, -1));
    EXPECT_TRUE(tree.children.empty());

    ASSERT_TRUE(tree.build(Vector(100, 200, 0), 64, 2));
    EXPECT_EQ(countNodes(&tree), 21);
    EXPECT_FLOAT_EQ(tree.halfSize, 32);
    ASSERT_EQ(tree.children.size(), 4u);
    // A child's centre lies a quarter of the size from the parent's: 64 / 4 = 16, so 100 ± 16 and
    // 200 ± 16. The order is upper left, upper right, lower left, lower right. Other tests index
    // the children by it, and filing prefers the first child that fits.
    const float expected[4][2] = {{84, 216}, {116, 216}, {84, 184}, {116, 184}};
    for (int i = 0; i < 4; ++i) {
        QuadTree* child = tree.children[i];
        EXPECT_FLOAT_EQ(child->centre.x, expected[i][0]);
        EXPECT_FLOAT_EQ(child->centre.y, expected[i][1]);
        EXPECT_FLOAT_EQ(child->size, 32);
        EXPECT_EQ(child->children.size(), 4u);
        for (QuadTree* grandchild : child->children) {
            EXPECT_FLOAT_EQ(grandchild->size, 16);
            EXPECT_TRUE(grandchild->children.empty());
        }
    }

    ASSERT_NE(tree.box, nullptr);
    // The box is the centre plus and minus half the size: 100 ± 32 and 200 ± 32.
    EXPECT_FLOAT_EQ(tree.box->xmin, 68);
    EXPECT_FLOAT_EQ(tree.box->xmax, 132);
    EXPECT_FLOAT_EQ(tree.box->ymin, 168);
    EXPECT_FLOAT_EQ(tree.box->ymax, 232);
    Vector square[4];
    tree.squareCorners(square);
    // Counter-clockwise from the lower left, so index 2 is the upper right corner.
    const float corners[4][2] = {{68, 168}, {132, 168}, {132, 232}, {68, 232}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(square[i].x, corners[i][0]) << i;
        EXPECT_FLOAT_EQ(square[i].y, corners[i][1]) << i;
    }

    // Building again replaces the tree rather than adding to it.
    ASSERT_TRUE(tree.build(Vector(0, 0, 0), 128, 1));
    // One root and four children, with no trace of the 21 nodes from before. The right edge is 0 +
    // 128 / 2 = 64.
    EXPECT_EQ(countNodes(&tree), 5);
    EXPECT_FLOAT_EQ(tree.box->xmax, 64);

    QuadTree leaf;
    ASSERT_TRUE(leaf.build(Vector(0, 0, 0), 10, 0));
    EXPECT_TRUE(leaf.children.empty());
}

TEST_F(QuadTreeTest, LevelTreeCoversEveryCornerAndTheOrigin)
{
    // The expected square spans the corners together with the origin, is centred on that span, and
    // is 16 larger than its longer side. In the first case x runs 0..300 and y 0..90, giving the
    // centre (150, 45) and the size 300 + 16 = 316. Without bodies just the origin is left, with
    // size 16.
    struct Case {
        std::vector<std::vector<float>> boxes;  // xmin, ymin, xmax, ymax
        float cx, cy, size;
    } cases[] = {
        {{{100, 50, 300, 90}}, 150, 45, 316},
        {{{-500, -20, -400, 10}}, -250, -5, 516},
        {{{-10, 200, 10, 260}, {30, -40, 40, -30}}, 15, 110, 316},
        {{}, 0, 0, 16},
    };
    for (const Case& c : cases) {
        // Declared ahead of the tree so that the bodies are still alive when the tree is destroyed
        // at the end of the round.
        std::vector<std::unique_ptr<Body>> owner;
        std::vector<Body*> level;
        for (const auto& b : c.boxes) {
            owner.push_back(boxBody(b[0], b[1], b[2], b[3]));
            level.push_back(owner.back().get());
        }
        QuadTree tree;
        ASSERT_TRUE(tree.buildAround(level));
        EXPECT_EQ(countNodes(&tree), 21);
        EXPECT_FLOAT_EQ(tree.centre.x, c.cx);
        EXPECT_FLOAT_EQ(tree.centre.y, c.cy);
        EXPECT_FLOAT_EQ(tree.size, c.size);
        // The 16 added to the size leaves 8 on each side of the longer span, so even the outermost
        // corners are inside and no insertion may fail.
        for (Body* b : level)
            EXPECT_TRUE(tree.insert(b));
    }
}

TEST_F(QuadTreeTest, ClearDropsChildrenAndBodiesButKeepsTheSquare)
{
    QuadTree tree;
    ASSERT_TRUE(tree.build(Vector(0, 0, 0), 64, 2));
    // Crosses both centre lines, so no child can hold it and it stays at the root. The next body
    // fits the leaf spanning -32..-16 by 16..32. Between them, clear has bodies to drop at the top
    // and at the bottom of the tree.
    Body* straddler = add(boxBody(-5, -5, 5, 5));
    Body* inLeaf = add(boxBody(-30, 20, -28, 22));
    ASSERT_TRUE(tree.insert(straddler));
    ASSERT_TRUE(tree.insert(inLeaf));
    EXPECT_EQ(inLeaf->quadTreeNode->level, 2);

    tree.clear();
    EXPECT_TRUE(tree.children.empty());
    EXPECT_TRUE(tree.bodies.empty());
    ASSERT_NE(tree.box, nullptr);
    // The square outlives the children: half of 64 is still 32, both in the box and in the corners
    // below.
    EXPECT_FLOAT_EQ(tree.box->xmax, 32);
    Vector square[4];
    tree.squareCorners(square);
    EXPECT_FLOAT_EQ(square[2].x, 32);
    EXPECT_FLOAT_EQ(square[2].y, 32);
}

// Clearing one branch leaves the rest of the tree in use: the bodies it held are no longer
// filed anywhere (no node recorded, not in the grid), so moving, querying and deleting them
// afterwards must not reach the deleted nodes.
TEST_F(QuadTreeTest, ClearingABranchUnfilesItsBodies)
{
    QuadTree tree;
    ASSERT_TRUE(tree.build(Vector(0, 0, 0), 64, 2));
    QuadTree* branch = tree.children[0];  // the upper left quarter, centre (-16, 16)
    // This box crosses the branch's own centre lines x = -16 and y = 16, so it is filed at the
    // branch itself. The next one goes two levels down into a leaf of the branch, and the third
    // into the opposite quarter, which the clearing must not touch.
    Body* atBranch = add(boxBody(-18, 14, -14, 18, 10));
    Body* inLeaf = add(boxBody(-30, 20, -28, 22, 10));
    Body* elsewhere = add(boxBody(20, -30, 22, -28));
    for (Body* b : {atBranch, inLeaf, elsewhere})
        ASSERT_TRUE(tree.insert(b));
    ASSERT_EQ(atBranch->quadTreeNode, branch);
    ASSERT_EQ(inLeaf->quadTreeNode->level, 2);
    QuadTree* elsewhereNode = elsewhere->quadTreeNode;

    BRect everywhere;
    everywhere.centreX = everywhere.centreY = 0;
    // Half extents of 40 about the origin reach past the root's 32, so the query covers the whole
    // square. updateEdges has to come after the extents are set, because the query works on the
    // edges.
    everywhere.left = everywhere.right = everywhere.bottom = everywhere.top = 40;
    everywhere.sweptLeft = everywhere.sweptRight = everywhere.sweptBottom = everywhere.sweptTop = 40;
    everywhere.updateEdges();
    // Queries afresh on each call with a new list, so the same question can be asked before and
    // after bodies move or go.
    auto found = [&] {
        std::vector<Body*> out;
        tree.queryBox(everywhere, out);
        return asSet(out);
    };

    branch->clear();
    EXPECT_TRUE(branch->children.empty());
    const std::vector<Body*> all{atBranch, inLeaf, elsewhere};
    EXPECT_EQ(checkFiling(&tree, all), std::vector<Body*>{elsewhere});
    for (Body* b : {atBranch, inLeaf}) {
        EXPECT_EQ(b->quadTreeNode, nullptr);
        // A place of -1 means that the grid holds no entry for the body. Clearing the node lists
        // alone would leave box queries finding it.
        EXPECT_EQ(tree.gridPlaceOf(b), -1) << "the grid must forget the branch's bodies";
    }
    EXPECT_EQ(elsewhere->quadTreeNode, elsewhereNode);
    EXPECT_EQ(found(), std::set<Body*>{elsewhere});

    // Moved beside the body that stayed and filed again as the world step does.
    moveBody(inLeaf, Vector(22.5f, -28.5f, 0), Vector(0, -1, 0), 0.025f);
    // The box is now 21.5..23.5 by -29.5..-27.5 and overlaps the remaining body at 20..22 by
    // -30..-28. The body records no node at this point, so reinsert has to file it from scratch.
    ASSERT_TRUE(tree.reinsert(inLeaf));
    EXPECT_EQ(checkFiling(&tree, all).size(), 2u);
    std::vector<Body*> candidates;
    QuadTree::queryCandidates(&tree, inLeaf, candidates, 0.025f);
    EXPECT_EQ(asSet(candidates), (std::set<Body*>{inLeaf, elsewhere}));
    EXPECT_EQ(found(), (std::set<Body*>{inLeaf, elsewhere}));

    // Deleted as the game deletes a body: taken out of the node it records, if any.
    for (Body* b : {atBranch, inLeaf}) {
        // One of the two bodies was filed again and must leave its node before it is destroyed, or
        // the node would keep a dangling pointer. The other records no node and skips this step.
        if (b->quadTreeNode)
            b->quadTreeNode->remove(b);
        owned.erase(std::find_if(owned.begin(), owned.end(), [b](const auto& p) { return p.get() == b; }));
    }
    EXPECT_EQ(found(), std::set<Body*>{elsewhere});
    // A mover (not filed) over the spot where the deleted body was.
    Body* probe = add(boxBody(18, -32, 26, -24, 10));
    // The probe covers 18..26 by -32..-24, which includes the deleted body's last place. As it was
    // not inserted, it does not list itself either, and just the one remaining body is expected.
    candidates.clear();
    QuadTree::queryCandidates(&tree, probe, candidates, 0.025f);
    EXPECT_EQ(candidates, std::vector<Body*>{elsewhere});
}

TEST_F(QuadTreeTest, SetSplittableReachesEveryNode)
{
    QuadTree tree;
    ASSERT_TRUE(tree.build(Vector(0, 0, 0), 64, 2));
    // Both values are set in turn, so at least one of the two calls has to change the nodes. A
    // check of one value alone could pass on what build left there.
    tree.setSplittable(false);
    forEachNode(&tree, [](QuadTree* node) { EXPECT_FALSE(node->splittable); });
    tree.setSplittable(true);
    forEachNode(&tree, [](QuadTree* node) { EXPECT_TRUE(node->splittable); });
}

// --- containment and overlap ------------------------------------------------

TEST_F(QuadTreeTest, ContainsIsClosedAndOverlapsIsOpen)
{
    QuadTree tree;
    // The square spans -10..10. A box reaching x = 10 is still contained, while a box starting at
    // x = 10 shares an edge but no area and does not overlap. At 10.01 containment is lost but the
    // overlap stays.
    ASSERT_TRUE(tree.build(Vector(0, 0, 0), 20, 0));

    struct Case {
        float xmin, ymin, xmax, ymax;
        bool contained, overlapping;
    } cases[] = {
        {-10, -10, 10, 10, true, true},   // the square itself
        {5, -2, 10, 2, true, true},       // on the right edge
        {5, -2, 10.01f, 2, false, true},  // just over it
        {10, -2, 12, 2, false, false},    // box touches the edge from outside
        {9.99f, -2, 12, 2, false, true},
        {-12, 10, -8, 14, false, false},  // touches the top edge
        {30, 30, 40, 40, false, false},
    };
    for (const Case& c : cases) {
        auto body = boxBody(c.xmin, c.ymin, c.xmax, c.ymax);
        EXPECT_EQ(tree.contains(body.get()), c.contained) << c.xmin << "," << c.ymin << " " << c.xmax << "," << c.ymax;
        EXPECT_EQ(tree.overlaps(body.get(), 0.025f), c.overlapping)
            << c.xmin << "," << c.ymin << " " << c.xmax << "," << c.ymax;
    }

    // With no corner to fall outside, containment holds for want of a counterexample.
    Body noCorners;
    EXPECT_TRUE(tree.contains(&noCorners));

    // A corner that is not a number fits nowhere.
    auto broken = boxBody(0, 0, 1, 1);
    // Comparisons with NaN are false, so contains must demand that a corner lies within the edges.
    // Asking whether it lies beyond one of them would let this body through.
    broken->worldVertices[1].x = std::nanf("");
    EXPECT_FALSE(tree.contains(broken.get()));

    // Before build there is no square to overlap, even for a body around the origin.
    QuadTree unbuilt;
    auto body = boxBody(-1, -1, 1, 1);
    EXPECT_FALSE(unbuilt.overlaps(body.get(), 0));
}

// --- insertion and splitting -------------------------------------------------

class QuadTreeSplitTest : public QuadTreeTest {
protected:
    void SetUp() override
    {
        QuadTreeTest::SetUp();
        // Depth 0 makes a single leaf, so any children seen later come from a split during
        // insertion. A failed ASSERT here also keeps the test body from running on an unbuilt
        // tree.
        ASSERT_TRUE(tree.build(Vector(0, 0, 0), 64, 0));
    }

    // Small squares spread over the four quarters, none crossing the centre lines.
    void fill(int count, bool entity = false)
    {
        // The lowest bit of i picks left or right, the next bit bottom or top, and each full round
        // of four shifts the boxes by 1. For i = 5 that gives x = 4 + 1 = 5 and y = -28 + 1 = -27,
        // a box in the lower right quarter.
        for (int i = 0; i < count; ++i) {
            float x = (i % 2 ? 4.0f : -28.0f) + static_cast<float>(i / 4);
            float y = ((i / 2) % 2 ? 4.0f : -28.0f) + static_cast<float>(i / 4);
            Body* body = add(boxBody(x, y, x + 2, y + 2));
            // Set ahead of the insertion, since insert looks at this flag when it decides whether
            // a full leaf splits.
            body->entity = entity;
            ASSERT_TRUE(tree.insert(body));
        }
    }

    QuadTree tree;
};

TEST_F(QuadTreeSplitTest, TwentyOneBodiesStayAndTheNextSplitsTheLeaf)
{
    // The straddler and the 20 small boxes make 21 bodies, the most that this leaf takes without
    // splitting. The straddler is there to show what a split does with a body that no child can
    // hold.
    Body* straddler = add(boxBody(-3, -3, 3, 3));
    ASSERT_TRUE(tree.insert(straddler));
    fill(20);
    EXPECT_TRUE(tree.children.empty());
    EXPECT_EQ(tree.bodies.size(), 21u);

    Body* last = add(boxBody(10, 10, 12, 12));
    ASSERT_TRUE(tree.insert(last));
    ASSERT_EQ(tree.children.size(), 4u);
    EXPECT_EQ(straddler->quadTreeNode, &tree) << "a body across the centre lines stays at the node";
    // The box 10..12 by 10..12 lies in the upper right quarter, which is child 1. The split moves
    // the earlier small boxes down as well, leaving the straddler alone at the root.
    EXPECT_EQ(last->quadTreeNode, tree.children[1]);
    EXPECT_EQ(tree.bodies.size(), 1u);
    std::vector<Body*> all;
    for (auto& b : owned)
        all.push_back(b.get());
    EXPECT_EQ(checkFiling(&tree, all).size(), all.size());
}

TEST_F(QuadTreeSplitTest, EntitiesAndUnsplittableTreesNeverSplit)
{
    // Fills the leaf to the brim, so that the next ordinary body would split it. An entity takes
    // the count to 22 without a split.
    fill(21);
    Body* entity = add(boxBody(10, 10, 12, 12));
    entity->entity = true;
    ASSERT_TRUE(tree.insert(entity));
    EXPECT_TRUE(tree.children.empty());
    EXPECT_EQ(tree.bodies.size(), 22u);

    QuadTree fixed;
    ASSERT_TRUE(fixed.build(Vector(0, 0, 0), 64, 0));
    fixed.setSplittable(false);
    // Forty unit squares in a row from x = -20 to 20, almost twice what a splittable leaf keeps.
    // With splitting turned off they all stay in the one list.
    for (int i = 0; i < 40; ++i) {
        Body* body = add(boxBody(-20 + i, -20, -19 + i, -19));
        ASSERT_TRUE(fixed.insert(body));
    }
    EXPECT_TRUE(fixed.children.empty());
    EXPECT_EQ(fixed.bodies.size(), 40u);
}

TEST_F(QuadTreeSplitTest, ManyBodiesOnOneSpotStopAtTheDepthLimit)
{
    // Bodies that always fit the smaller square, down to points without area, would
    // otherwise split the leaf for ever.
    for (int i = 0; i < 200; ++i) {
        Body* body = add(std::make_unique<Body>());
        // Even rounds make a triangle with legs of 1e-4 and odd rounds a single point, so both
        // tiny and empty areas are filed on the same spot.
        float s = i % 2 ? 0.0f : 1e-4f;
        body->worldVertices = {Vector(3.3f, 7.7f, 0), Vector(3.3f + s, 7.7f, 0), Vector(3.3f + s, 7.7f + s, 0)};
        body->pos.setXY(3.3f, 7.7f);
        ASSERT_TRUE(tree.insert(body));
    }
    // The splitting goes right down to the limit and stops there, with the leaf at the bottom
    // taking more bodies than a leaf higher up would keep.
    EXPECT_EQ(deepestLevel(&tree), QuadTree::maxDepth);
    std::vector<Body*> all;
    for (auto& b : owned)
        all.push_back(b.get());
    EXPECT_EQ(checkFiling(&tree, all).size(), 200u);
    // The first body was inserted when the tree was a single leaf, so its being at the deepest
    // level shows that splits carry older bodies down too.
    EXPECT_EQ(owned.front()->quadTreeNode->level, QuadTree::maxDepth);
}

// --- failures and unfiled bodies ---------------------------------------------

TEST_F(QuadTreeTest, FailedInsertIsReportedAndFilesNothing)
{
    QuadTree tree;
    ASSERT_TRUE(tree.build(Vector(0, 0, 0), 64, 2));
    // This one lies wholly beyond the square, whose edges are at 32, and the next crosses the
    // right edge with x 30..34. Partly outside counts as failure just as wholly outside does.
    Body* outside = add(boxBody(40, 40, 42, 42));
    Body* straddling = add(boxBody(30, 0, 34, 2));
    StdoutCapture out;
    EXPECT_FALSE(tree.insert(outside));
    EXPECT_FALSE(tree.insert(straddling));
    std::string text = out.text();
    // The expected text is made with the same toString as the message, so the check holds whatever
    // number format that uses.
    EXPECT_NE(text.find("insertion failed at " + outside->pos.toString() + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("insertion failed at " + straddling->pos.toString() + "\n"), std::string::npos) << text;
    EXPECT_EQ(outside->quadTreeNode, nullptr);
    EXPECT_TRUE(checkFiling(&tree, {outside, straddling}).empty());
}

TEST_F(QuadTreeTest, RemovingAndRefilingUnfiledBodiesIsHarmless)
{
    QuadTree tree;
    ASSERT_TRUE(tree.build(Vector(0, 0, 0), 64, 2));
    Body* filed = add(boxBody(-30, 20, -28, 22, 10));
    Body* stranger = add(boxBody(10, 10, 12, 12, 10));
    ASSERT_TRUE(tree.insert(filed));
    QuadTree* node = filed->quadTreeNode;

    // Removing a body that the node does not hold counts as success and changes nothing, whether a
    // leaf or the root is asked.
    EXPECT_TRUE(node->remove(stranger));
    EXPECT_TRUE(tree.remove(stranger));
    EXPECT_EQ(node->bodies.size(), 1u);
    EXPECT_EQ(filed->quadTreeNode, node);

    // Re-filing a body that was never filed just files it.
    EXPECT_TRUE(tree.reinsert(stranger));
    EXPECT_NE(stranger->quadTreeNode, nullptr);

    // Removing twice, then re-filing, leaves it filed once.
    EXPECT_TRUE(node->remove(filed));
    EXPECT_EQ(filed->quadTreeNode, nullptr);
    // The first removal already reset the record, so the second one has to succeed without finding
    // an entry. The re-filing then leads back to the same leaf, since the body has not moved.
    EXPECT_TRUE(node->remove(filed));
    EXPECT_TRUE(tree.reinsert(filed));
    EXPECT_EQ(filed->quadTreeNode, node);
    EXPECT_EQ(checkFiling(&tree, {filed, stranger}).size(), 2u);
}

TEST_F(QuadTreeTest, BodyLeavingTheTreeIsReportedOnceAndDropsOut)
{
    QuadTree tree;
    ASSERT_TRUE(tree.build(Vector(0, 0, 0), 64, 2));
    // Sits across the root's centre lines and is filed at the root. The move to x = 100 then takes
    // it past the edge at 32.
    Body* mover = add(boxBody(-1, -1, 1, 1, 10));
    ASSERT_TRUE(tree.insert(mover));

    StdoutCapture out;
    moveBody(mover, Vector(100, 0, 0), Vector(0, 0, 0), 0.025f);
    EXPECT_FALSE(tree.reinsert(mover));
    EXPECT_EQ(mover->quadTreeNode, nullptr);
    // Now the body is unfiled before the move, so this second failure stays silent. The text is
    // compared as a whole: an extra line for x = 120 would break the test.
    moveBody(mover, Vector(120, 0, 0), Vector(0, 0, 0), 0.025f);
    EXPECT_FALSE(tree.reinsert(mover));
    std::string text = out.text();
    EXPECT_EQ(text, "insertion failed at " + Vector(100, 0, 0).toString() + "\n");
    EXPECT_TRUE(checkFiling(&tree, {mover}).empty());

    std::vector<Body*> found;
    // The circle about (30, 0) with radius 100 reaches the body at (120, 0), which is 90 away. It
    // stays unfound because it is no longer filed, not because it is too far off.
    tree.queryRadius(Vector(30, 0, 0), 100, found);
    EXPECT_TRUE(found.empty());

    // Back inside the square the body can be filed again, so an earlier failure leaves no lasting
    // mark on it.
    moveBody(mover, Vector(-20, 20, 0), Vector(0, 0, 0), 0.025f);
    EXPECT_TRUE(tree.reinsert(mover));
    EXPECT_EQ(checkFiling(&tree, {mover}).size(), 1u);
}

// Where a walk from the root files a body: the first child, in child order, whose closed
// square holds every corner, down to a node with no such child.
QuadTree* walkFiling(QuadTree* node, const Body* body)
{
    // Null means that even the root cannot hold the body, which is also what an unfiled body
    // records, so the two can be compared directly.
    if (!squareContains(node, body))
        return nullptr;
    // The first fitting child wins. A point on the root's centre fits all four children and goes
    // to child 0, and the shortcuts inside reinsert have to arrive at the same choice.
    for (QuadTree* child : node->children) {
        if (squareContains(child, body))
            return walkFiling(child, body);
    }
    return node;
}

// The candidates of a walk from the root: the bodies filed at the nodes the mover's box
// overlaps, in the order `walk` lists them (node by node in walk order, each in filing order).
std::vector<Body*> walkCandidates(QuadTree& tree, Body* mover, const std::vector<Body*>& walk)
{
    // Borrows the tree's own scratch list and empties it first, so that nodes left by an earlier
    // query do not count as overlapped. The nodes are copied into a set before the list can be
    // used again.
    tree.scratchNodes.clear();
    tree.collectOverlappingNodes(mover, tree.scratchNodes, 0.025f);
    std::set<QuadTree*> visited(tree.scratchNodes.begin(), tree.scratchNodes.end());
    std::vector<Body*> expected;
    for (Body* b : walk) {
        // Three conditions make a candidate: its node is overlapped, the boxes overlap, and at
        // least one of the pair can move. Looping over walk keeps the walk's order in the result.
        if (visited.count(b->quadTreeNode) && mover->boundsOverlap(b) && !(mover->isImmovable() && b->isImmovable()))
            expected.push_back(b);
    }
    return expected;
}

// Replaces the corners outright instead of moving the body, so its size can change from round to
// round and its edges are exactly the floats passed in. The bounds are worked out last, from the
// new corners.
void placeBox(Body* body, float xmin, float ymin, float xmax, float ymax)
{
    body->worldVertices.clear();
    body->addVertex(xmin, ymin, 0);
    body->addVertex(xmax, ymin, 0);
    body->addVertex(xmax, ymax, 0);
    body->addVertex(xmin, ymax, 0);
    body->pos.setXY((xmin + xmax) / 2, (ymin + ymax) / 2);
    body->calculateBounds();
}

// Re-filing may start from the body's own node when the body stays near it, and must end
// where the walk from the root would: after small and large moves, for boxes on the squares'
// edges and boxes without width or height, and in squares whose float edges let two siblings
// overlap by a hair or a child reach a hair past its parent. The candidates found after the
// moves are those of the walk over the overlapping nodes as well.
TEST_F(QuadTreeTest, RefiledBodiesEndWhereAWalkFromTheRootFilesThem)
{
    struct Case {
        float cx, cy, size;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, 1024, "exact halves"},
        {-7906.69727f, 0, 4995.2124f, "the root's first two children overlap"},
        {-3319.12109f, 7408.78125f, 4985.95215f, "the root's left children reach past it"},
    };
    // With culling off, the visit without planes further down lists every filed body in walk
    // order.
    setGameVar("frustumcull", "0");
    setGameVar("frustumcull2", "0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuadTree tree;
        tree.setSplittable(false);
        // Depth 5 gives 1 + 4 + 16 + 64 + 256 + 1024 = 1365 nodes. Splitting is off, so this shape
        // is fixed and the node pointers gathered below stay usable for the whole case.
        ASSERT_TRUE(tree.build(Vector(c.cx, c.cy, 0), c.size, 5));
        const QuadTree* first = tree.children[0];
        const QuadTree* second = tree.children[1];
        const float rootMin = tree.centre.x - tree.halfSize;
        // Comparing floats for equality works here because the size is a copy of the same literal.
        // The checks confirm that rounding really gives the overlap or the overreach that the case
        // is about; otherwise the moves would test nothing special.
        if (c.size == 4995.2124f) {
            EXPECT_GT(first->centre.x + first->halfSize, second->centre.x - second->halfSize);
        } else if (c.size == 4985.95215f) {
            EXPECT_LT(first->centre.x - first->halfSize, rootMin);
        }
        std::vector<QuadTree*> nodes;
        forEachNode(&tree, [&](QuadTree* n) { nodes.push_back(n); });
        // A fixed seed gives the same moves on each run, so a round number in a failure message
        // can be followed up.
        std::mt19937 rng(77);
        std::uniform_real_distribution<float> unit(0, 1);
        std::uniform_int_distribution<std::size_t> anyNode(0, nodes.size() - 1);
        struct Box {
            float x0, y0, x1, y1;
        };
        std::vector<Body*> movers;
        std::vector<Box> boxes;
        for (int i = 0; i < 60; ++i) {
            Body* b = add(std::make_unique<Body>());
            b->setLevelMass(10);
            movers.push_back(b);
            const QuadTree* n = nodes[anyNode(rng)];
            // The box is 3 wide and 2 high and crosses the node's vertical centre line, so no
            // child holds it and it starts at the chosen node, whatever the level.
            boxes.push_back({n->centre.x - 1, n->centre.y + 1, n->centre.x + 2, n->centre.y + 3});
            placeBox(b, boxes.back().x0, boxes.back().y0, boxes.back().x1, boxes.back().y1);
            ASSERT_TRUE(tree.insert(b));
        }
        StdoutCapture quiet;
        for (int round = 0; round < 6000; ++round) {
            // The bodies take turns: 6000 rounds over 60 bodies make 100 moves for each. Every
            // move thus starts from where that body's previous one ended.
            const std::size_t i = static_cast<std::size_t>(round) % movers.size();
            Box& b = boxes[i];
            const QuadTree* n = nodes[anyNode(rng)];
            const float nx0 = n->centre.x - n->halfSize, nx1 = n->centre.x + n->halfSize;
            const float ny0 = n->centre.y - n->halfSize, ny1 = n->centre.y + n->halfSize;
            const float w = n->halfSize * unit(rng), h = n->halfSize * unit(rng);
            const float kind = unit(rng);
            if (kind < 0.35f) {
                // A nudge: mostly the same node.
                const float dx = c.size * 0.002f * (unit(rng) - 0.5f), dy = c.size * 0.002f * (unit(rng) - 0.5f);
                b = {b.x0 + dx, b.y0 + dy, b.x1 + dx, b.y1 + dy};
            } else if (kind < 0.55f) {
                // Width and height are at most half of the node's side, and the corner is drawn so
                // that the box stays in the square. For most draws this is a jump to a distant
                // part of the tree.
                const float x = nx0 + (nx1 - nx0 - w) * unit(rng), y = ny0 + (ny1 - ny0 - h) * unit(rng);
                b = {x, y, x + w, y + h};
            } else if (kind < 0.75f) {
                // An edge exactly on one of the node's edges, from inside or outside.
                const float y = ny0 + (ny1 - ny0 - h) * unit(rng);
                // The edge values are the same floats as the node's own edges, so closed
                // containment is tested right at equality. The line after it moves some boxes to
                // start on the right edge, where they belong to a neighbour, or to nothing if the
                // node is the root.
                b = unit(rng) < 0.5f ? Box{nx0, y, nx0 + w, y + h} : Box{nx1 - w, y, nx1, y + h};
                if (unit(rng) < 0.3f)
                    b = {nx1, y, nx1 + w, y + h};
            } else if (kind < 0.85f) {
                // No width or no height, on the node's centre lines.
                b = unit(rng) < 0.5f ? Box{n->centre.x, ny0, n->centre.x, ny0 + h}
                                     : Box{nx0, n->centre.y, nx0 + w, n->centre.y};
            } else if (!n->children.empty()) {
                // From inside the second child to between the first two: where they overlap,
                // or onto the second's edge.
                const QuadTree* l = n->children[0];
                const QuadTree* r = n->children[1];
                const float from = r->centre.x - r->halfSize, to = l->centre.x + l->halfSize;
                const float y = r->centre.y - r->halfSize * unit(rng);
                const float top = y + r->halfSize * 0.5f * unit(rng);
                // First files the body well inside the second child, 10 to 20 percent of its half
                // size in from the left edge. The move after it then starts from a node on that
                // side.
                placeBox(movers[i], from + r->halfSize * 0.1f, y, from + r->halfSize * 0.2f, top);
                tree.reinsert(movers[i]);
                ASSERT_EQ(movers[i]->quadTreeNode, walkFiling(&tree, movers[i])) << "round " << round;
                // With exact halves from and to are equal, and the box is a line of no width that
                // fits both children. A search from the body's own node would keep it in the
                // second child, whereas the walk from the root takes the first.
                b = {from, y, std::max(from, to), top};
            }
            placeBox(movers[i], b.x0, b.y0, b.x1, b.y1);
            // The result is not checked because some boxes leave the root's square. For those,
            // walkFiling gives null and the body must record null too.
            tree.reinsert(movers[i]);
            ASSERT_EQ(movers[i]->quadTreeNode, walkFiling(&tree, movers[i])) << "round " << round;
        }
        quiet.text();

        std::vector<Body*> walk;
        tree.collectVisibleInPlanes({}, walk);
        for (Body* mover : movers) {
            std::vector<Body*> out;
            QuadTree::queryCandidates(&tree, mover, out, 0.025f);
            EXPECT_EQ(out, walkCandidates(tree, mover, walk));
        }
    }
    setGameVar("frustumcull", "1");
    setGameVar("frustumcull2", "1");
}

// --- queries on small scenes --------------------------------------------------

TEST_F(QuadTreeTest, CandidatesSkipImmovablePairsAndKeepTheMover)
{
    QuadTree tree;
    ASSERT_TRUE(tree.build(Vector(0, 0, 0), 64, 2));
    // Wall and floor overlap in y -9..-8, and the crate's bottom at -8.5 reaches into both. The
    // wall still gets the crate alone, because two immovable bodies make no pair, and that rules
    // out the wall itself as well.
    Body* wall = add(boxBody(-10, -10, 10, -8));
    Body* floor = add(boxBody(-10, -9, 10, -7));
    Body* crate = add(boxBody(-2, -8.5f, 2, -4, 50));
    for (Body* b : {wall, floor, crate})
        ASSERT_TRUE(tree.insert(b));

    std::vector<Body*> out;
    QuadTree::queryCandidates(&tree, wall, out, 0.025f);
    EXPECT_EQ(asSet(out), std::set<Body*>({crate}));

    out.clear();
    QuadTree::queryCandidates(&tree, crate, out, 0.025f);
    // A movable body does find itself among its candidates, so a caller has to skip it.
    EXPECT_EQ(asSet(out), std::set<Body*>({wall, floor, crate}));
}

TEST_F(QuadTreeTest, ABodyFiledInAnotherTreeIsNoLongerACandidateOfTheFirst)
{
    QuadTree first, second;
    ASSERT_TRUE(first.build(Vector(0, 0, 0), 64, 2));
    ASSERT_TRUE(second.build(Vector(0, 0, 0), 64, 2));
    Body* floor = add(boxBody(-10, -10, 10, -8));
    Body* crate = add(boxBody(-2, -8.5f, 2, -4, 50));
    ASSERT_TRUE(first.insert(floor));
    ASSERT_TRUE(first.insert(crate));
    // Filing in the second tree takes the crate out of the first without a call to remove. A body
    // records one node, so it can belong to one tree at a time.
    ASSERT_TRUE(second.insert(crate));

    std::vector<Body*> out;
    QuadTree::queryCandidates(&first, floor, out, 0.025f);
    EXPECT_TRUE(out.empty());
    out.clear();
    // Asks for exactly the crate's own box. The floor overlaps it in y -8.5..-8 and is found,
    // while the crate is not, though its box matches perfectly.
    first.queryBox(*crate->bounds, out);
    EXPECT_EQ(asSet(out), std::set<Body*>({floor}));
    out.clear();
    QuadTree::queryCandidates(&second, crate, out, 0.025f);
    EXPECT_EQ(out, std::vector<Body*>({crate}));
}

TEST_F(QuadTreeTest, TraceStartingInsideANodeSearchesIt)
{
    QuadTree tree;
    ASSERT_TRUE(tree.build(Vector(0, 0, 0), 64, 2));
    // Leaf around (-24, 24) spans -32..-16, 16..32; the segment stays inside it.
    Body* post = add(boxBody(-25, 18, -23, 30));
    ASSERT_TRUE(tree.insert(post));
    ASSERT_EQ(post->quadTreeNode->level, 2);

    TraceResults hits;
    // The ray runs 12 units from x = -30 to -18 and meets the post's left side at x = -25. That is
    // 5 of 12 units along, with a squared distance of 25.
    tree.trace(Ray(Vector(-30, 24, 0), Vector(-18, 24, 0)), hits, false);
    ASSERT_EQ(hits.results.size(), 1u);
    EXPECT_EQ(hits.results[0]->body, post);
    EXPECT_NEAR(hits.results[0]->fraction, 5.0f / 12.0f, 1e-5f);
    EXPECT_NEAR(hits.results[0]->point.x, -25, 1e-4f);
    EXPECT_NEAR(hits.results[0]->distanceSquared, 25, 1e-3f);

    // Wholly inside the body: nothing is crossed.
    hits.clear();
    // Both ends lie within the post's -25..-23 by 18..30, so no side is crossed. Being inside a
    // body is not a hit, even with non-solid bodies included.
    tree.trace(Ray(Vector(-24.5f, 20, 0), Vector(-23.5f, 28, 0)), hits, true);
    EXPECT_TRUE(hits.results.empty());

    post->solid = false;
    hits.clear();
    tree.trace(Ray(Vector(-30, 24, 0), Vector(-18, 24, 0)), hits, false);
    EXPECT_TRUE(hits.results.empty());
    // The same segment as before finds the non-solid post once the last argument is true. The list
    // is known to be empty here, so it needs no clearing.
    tree.trace(Ray(Vector(-30, 24, 0), Vector(-18, 24, 0)), hits, true);
    EXPECT_EQ(hits.results.size(), 1u);
}

TEST_F(QuadTreeTest, TraceStartingOnANodeBoundarySearchesTheNodeBeyondIt)
{
    QuadTree tree;
    ASSERT_TRUE(tree.build(Vector(0, 0, 0), 64, 2));
    // Filed in the leaf spanning 0..16, 16..32; the rays start on its edges.
    Body* post = add(boxBody(6, 18, 8, 30));
    ASSERT_TRUE(tree.insert(post));
    ASSERT_EQ(post->quadTreeNode->level, 2);

    struct Case {
        Vector start, end;
    };
    const Case cases[] = {
        {Vector(0, 24, 0), Vector(12, 24, 0)},   // from the x = 0 boundary of the root's halves
        {Vector(0, 16, 0), Vector(12, 28, 0)},   // from the corner shared by four leaves
        {Vector(12, 24, 0), Vector(0, 24, 0)},   // ending on the boundary
        {Vector(-8, 24, 0), Vector(12, 24, 0)},  // crossing it
    };
    // The post spans x 6..8, so each segment crosses it well within the leaf. The diagonal one is
    // at (6, 22) when it meets the left side. What differs is how the segment touches the leaf's
    // edges, where a strict comparison would skip the node.
    for (const Case& c : cases) {
        TraceResults hits;
        tree.trace(Ray(c.start, c.end), hits, false);
        ASSERT_EQ(hits.results.size(), 1u) << c.start.x << "," << c.start.y;
        EXPECT_EQ(hits.results[0]->body, post);
    }

    // A segment that stays outside the leaf's square still skips it.
    TraceResults none;
    // Ends at x = -2, short of the leaf's left edge at 0 and of the post at 6.
    tree.trace(Ray(Vector(-30, 24, 0), Vector(-2, 24, 0)), none, false);
    EXPECT_TRUE(none.results.empty());
}

TEST_F(QuadTreeTest, FrustumTestBoxClassifiesCorners)
{
    PlaneSet window;
    window.planes = {newPlane(1, 0, 0, 0), newPlane(-1, 0, 0, -10)};  // 0 <= x <= 10
    BRect rect;
    struct Case {
        float cx, half;
        // The result is 0 for wholly inside, 1 for wholly outside and 2 for crossing. A box about
        // 12 spans 10..14 and touches the plane at 10, which still counts as crossing, while 13
        // spans 11..15 and is outside. On the other side -4..0 touches and -4.5..-0.5 does not.
        int expected;
    } cases[] = {{5, 2, 0}, {10, 2, 2}, {0, 2, 2}, {13, 2, 1}, {12, 2, 2}, {-2, 2, 2}, {-2.5f, 2, 1}};
    for (const Case& c : cases) {
        rect.centreX = c.cx;
        rect.centreY = 0;
        // The edges come from the swept extents, so setting those together with the centre is
        // enough.
        rect.sweptLeft = rect.sweptRight = rect.sweptBottom = rect.sweptTop = c.half;
        rect.updateEdges();
        EXPECT_EQ(QuadTree::frustumTestBox(rect, window.planes), c.expected) << c.cx;
    }
    // With no planes nothing can be outside. The tests use this to list a whole tree through
    // collectVisibleInPlanes.
    EXPECT_EQ(QuadTree::frustumTestBox(rect, {}), 0);
}

// --- random scenes against brute force -----------------------------------------

// A few hundred random convex polygons over a level, filed as the level loader does.
class QuadTreeRandomTest : public QuadTreeTest {
protected:
    void SetUp() override
    {
        QuadTreeTest::SetUp();
        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < 400; ++i) {
            // About one body in twenty is eight times larger. These cross centre lines often and
            // give the upper nodes something to hold.
            float big = unit(rng) < 0.05f ? 8.0f : 1.0f;
            Vector c(-900 + 1900 * unit(rng), -600 + 1500 * unit(rng), 0);
            float rx = (1 + 30 * unit(rng)) * big;
            float ry = (1 + 30 * unit(rng)) * big;
            float turn = 6.2831853f * unit(rng);
            int n = 3 + static_cast<int>(6 * unit(rng));
            std::vector<Vector> corners;
            for (int k = 0; k < n; ++k) {
                // Each corner falls within the first 80 percent of its own slice of the circle, so
                // the angles rise and neighbours stay at least a fifth of a slice apart. Points
                // taken in this order on an ellipse form a convex polygon.
                float a = (static_cast<float>(k) + 0.8f * unit(rng)) * 6.2831853f / static_cast<float>(n);
                float x = rx * std::cos(a);
                float y = ry * std::sin(a);
                corners.push_back(Vector(c.x + x * std::cos(turn) - y * std::sin(turn),
                                         c.y + x * std::sin(turn) + y * std::cos(turn), 0));
            }
            float mass = unit(rng) < 0.5f ? 0.0f : 1 + 100 * unit(rng);
            Body* body = add(polygonBody(corners, mass));
            body->entity = unit(rng) < 0.2f;
            body->solid = unit(rng) < 0.8f;
            all.push_back(body);
        }

        // Splitting is allowed while the level is filled and switched off afterwards, so later
        // moves re-file bodies among nodes that no longer change.
        tree.setSplittable(true);
        ASSERT_TRUE(tree.buildAround(all));
        for (Body* b : all)
            ASSERT_TRUE(tree.insert(b));
        tree.setSplittable(false);
    }

    Vector randomPoint()
    {
        std::uniform_real_distribution<float> unit(0, 1);
        // Reaches about 100 units beyond the range of the body centres, so some queries fall
        // partly or wholly outside the level.
        return Vector(-1000 + 2100 * unit(rng), -700 + 1700 * unit(rng), 0);
    }

    // The movable bodies travel; some leave the level's square.
    void moveSome()
    {
        std::uniform_real_distribution<float> unit(-1, 1);
        for (Body* b : all) {
            if (b->isImmovable())
                continue;
            // The draw runs from -1 to 1, so above 0.9 means about one body in twenty. Those can
            // jump up to 1500 units along an axis and may leave the square, which is why the
            // result of reinsert is not checked below.
            float reach = unit(rng) > 0.9f ? 1500.0f : 150.0f;
            Vector to = b->pos + Vector(reach * unit(rng), reach * unit(rng), 0);
            moveBody(b, to, Vector(400 * unit(rng), 400 * unit(rng), 0), 0.025f);
            tree.reinsert(b);
        }
    }

    void checkCandidates(const std::vector<Body*>& filed)
    {
        for (Body* mover : all) {
            std::vector<Body*> out;
            QuadTree::queryCandidates(&tree, mover, out, 0.025f);
            EXPECT_FALSE(hasDuplicates(out));
            // The answer may lie between two sets. Nothing outside touching may be returned, and
            // everything in certain must be; a moving body whose swept box sticks out of its node
            // may be missed if the mover meets just that part.
            std::set<Body*> touching, certain;
            for (Body* b : filed) {
                if (mover->isImmovable() && b->isImmovable())
                    continue;
                if (!mover->boundsOverlap(b))
                    continue;
                touching.insert(b);
                // A body's own box can reach past its node only by its coming motion.
                if (b->vel.isZero())
                    certain.insert(b);
            }
            std::set<Body*> found = asSet(out);
            EXPECT_TRUE(isSubset(found, touching));
            EXPECT_TRUE(isSubset(certain, found));
        }
    }

    void checkRadius(const std::vector<Body*>& filed)
    {
        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < 200; ++i) {
            Vector centre = randomPoint();
            // Every tenth circle has radius 0, which asks for the bodies at a single point.
            float radius = i % 10 == 0 ? 0.0f : 5 + 200 * unit(rng);
            std::vector<Body*> out;
            tree.queryRadius(centre, radius, out);
            EXPECT_FALSE(hasDuplicates(out));
            // Again two limits. A returned body's swept circle must reach the query circle, which
            // is a loose test, and a resting body whose polygon really overlaps the circle has to
            // be returned.
            std::set<Body*> reached, overlapping;
            for (Body* b : filed) {
                float reach = b->sweptRadius + radius;
                if (reach * reach >= distanceSquared2D(centre, b->projectedPos))
                    reached.insert(b);
                if (b->vel.isZero() && circleOverlapsPolygon(centre, radius, b->worldVertices))
                    overlapping.insert(b);
            }
            std::set<Body*> found = asSet(out);
            EXPECT_TRUE(isSubset(found, reached));
            EXPECT_TRUE(isSubset(overlapping, found));
        }
    }

    void checkSegments(const std::vector<Body*>& filed)
    {
        for (int i = 0; i < 300; ++i) {
            Vector a = randomPoint(), b = randomPoint();
            // The segment runs through the level's plane at z = 0, as from an eye in front of it
            // to a point behind it. It crosses after 256 of 356 units of depth, about 0.72 of its
            // length, and that one point decides which bodies are hit.
            a.z = -256;
            b.z = 100;
            Ray ray(a, b);
            std::vector<Body*> out;
            tree.querySegment(ray, out);
            EXPECT_FALSE(hasDuplicates(out));
            std::set<Body*> expected;
            for (Body* body : filed) {
                // Movable bodies are left out of the expected set, because querySegment reports
                // immovable ones alone.
                if (body->isImmovable() && segmentPolygonPlaneHit(ray, body->worldVertices, nullptr))
                    expected.insert(body);
            }
            EXPECT_EQ(asSet(out), expected);
        }
    }

    void checkTraces(const std::vector<Body*>& filed)
    {
        int hitsSeen = 0;
        for (int i = 0; i < 300; ++i) {
            Vector a = randomPoint();
            // Every third segment is short, about 47 units, and often stays within one node. The
            // others cross much of the level.
            Vector b = i % 3 ? randomPoint() : a + Vector(40, -25, 0);
            Ray ray(a, b);
            const bool includeNonSolid = i % 2 == 0;
            TraceResults out;
            tree.trace(ray, out, includeNonSolid);

            std::vector<std::pair<float, Body*>> expected;
            for (Body* body : filed) {
                if (!body->solid && !includeNonSolid)
                    continue;
                float t;
                Vector point;
                if (segmentPolygonHit(ray, body->worldVertices, &t, point))
                    expected.push_back({t, body});
            }
            // Bodies hit at the same fraction may come in either order from the tree. Fractions
            // are therefore compared by position further down and the bodies as sets.
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto& l, const auto& r) { return l.first < r.first; });

            out.sortByFraction();
            // A fatal check, since the loop below indexes both lists up to the expected size.
            ASSERT_EQ(out.results.size(), expected.size());
            for (size_t k = 0; k < expected.size(); ++k) {
                const TraceResult* hit = out.results[k];
                EXPECT_FLOAT_EQ(hit->fraction, expected[k].first);
                if (k > 0) {
                    EXPECT_LE(out.results[k - 1]->fraction, hit->fraction);
                }
                // The hit point has to lie on the ray at the reported fraction, and the squared
                // distance has to be measured from the ray's start to that point.
                Vector along = ray.start + ray.direction * hit->fraction;
                EXPECT_NEAR(hit->point.x, along.x, 1e-2f);
                EXPECT_NEAR(hit->point.y, along.y, 1e-2f);
                EXPECT_NEAR(hit->distanceSquared, distanceSquared2D(ray.start, hit->point), 1e-2f);
            }
            std::set<Body*> found;
            for (const TraceResult* hit : out.results)
                found.insert(hit->body);
            std::set<Body*> wanted;
            for (const auto& e : expected)
                wanted.insert(e.second);
            EXPECT_EQ(found, wanted);
            hitsSeen += static_cast<int>(expected.size());
        }
        EXPECT_GT(hitsSeen, 50) << "the scene should give the traces something to hit";
    }

    void checkView(const std::vector<Body*>& filed, const std::vector<Plane*>& planes)
    {
        // Starts from true, so that a false found afterwards must have been written by this visit.
        for (Body* b : all)
            b->inView = true;
        std::vector<Body*> out;
        tree.resetViewStats();
        tree.collectVisibleInPlanes(planes, out);
        EXPECT_FALSE(hasDuplicates(out));

        std::set<Body*> expected;
        for (Body* b : filed) {
            if (classifyBodyAgainstPlanes(planes, *b) != 1)
                expected.insert(b);
        }
        EXPECT_EQ(asSet(out), expected);
        for (Body* b : out)
            EXPECT_TRUE(b->inView);
        for (Body* b : filed) {
            // Bodies in a visited node that fall outside the view are marked as not seen. Those in
            // culled nodes are not looked at and keep their old value, so nothing is asked of
            // them.
            if (!expected.count(b) && QuadTree::frustumTestBox(*b->quadTreeNode->box, planes) != 1) {
                EXPECT_FALSE(b->inView);
            }
        }

        // Counts the nodes by testing each box by itself, without the tree's descent. The two
        // agree if skipping a node also skips just those children that are outside.
        int nodes = 0, held = 0;
        forEachNode(&tree, [&](QuadTree* node) {
            if (QuadTree::frustumTestBox(*node->box, planes) != 1) {
                ++nodes;
                held += static_cast<int>(node->bodies.size());
            }
        });
        EXPECT_EQ(tree.nodesVisited, nodes);
        EXPECT_EQ(tree.bodiesInVisitedNodes, held);
        EXPECT_EQ(tree.bodiesVisible, static_cast<int>(out.size()));
    }

    void checkAllQueries(const std::vector<Body*>& filed)
    {
        checkCandidates(filed);
        checkRadius(filed);
        checkSegments(filed);
        checkTraces(filed);
        Frustum view;
        view.setup(45, 4.0f / 3.0f, 0.1f, 4096);
        for (int i = 0; i < 20; ++i) {
            Vector eye = randomPoint();
            // The eye is 256 in front of a random point of the level and looks straight at it, so
            // each round has a different part in view.
            view.update(Vector(eye.x, eye.y, -256), Vector(eye.x, eye.y, 256), Vector(0, 1, 0));
            checkView(filed, view.planes);
        }
    }

    // The one generator serves the building of the scene, the moves and the queries. An extra draw
    // anywhere shifts every later number, so the same seed then gives a different scene.
    std::mt19937 rng{20240611u};
    QuadTree tree;
    // Plain pointers in insertion order, with the bodies kept by owned. Unfiled bodies stay
    // listed, so they go on acting as movers and are checked for being absent from results.
    std::vector<Body*> all;
};

TEST_F(QuadTreeRandomTest, QueriesMatchBruteForce)
{
    std::vector<Body*> filed = checkFiling(&tree, all);
    ASSERT_EQ(filed.size(), all.size());
    // buildAround alone makes 21 nodes, so a higher count proves that insertion split some leaves.
    EXPECT_GT(countNodes(&tree), 21) << "the scene should make the tree split";
    checkAllQueries(filed);
}

TEST_F(QuadTreeRandomTest, QueriesMatchBruteForceAfterMoves)
{
    for (int round = 0; round < 3; ++round) {
        StdoutCapture quiet;
        // The moves add up over the three rounds. The captured output swallows the messages about
        // bodies that left the square.
        moveSome();
        quiet.text();
        std::vector<Body*> filed = checkFiling(&tree, all);
        EXPECT_LT(filed.size(), all.size()) << "some bodies should have left the level";
        // Keeps the checks meaningful: if most bodies had left, the queries would agree by finding
        // next to nothing.
        EXPECT_GT(filed.size(), all.size() / 2);
        checkAllQueries(filed);
    }
}

// The candidates come node by node in the order of a walk from the root, each node's in the
// order they were filed, also after many steps of refiling (which lay the tree's own records
// out again now and then).
TEST_F(QuadTreeRandomTest, CandidatesComeInWalkAndFilingOrderThroughManySteps)
{
    setGameVar("frustumcull", "0");
    setGameVar("frustumcull2", "0");
    std::uniform_real_distribution<float> unit(-1, 1);
    int compared = 0;
    for (int step = 0; step < 120; ++step) {
        StdoutCapture quiet;
        for (Body* b : all) {
            // A body that has once dropped out stays out for the remaining steps, while the others
            // drift by up to 6 units along each axis per step.
            if (b->isImmovable() || !b->quadTreeNode)
                continue;
            moveBody(b, b->pos + Vector(6 * unit(rng), 6 * unit(rng), 0), Vector(200 * unit(rng), 200 * unit(rng), 0),
                     0.025f);
            tree.reinsert(b);
        }
        quiet.text();
        // Compares after steps 40, 80 and 120, which leaves many re-filings to pile up in between.
        if (step % 40 != 39)
            continue;
        // Every filed body, node by node in walk order and each node's in filing order.
        std::vector<Body*> walk;
        tree.collectVisibleInPlanes({}, walk);
        // Turns the walk into a position for each body, so that the expected candidates can be put
        // into that same order.
        std::map<const Body*, std::size_t> rank;
        for (std::size_t i = 0; i < walk.size(); ++i)
            rank[walk[i]] = i;
        for (Body* mover : all) {
            std::vector<Body*> out;
            QuadTree::queryCandidates(&tree, mover, out, 0.025f);
            std::vector<Body*> expected = walkCandidates(tree, mover, walk);
            std::sort(expected.begin(), expected.end(),
                      [&](const Body* l, const Body* r) { return rank[l] < rank[r]; });
            EXPECT_EQ(out, expected);
            compared += out.size() > 1;
        }
    }
    EXPECT_GT(compared, 100) << "the movers should meet several bodies at once";
    setGameVar("frustumcull", "1");
    setGameVar("frustumcull2", "1");
}

// The threaded step's filing: the bodies' new boxes are all worked out first with the grid's
// filing held, each filing that leaves its body in place is booked in list order among the
// ordinary ones and completed afterwards. A twin tree filed the ordinary way must end the same:
// every body at the same node, the same filing order, the same candidates and box queries in the
// same order (the box query over many cells walks the nodes, whose lists then lie in another order).
TEST_F(QuadTreeRandomTest, FilingInPlaceEndsAsReinsertDoes)
{
    setGameVar("frustumcull", "0");
    setGameVar("frustumcull2", "0");
    std::vector<Body*> twin;
    for (Body* b : all) {
        std::vector<Vector> corners(b->worldVertices.begin(), b->worldVertices.end());
        Body* copy = add(polygonBody(corners));
        // Mass and inverse mass are copied as they are instead of going through setLevelMass, so
        // both bodies hold identical numbers and are immovable in the same cases.
        copy->mass = b->mass;
        copy->invMass = b->invMass;
        copy->entity = b->entity;
        copy->solid = b->solid;
        twin.push_back(copy);
    }
    QuadTree other;
    other.setSplittable(true);
    // The twins have the same corners and are inserted in the same order, so both trees start with
    // the same square, splits and filing order.
    ASSERT_TRUE(other.buildAround(twin));
    for (Body* b : twin)
        ASSERT_TRUE(other.insert(b));
    other.setSplittable(false);

    // Pointers differ between the two trees, so bodies are replaced by their index in the list and
    // nodes by their number in the walk. Equal results then mean the same node for each body and
    // the same order within each node.
    auto walkOrder = [](QuadTree& t, const std::vector<Body*>& bodies) {
        std::map<const QuadTree*, int> nodes;
        forEachNode(&t, [&](QuadTree* node) { nodes.emplace(node, static_cast<int>(nodes.size())); });
        std::map<const Body*, int> index;
        for (std::size_t i = 0; i < bodies.size(); ++i)
            index[bodies[i]] = static_cast<int>(i);
        std::vector<Body*> walk;
        t.collectVisibleInPlanes({}, walk);
        std::vector<std::pair<int, int>> order;
        for (const Body* b : walk)
            order.push_back({index[b], nodes[b->quadTreeNode]});
        return order;
    };
    auto asIndices = [](const std::vector<Body*>& found, const std::vector<Body*>& bodies) {
        std::vector<long> out;
        for (const Body* b : found)
            out.push_back(std::find(bodies.begin(), bodies.end(), b) - bodies.begin());
        return out;
    };

    std::uniform_real_distribution<float> unit(-1, 1);
    int inPlace = 0, widened = 0, ordinary = 0;
    for (int step = 0; step < 60; ++step) {
        StdoutCapture quiet;
        // All moves are drawn before either tree is touched, even for bodies that will not move,
        // so both trees receive exactly the same positions and velocities.
        std::vector<std::pair<Vector, Vector>> moves;
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Mostly a little (resting, stirring), now and then into other cells and nodes.
            const float reach = unit(rng) > 0.8f ? 60.0f : 2.0f;
            moves.push_back({all[i]->pos + Vector(reach * unit(rng), reach * unit(rng), 0),
                             Vector(60 * unit(rng), 60 * unit(rng), 0)});
        }
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i]->isImmovable() || !all[i]->quadTreeNode)
                continue;
            moveBody(all[i], moves[i].first, moves[i].second, 0.025f);
            tree.reinsert(all[i]);
        }
        std::vector<unsigned char> how(twin.size(), 0);
        // 0 means that the body takes no part in this step, 1 that its filing stays in place and 2
        // that it goes through reinsert.
        std::vector<char> planned(twin.size(), 0);
        std::vector<QuadTree*> node(twin.size(), nullptr);
        {
            // Holds the grid's filing for the length of this block, in which boxes change and
            // decisions are made but nothing is filed. prepareSharedQueries comes before the first
            // question to the tree, and the hold ends ahead of the booking below.
            BodyGrid::FilingHeld held;
            other.prepareSharedQueries();
            for (std::size_t i = 0; i < twin.size(); ++i) {
                if (twin[i]->isImmovable() || !twin[i]->quadTreeNode)
                    continue;
                moveBody(twin[i], moves[i].first, moves[i].second, 0.025f);
                planned[i] = other.refilesInPlace(twin[i], &how[i]) ? 1 : 2;
                // Kept from the planning stage, so the booking can name the node without going
                // back to the body.
                node[i] = twin[i]->quadTreeNode;
            }
        }
        std::vector<unsigned long long> stamps(twin.size(), 0);
        // Goes through both kinds in one loop in list order. Booking the in-place ones first and
        // re-filing the others later would give a different filing order from that of the ordinary
        // tree.
        for (std::size_t i = 0; i < twin.size(); ++i) {
            if (planned[i] == 1) {
                stamps[i] = other.bookRefileInPlace(node[i], how[i]);
                ++inPlace;
                widened += (how[i] & QuadTree::kWidens) != 0;
            } else if (planned[i] == 2) {
                // The box changed while the filing was held, so the grid is told of it before the
                // ordinary re-filing relies on the box.
                BodyGrid::boundsChanged(twin[i]);
                other.reinsert(twin[i]);
                ++ordinary;
            }
        }
        // The places in the order were fixed by the stamps, so this part can come after all the
        // bookings without changing who was filed first.
        for (std::size_t i = 0; i < twin.size(); ++i) {
            if (planned[i] == 1)
                other.completeRefileInPlace(twin[i], stamps[i], how[i]);
        }
        quiet.text();

        // Box queries first: the walk below puts every node's list in order.
        for (int k = 0; k < 20; ++k) {
            const Vector at = randomPoint();
            // Every fourth box is 800 wide and takes the path through the nodes. The smaller ones,
            // with half sizes of 10 to 70, cover few cells.
            const float half = k % 4 == 0 ? 400.0f : 10 + 60 * std::fabs(unit(rng));
            BRect area;
            area.centreX = at.x;
            area.centreY = at.y;
            area.left = area.right = area.bottom = area.top = half;
            area.sweptLeft = area.sweptRight = area.sweptBottom = area.sweptTop = half;
            area.updateEdges();
            std::vector<Body*> a, b;
            tree.queryBox(area, a);
            other.queryBox(area, b);
            ASSERT_EQ(asIndices(a, all), asIndices(b, twin)) << "step " << step << ", box " << k;
        }
        ASSERT_EQ(walkOrder(tree, all), walkOrder(other, twin)) << "step " << step;
        for (std::size_t i = 0; i < all.size(); ++i) {
            std::vector<Body*> a, b;
            QuadTree::queryCandidates(&tree, all[i], a, 0.025f);
            QuadTree::queryCandidates(&other, twin[i], b, 0.025f);
            ASSERT_EQ(asIndices(a, all), asIndices(b, twin)) << "step " << step << ", mover " << i;
        }
    }
    // These counts guard against a run in which one of the three paths is hardly used and the
    // equality above proves little about it.
    EXPECT_GT(inPlace, 1000) << "most filings should stay in place";
    EXPECT_GT(widened, 100) << "some should give their entries a wider box";
    EXPECT_GT(ordinary, 500) << "some should move to other cells or nodes";
    setGameVar("frustumcull", "1");
    setGameVar("frustumcull2", "1");
}

// As a level loaded again, and then a level over a larger square: nothing filed before the
// new build is found, everything filed after it is.
TEST_F(QuadTreeRandomTest, QueriesMatchBruteForceAfterTheTreeIsBuiltAgain)
{
    // Half of the bodies stay unfiled after the rebuild. They were in the tree before, so any
    // stale record would show up as one of them in a result.
    std::vector<Body*> half(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2));
    for (float grow : {1.0f, 40.0f}) {
        tree.clear();
        // Resets the record of each body, since checkFiling expects the half that is not inserted
        // again to record no node.
        for (Body* b : all)
            b->quadTreeNode = nullptr;
        tree.setSplittable(true);
        // The first round keeps the size, and the second makes the square 40 times as wide, so the
        // same bodies crowd into a small part of it.
        ASSERT_TRUE(tree.build(tree.centre, tree.size * grow, 2));
        for (Body* b : half)
            ASSERT_TRUE(tree.insert(b));
        tree.setSplittable(false);
        std::vector<Body*> filed = checkFiling(&tree, all);
        ASSERT_EQ(filed.size(), half.size()) << "grown " << grow;
        checkCandidates(filed);
        checkRadius(filed);

        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < 100; ++i) {
            const Vector at = randomPoint();
            BRect area;
            area.centreX = at.x;
            area.centreY = at.y;
            area.left = area.right = 10 + 150 * unit(rng);
            area.bottom = area.top = 10 + 150 * unit(rng);
            area.sweptLeft = area.sweptRight = area.left;
            area.sweptBottom = area.sweptTop = area.bottom;
            area.updateEdges();
            std::vector<Body*> out;
            tree.queryBox(area, out);
            EXPECT_FALSE(hasDuplicates(out));
            std::set<Body*> expected;
            for (Body* b : filed) {
                const BRect& r = *b->bounds;
                // Boxes that merely touch do not count: an area ending at x = 10 misses a body
                // starting at x = 10. Every filed body is resting or has its swept box in these
                // edges, so this set is exact and not a limit.
                if (!(area.ymin >= r.ymax || area.ymax <= r.ymin || area.xmin >= r.xmax || area.xmax <= r.xmin))
                    expected.insert(b);
            }
            EXPECT_EQ(asSet(out), expected) << "grown " << grow << ", box " << i;
        }
    }
}

TEST_F(QuadTreeRandomTest, ViewStatisticsCoverTheWholeVisit)
{
    Frustum view;
    view.setup(45, 4.0f / 3.0f, 0.1f, 4096);
    view.update(Vector(0, 0, -256), Vector(0, 0, 256), Vector(0, 1, 0));
    const int total = countNodes(&tree);

    std::vector<Body*> out;
    tree.resetViewStats();
    tree.collectVisibleInPlanes(view.planes, out);
    // The view from the origin must cull something but not everything, both among nodes and among
    // bodies. Otherwise the totals checked next would not differ from these.
    EXPECT_GT(tree.nodesVisited, 1);
    EXPECT_LT(tree.nodesVisited, total);
    EXPECT_GT(tree.bodiesInVisitedNodes, tree.bodiesVisible);
    EXPECT_LT(tree.bodiesInVisitedNodes, static_cast<int>(all.size()));

    // Without node culling every node is visited; without body culling all their bodies show.
    setGameVar("frustumcull", "0");
    // The remaining switch goes off too, so the same view now has to report every node and every
    // body.
    setGameVar("frustumcull2", "0");
    out.clear();
    tree.resetViewStats();
    tree.collectVisibleInPlanes(view.planes, out);
    EXPECT_EQ(tree.nodesVisited, total);
    EXPECT_EQ(tree.bodiesInVisitedNodes, static_cast<int>(all.size()));
    EXPECT_EQ(tree.bodiesVisible, static_cast<int>(all.size()));
    EXPECT_EQ(asSet(out), asSet(all));

    // Far from the level nothing is visited at all.
    setGameVar("frustumcull", "1");
    // Body culling is still off here, so the empty result comes from the nodes alone: the root is
    // outside the view and nothing below it is entered.
    view.update(Vector(50000, 0, -256), Vector(50000, 0, 256), Vector(0, 1, 0));
    out.clear();
    tree.resetViewStats();
    tree.collectVisibleInPlanes(view.planes, out);
    EXPECT_EQ(tree.nodesVisited, 0);
    EXPECT_TRUE(out.empty());
}

// --- drawing through the real renderer ------------------------------------------

// The real renderer, noting which bodies it was asked to draw.
class DrawLogRenderer : public Renderer {
public:
    void drawBody(Body* body) override
    {
        // Notes the body and then lets the base class draw it, so a test can check both the list
        // of calls and the pixels.
        drawn.push_back(body);
        Renderer::drawBody(body);
    }
    std::vector<Body*> drawn;
};

// Window pixel (from the bottom-left) of a world point under the current matrices.
void toPixel(float x, float y, int& px, int& py)
{
    // Reads the matrices back from GL, so the camera must already be set and must be the one used
    // for the drawing. gluProject gives fractions of a pixel, which are rounded to the nearest.
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx = 0, wy = 0, wz = 0;
    gluProject(x, y, 0, modelview, projection, viewport, &wx, &wy, &wz);
    px = static_cast<int>(std::lround(wx));
    py = static_cast<int>(std::lround(wy));
}

// Some pixel within `reach` of (px, py) has the colour.
bool colourAround(RenderWindow& win, int px, int py, int reach, int r, int g, int b)
{
    // Reads a square of 2 * reach + 1 pixels a side, so a reach of 1 looks at 3 by 3. That allows
    // for a thin line landing one pixel beside the computed place.
    for (const Rgba& c : win.readPixels(px - reach, py - reach, 2 * reach + 1, 2 * reach + 1)) {
        if (colourNear(c, r, g, b))
            return true;
    }
    return false;
}

TEST_F(QuadTreeTest, DrawsAndCollectsOnlyWhatTheRenderersViewReaches)
{
    RenderWindow win(320, 240, new DrawLogRenderer());
    ASSERT_TRUE(win.ok()) << win.error();
    // The cast holds because the window was given a DrawLogRenderer just above.
    auto& r = static_cast<DrawLogRenderer&>(win.renderer());
    r.beginFrame();
    // The view reaches about 341 units either side of x 0 and 256 above and below y 0.
    r.setCamera(0, 0, -256);
    r.enableTexturing(false);
    r.enableBlend(false);

    QuadTree tree;
    // Depth 2 makes leaves of 4096 / 4 = 1024. The first two boxes share the leaf 0..1024 by
    // 0..1024, and the third is in the one from 1024 to 2048, beyond the reach of the view.
    ASSERT_TRUE(tree.build(Vector(0, 0, 0), 4096, 2));
    Body* near = add(boxBody(0, 0, 50, 50));
    Body* sameLeaf = add(boxBody(600, 100, 650, 150));  // outside the view, in a leaf it reaches
    Body* far = add(boxBody(1500, 1500, 1550, 1550));   // in a leaf the view misses
    for (Body* b : {near, sameLeaf, far})
        ASSERT_TRUE(tree.insert(b));
    ASSERT_EQ(near->quadTreeNode, sameLeaf->quadTreeNode);

    tree.drawVisible(&r);
    // Drawing culls by node and not by body, so the box at x = 600 is drawn although it is out of
    // view. The far box is left out together with its leaf.
    EXPECT_EQ(asSet(r.drawn), std::set<Body*>({near, sameLeaf}));
    int px, py;
    // The middle of the first box, well away from its edges, so one pixel is enough to show that
    // the body was filled.
    toPixel(25, 25, px, py);
    EXPECT_TRUE(colourNear(win.pixel(px, py), 255, 255, 255)) << describe(win.pixel(px, py));

    std::vector<Body*> seen, expected;
    tree.resetViewStats();
    tree.collectVisible(&r, seen);
    // Collecting tests single bodies as well and drops the one that drawing let through. Its
    // inView flag must show that too.
    EXPECT_EQ(seen, std::vector<Body*>({near}));
    EXPECT_TRUE(near->inView);
    EXPECT_FALSE(sameLeaf->inView);
    tree.resetViewStats();
    // Passing the renderer's own planes has to give the same list as passing the renderer.
    tree.collectVisibleInPlanes(r.frustum()->planes, expected);
    EXPECT_EQ(seen, expected);
}

TEST_F(QuadTreeTest, GridShowsEveryNodesOutlineAndCentre)
{
    RenderWindow win(320, 240);
    ASSERT_TRUE(win.ok()) << win.error();
    Renderer& r = win.renderer();
    r.beginFrame();
    r.setCamera(0, 0, -256);
    r.enableTexturing(false);
    r.enableBlend(false);

    QuadTree tree;
    // The root spans -200..200 and its four children meet on the axes, with centres at ±100.
    ASSERT_TRUE(tree.build(Vector(0, 0, 0), 400, 1));
    tree.debugDraw(150);

    // The root's square and its children's edges along the axes, in (255, 225, 255).
    struct Point {
        float x, y;
        bool lit;
    } points[] = {
        {200, 100, true}, {-200, -150, true}, {120, 200, true},  // root outline
        {0, 150, true}, {-150, 0, true},                         // children's shared edges
        {100, 100, true},                                        // a child's centre cross
        {60, 140, false}, {-140, -60, false}, {150, 40, false},
    };
    // The unlit points are at least 40 units from an outline or a child's centre lines. At 240
    // pixels for about 512 units that is some 19 pixels, far more than the one pixel searched
    // around each point.
    for (const Point& p : points) {
        int px, py;
        toPixel(p.x, p.y, px, py);
        EXPECT_EQ(colourAround(win, px, py, 1, 255, 225, 255), p.lit) << p.x << "," << p.y;
    }
}

} // namespace
