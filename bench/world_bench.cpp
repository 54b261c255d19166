// One fixed world step of a level-like scene at three sizes of the same density, and the
// collision pass with the QuadTree's candidates against candidates from a scan of every body.
// After the runs a table gives the cost per body, how it grows with the count, and the tree's
// collision pass relative to the scan, from the fastest of the repetitions.
//
// The scene is a grid of bays, each a floor of ten 32-unit tiles with a wall seven tiles high at
// either end, holding 25 crates (12 by 12, mass 10) dropped in five short stacks. The level grows
// with the crate count, so every size has the same number of bodies per unit of area. Time comes
// from an injected tick source that moves 25 ms per frame: each frame is exactly one step.
// The sizes and the per-body figures count the crates, the bodies that move and collide; the
// tiles come on top, about one per crate.
//
// The ledge scene is a field of 1,000 thin static ledges (30 by 5, 50 across every 40 units by
// 20 up every 80 units) with N small crates (5 by 5, mass 10) dropped onto them for 400 steps.
// Crates that slide off a ledge fall through the gaps and gather speed, so it shows whether fast
// bodies get through thin ground. It reports the median step, its share of the 25 ms frame
// budget, the crates that went through a ledge, the deepest overlap of a resting crate and a
// fingerprint of the crates' final state, which a faster build must leave as it was. The same
// field stepped by a peer physics library (Box2D) in the same run, without its continuous
// collision and with it, is the baseline: the table gives ours / peer next to the goal, and the
// peer's crates are judged by the same checks as ours, to show that the two scenes match.
// At 10,000 crates our step runs on its worker threads (the peer on one); the same field kept
// on one thread is shown beside it, and must end in the same state.
// A last table counts the crates whose step repeated exactly: at a fixed point (their state
// bit for bit as one step before) or in a short cycle, halfway through the run and at its end.
// Only such steps could be skipped or replayed without changing the results; the peer's
// fixed points are the bodies it has put to sleep.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <box2d/box2d.h>

#include "core/app/Game.h"
#include "core/console/GameVar.h"
#include "core/util/BasicTimer.h"
#include "core/util/StepWorkers.h"
#include "core/world/Body.h"
#include "core/world/BodyGeometry.h"
#include "core/world/Collision.h"
#include "core/world/QuadTree.h"
#include "support/StaticBlock.h"

namespace {

constexpr float kTile = 32.0f;
constexpr int kBayTiles = 10;
constexpr int kWallTiles = 7;
constexpr float kBay = kTile * kBayTiles;
constexpr int kStacks = 5;
constexpr int kStackHeight = 5;
constexpr int kCratesPerBay = kStacks * kStackHeight;
constexpr float kCrate = 12.0f;
constexpr float kCrateMass = 10.0f;
constexpr float kGap = 3.0f;
// Frames of warm-up before timing: by then the stacks have landed and spread into piles, and
// the contacts per crate have levelled off.
constexpr int kWarmupSteps = 60;
constexpr float kFrameMs = 25.0f;
// Ticks go back to 0 here, well before a float stops holding multiples of 25 exactly.
constexpr float kTickWrap = 1.0e6f;

const int kSizes[] = {100, 1000, 10000};
const int kScanSizes[] = {100, 1000};

long long crateTouches = 0;

class Crate : public Body {
public:
    void onTouch(TouchInfo*) override { ++crateTouches; }

    // The bay it was dropped in; a crate outside it at the end has gone through a wall.
    float bayX = 0, bayY = 0;
};

// As the level reader makes them: world corners, the centroid, then local corners.
Body* makeTile(float x, float y)
{
    return makeStaticBlock(x, y, kTile, kTile, "tile");
}

Crate* makeCrate(float x, float y, float vx)
{
    Crate* crate = new Crate();
    crate->type = "crate";
    crate->entity = true;
    crate->makeRectangleWhite(kCrate, kCrate);
    crate->setPosition(Vector(x, y, 0));
    Body::updateWorldVertices(crate);
    crate->setLevelMass(kCrateMass);
    crate->vel.setXY(vx, 0);
    crate->calculateBounds();
    return crate;
}

// A headless Game holding the scene; no window, sound device or game rules.
struct World {
    explicit World(int crateCount)
    {
        setTickSource([this] { return ticks; });
        game.lookUpVariables();

        const int bays = (crateCount + kCratesPerBay - 1) / kCratesPerBay;
        const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(bays))));
        std::mt19937 rng(1234u);
        std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
        std::vector<Body*> level;
        std::vector<bool> isCrate;
        int made = 0;
        for (int b = 0; b < bays; ++b) {
            const float ox = kBay * static_cast<float>(b % columns);
            const float oy = kBay * static_cast<float>(b / columns);
            for (int c = 0; c < kBayTiles; ++c)
                level.push_back(makeTile(ox + kTile * c, oy));
            for (int r = 1; r <= kWallTiles; ++r) {
                level.push_back(makeTile(ox, oy + kTile * r));
                level.push_back(makeTile(ox + kBay - kTile, oy + kTile * r));
            }
            isCrate.resize(level.size(), false);
            const float inside = kBay - 2 * kTile;
            const float floorTop = oy + kTile;
            for (int s = 0; s < kStacks && made < crateCount; ++s) {
                const float x = ox + kTile + inside * (static_cast<float>(s) + 0.5f) / kStacks + 6.0f * jitter(rng);
                for (int k = 0; k < kStackHeight && made < crateCount; ++k, ++made) {
                    const float y = floorTop + kGap + kCrate / 2 + static_cast<float>(k) * (kCrate + kGap);
                    Crate* crate = makeCrate(x + 2.0f * jitter(rng), y, 20.0f * jitter(rng));
                    crate->bayX = ox;
                    crate->bayY = oy;
                    crates.push_back(crate);
                    level.push_back(crate);
                    isCrate.push_back(true);
                }
            }
        }

        // Filed as a level load files its objects: splitting only while the level is built.
        game.quadTree.setSplittable(true);
        game.quadTree.buildAround(level, 2);
        for (std::size_t i = 0; i < level.size(); ++i) {
            Body* body = level[i];
            game.addBody(body, isCrate[i]);
            if (isCrate[i])
                game.addActiveBody(body);
            game.quadTree.insert(body);
        }
        game.quadTree.setSplittable(false);
        all = level;
        tiles = static_cast<int>(level.size() - crates.size());

        for (int i = 0; i < kWarmupSteps; ++i)
            frame();
    }

    ~World()
    {
        game.deleteAllBodies();
        game.bodies.clear();
        game.activeBodies.clear();
        game.deleteSubsystems();
        setTickSource(nullptr);
    }

    void frame()
    {
        if (ticks >= kTickWrap) {
            ticks = 0;
            game.timer.now = 0;
        }
        ticks += kFrameMs;
        game.updateTicks();
        game.updateWorld();
    }

    // Crates that left their bay or the tree.
    int lostCrates() const
    {
        int lost = 0;
        for (const Crate* c : crates) {
            const bool inBay = c->pos.x > c->bayX && c->pos.x < c->bayX + kBay && c->pos.y > c->bayY &&
                               c->pos.y < c->bayY + kBay;
            if (!inBay || !c->quadTreeNode)
                ++lost;
        }
        return lost;
    }

    float ticks = 0.0f;
    Game game;
    std::vector<Body*> all;
    std::vector<Crate*> crates;
    int tiles = 0;
};

void setCommonCounters(benchmark::State& state, const World& world)
{
    const double crates = static_cast<double>(world.crates.size());
    state.counters["per_body"] =
        benchmark::Counter(crates, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["crates"] = crates;
    state.counters["tiles"] = world.tiles;
}

void BM_Step(benchmark::State& state)
{
    World world(static_cast<int>(state.range(0)));
    crateTouches = 0;
    for (auto _ : state)
        world.frame();
    if (world.game.stepAccumulator != 0.0)
        state.SkipWithError("a frame did not advance exactly one step");
    setCommonCounters(state, world);
    state.counters["touches/crate"] = static_cast<double>(crateTouches) /
                                      (static_cast<double>(state.iterations()) * world.crates.size());
    state.counters["lost"] = world.lostCrates();
}

// --- the collision pass on one frozen state, candidates from the tree or from a scan -----

struct Snapshot {
    Vector pos, vel, frozenvel;
    bool onGround;
};

// The world as it stands inside a step just before the collision pass.
std::vector<Snapshot> prepareCollisionPass(World& world)
{
    const float step = static_cast<float>(Game::stepSeconds);
    world.game.applyGravity(step);
    std::vector<Snapshot> saved;
    for (Body* body : world.game.activeBodies) {
        body->frozenvel = body->vel;
        saved.push_back({body->pos, body->vel, body->frozenvel, body->onGround});
    }
    return saved;
}

void restore(World& world, const std::vector<Snapshot>& saved)
{
    std::size_t i = 0;
    for (Body* body : world.game.activeBodies) {
        const Snapshot& s = saved[i++];
        body->pos = s.pos;
        body->vel = s.vel;
        body->frozenvel = s.frozenvel;
        body->onGround = s.onGround;
    }
}

void scanCandidates(const std::vector<Body*>& all, Body* mover, std::vector<Body*>& out)
{
    const bool moverImmovable = mover->isImmovable();
    for (Body* body : all) {
        if (moverImmovable && body->isImmovable())
            continue;
        if (mover->boundsOverlap(body))
            out.push_back(body);
    }
}

// Game::collideBodies with the candidate query replaced by the scan. The scan hands out the
// candidates in level order, the tree in node order; the responses depend on the order, so the
// two passes resolve a slightly different set of contacts (touches/crate shows by how much).
void collideByScan(World& world, float dt)
{
    Game& game = world.game;
    for (Body* mover : game.activeBodies) {
        if (!game.isNearPlayer(mover))
            continue;
        game.candidateBodies.clear();
        scanCandidates(world.all, mover, game.candidateBodies);
        for (std::size_t i = 0; i < game.candidateBodies.size(); ++i)
            ::collideBodies(game.candidateBodies[i], mover, dt);
    }
}

void runCollisionPass(benchmark::State& state, bool useTree)
{
    World world(static_cast<int>(state.range(0)));
    const std::vector<Snapshot> saved = prepareCollisionPass(world);
    const float step = static_cast<float>(Game::stepSeconds);

    // Both candidate lists for every mover, untimed: the counts, and any pair the tree misses (a
    // body is filed by its corners but found by its swept box, which may reach past its node).
    long long treeCount = 0, scanCount = 0, missed = 0, nodes = 0, examined = 0;
    std::vector<Body*> fromTree, fromScan;
    for (Body* mover : world.game.activeBodies) {
        fromTree.clear();
        fromScan.clear();
        QuadTree::queryCandidates(&world.game.quadTree, mover, fromTree, step);
        world.game.quadTree.scratchNodes.clear();
        world.game.quadTree.collectOverlappingNodes(mover, world.game.quadTree.scratchNodes, step);
        for (const QuadTree* node : world.game.quadTree.scratchNodes) {
            ++nodes;
            examined += static_cast<long long>(node->bodies.size());
        }
        scanCandidates(world.all, mover, fromScan);
        treeCount += static_cast<long long>(fromTree.size());
        scanCount += static_cast<long long>(fromScan.size());
        for (Body* b : fromScan) {
            if (std::find(fromTree.begin(), fromTree.end(), b) == fromTree.end())
                ++missed;
        }
    }

    crateTouches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        restore(world, saved);
        state.ResumeTiming();
        if (useTree)
            world.game.collideBodies(step);
        else
            collideByScan(world, step);
    }
    setCommonCounters(state, world);
    const double movers = static_cast<double>(world.game.activeBodies.size());
    state.counters["cands/mover"] = static_cast<double>(useTree ? treeCount : scanCount) / movers;
    // Bodies whose boxes the candidate search compares with the mover's.
    state.counters["boxes/mover"] = useTree ? static_cast<double>(examined) / movers : world.all.size();
    if (useTree)
        state.counters["nodes/mover"] = static_cast<double>(nodes) / movers;
    state.counters["tree_missed"] = static_cast<double>(missed);
    state.counters["touches/crate"] =
        static_cast<double>(crateTouches) / (static_cast<double>(state.iterations()) * world.crates.size());
}

void BM_CollideTree(benchmark::State& state)
{
    runCollisionPass(state, true);
}

void BM_CollideScan(benchmark::State& state)
{
    runCollisionPass(state, false);
}


// --- the ledge field ------------------------------------------------------------------------

constexpr int kLedgeColumns = 50;
constexpr int kLedgeRows = 20;
constexpr float kLedgeW = 30.0f;
constexpr float kLedgeH = 5.0f;
constexpr float kLedgePitchX = 40.0f;
constexpr float kLedgePitchY = 80.0f;
constexpr float kSmallCrate = 5.0f;
constexpr int kLedgeSteps = 400;
constexpr float kBudgetMs = 25.0f;
// A crate slower than this at the end counts as resting.
constexpr float kRestingSpeed = 5.0f;

const int kLedgeSizes[] = {100, 1000, 10000};

Body* makeBlock(float xmin, float ymin, float w, float h)
{
    return makeStaticBlock(xmin, ymin, w, h, "ledge");
}

// Where crate i starts and how fast it slides: crate i goes onto ledge i mod 1,000, so every
// ledge gets its share; on a ledge the crates stand in three columns, 2 units apart, with a
// little jitter and sideways speed so that the piles spread and some crates go over the edge.
struct CrateStart {
    float x, y, vx;
};

float ledgeLeft(int c) { return kLedgePitchX * static_cast<float>(c) + (kLedgePitchX - kLedgeW) / 2; }
float ledgeBottom(int r) { return kLedgePitchY * static_cast<float>(r); }
constexpr int kLedges = kLedgeRows * kLedgeColumns;

std::vector<CrateStart> crateStarts(int crateCount)
{
    std::mt19937 rng(4321u);
    std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
    const int perLedgeStride = std::max(1, kLedges / std::max(1, crateCount));
    std::vector<CrateStart> starts;
    for (int i = 0; i < crateCount; ++i) {
        const int ledge = (i * perLedgeStride) % kLedges;
        const int onLedge = (i * perLedgeStride) / kLedges;
        const int c = ledge % kLedgeColumns, r = ledge / kLedgeColumns;
        const float x = ledgeLeft(c) + kLedgeW / 2 + 8.0f * static_cast<float>(onLedge % 3 - 1) + jitter(rng);
        const float y = ledgeBottom(r) + kLedgeH + 3.0f + kSmallCrate / 2 + 7.0f * static_cast<float>(onLedge / 3);
        const float vx = 20.0f * jitter(rng);
        starts.push_back({x, y, vx});
    }
    return starts;
}

// The level as bodies: the ledges first, then the crates at their starts.
std::vector<Body*> makeLedgeLevel(const std::vector<CrateStart>& starts, std::vector<Body*>& crates)
{
    std::vector<Body*> level;
    for (int r = 0; r < kLedgeRows; ++r) {
        for (int c = 0; c < kLedgeColumns; ++c)
            level.push_back(makeBlock(ledgeLeft(c), ledgeBottom(r), kLedgeW, kLedgeH));
    }
    for (const CrateStart& start : starts) {
        Body* crate = new Body();
        crate->type = "crate";
        crate->entity = true;
        crate->makeRectangleWhite(kSmallCrate, kSmallCrate);
        crate->setPosition(Vector(start.x, start.y, 0));
        Body::updateWorldVertices(crate);
        crate->setLevelMass(kCrateMass);
        crate->vel.setXY(start.vx, 0);
        crate->calculateBounds();
        crates.push_back(crate);
        level.push_back(crate);
    }
    return level;
}

// What a run of the field shows, from the crates' bodies whichever engine moved them, so that
// ours and the peer's are judged by the same code.
struct LedgeTally {
    explicit LedgeTally(const std::vector<Body*>& crates) : crates(crates)
    {
        previous.reserve(crates.size());
        for (const Body* crate : crates)
            previous.push_back(crate->pos);
        through.assign(crates.size(), false);
        recent.assign(crates.size() * kRepeatSpan, RestRecord());
    }

    // Counts the crates that came out of the middle step and of the last one exactly as they
    // went in (a fixed point, whose next step would give the same again), and those whose state
    // then is that of 2 to kRepeatSpan steps before (a cycle). Only exact repeats could be
    // skipped without changing the results. Crates are recorded only over the kRepeatSpan steps
    // before each of the two: the records' memory traffic would sway the timing of the others.
    void checkRepeats()
    {
        ++steps;
        for (const int last : {kLedgeSteps / 2, kLedgeSteps}) {
            const int first = last - kRepeatSpan;
            if (steps < first || steps > last)
                continue;
            int fixed = 0, cycling = 0;
            const std::size_t newest = static_cast<std::size_t>(steps % kRepeatSpan);
            for (std::size_t i = 0; i < crates.size(); ++i) {
                RestRecord* ring = &recent[i * kRepeatSpan];
                const RestRecord now = RestRecord::of(*crates[i]);
                for (int k = 1; steps == last && k <= kRepeatSpan; ++k) {
                    if (ring[(newest + kRepeatSpan - static_cast<std::size_t>(k)) % kRepeatSpan] == now) {
                        ++(k == 1 ? fixed : cycling);
                        break;
                    }
                }
                ring[newest] = now;
            }
            if (steps == kLedgeSteps / 2) {
                fixedMiddle = fixed;
                cyclingMiddle = cycling;
            } else if (steps == kLedgeSteps) {
                fixedEnd = fixed;
                cyclingEnd = cycling;
            }
        }
    }

    // Marks the crates whose centre crossed the middle line of a ledge in the last step while
    // lying across it by more than a unit: the crate went through, or was pushed out on the far
    // side. (A crate sliding down a ledge's end only grazes it.)
    void checkPassThrough()
    {
        const float reachX = kLedgeW / 2 + kSmallCrate / 2 - 1.0f;
        const float reachY = kLedgeH / 2 + kSmallCrate / 2 - 1.0f;
        for (std::size_t i = 0; i < crates.size(); ++i) {
            const Vector& from = previous[i];
            const Vector& to = crates[i]->pos;
            for (int r = 0; r < kLedgeRows; ++r) {
                const float mid = ledgeBottom(r) + kLedgeH / 2;
                if ((from.y - mid) * (to.y - mid) >= 0)
                    continue;
                for (int c = 0; c < kLedgeColumns; ++c) {
                    const float cx = ledgeLeft(c) + kLedgeW / 2;
                    if (std::fabs(from.x - cx) < reachX && std::fabs(to.x - cx) < reachX)
                        through[i] = true;
                }
            }
            for (int c = 0; c < kLedgeColumns; ++c) {
                const float cx = ledgeLeft(c) + kLedgeW / 2;
                if ((from.x - cx) * (to.x - cx) >= 0)
                    continue;
                for (int r = 0; r < kLedgeRows; ++r) {
                    const float mid = ledgeBottom(r) + kLedgeH / 2;
                    if (std::fabs(from.y - mid) < reachY && std::fabs(to.y - mid) < reachY)
                        through[i] = true;
                }
            }
            previous[i] = to;
        }
    }

    int passedThrough() const { return static_cast<int>(std::count(through.begin(), through.end(), true)); }

    // The deepest overlap of a resting crate with a ledge or another crate, among the bodies
    // the tree holds near it.
    float deepestRestingOverlap(QuadTree& tree) const
    {
        float deepest = 0;
        std::vector<Body*> near;
        for (Body* crate : crates) {
            if (!crate->quadTreeNode || distance2D(crate->vel, Vector()) > kRestingSpeed)
                continue;
            near.clear();
            tree.queryRadius(crate->pos, 2 * kLedgeW, near);
            for (Body* other : near) {
                if (other != crate)
                    deepest = std::max(deepest, polygonOverlapDepth(*crate, *other));
            }
        }
        return deepest;
    }

    // Crates still in the field (filed in the tree) and slower than the resting speed.
    int resting() const
    {
        int n = 0;
        for (const Body* crate : crates)
            n += crate->quadTreeNode && distance2D(crate->vel, Vector()) <= kRestingSpeed;
        return n;
    }

    const std::vector<Body*>& crates;
    std::vector<Vector> previous;
    std::vector<bool> through;

    // The state a step reads and writes of a plain crate, bit for bit.
    struct RestRecord {
        std::uint32_t bits[30] = {};
        static RestRecord of(const Body& b)
        {
            RestRecord r;
            const BRect& box = *b.bounds;
            const float values[] = {b.pos.x,       b.pos.y,      b.vel.x,       b.vel.y,        b.frozenvel.x,
                                    b.frozenvel.y, b.oldpos.x,   b.oldpos.y,    b.renderpos.x,  b.renderpos.y,
                                    b.projectedPos.x, b.projectedPos.y, box.centreX, box.centreY, box.left,
                                    box.right,     box.bottom,   box.top,       box.sweptLeft,  box.sweptRight,
                                    box.sweptBottom, box.sweptTop, b.radius,    b.sweptRadius};
            static_assert(sizeof values / sizeof values[0] == 24, "record size");
            std::memcpy(r.bits, values, sizeof values);
            r.bits[24] = b.onGround;
            r.bits[25] = b.inliquid;
            std::uintptr_t node = reinterpret_cast<std::uintptr_t>(b.quadTreeNode);
            std::memcpy(&r.bits[26], &node, sizeof node);
            return r;
        }
        bool operator==(const RestRecord& o) const { return std::memcmp(bits, o.bits, sizeof bits) == 0; }
    };
    static constexpr int kRepeatSpan = 8;
    std::vector<RestRecord> recent;
    int steps = 0;
    int fixedMiddle = 0, cyclingMiddle = 0;
    int fixedEnd = 0, cyclingEnd = 0;
};

struct LedgeField {
    explicit LedgeField(int crateCount)
    {
        setTickSource([this] { return ticks; });
        game.lookUpVariables();
        std::vector<Body*> level = makeLedgeLevel(crateStarts(crateCount), crates);
        game.quadTree.setSplittable(true);
        game.quadTree.buildAround(level, 2);
        for (Body* body : level) {
            const bool isCrate = body->entity;
            game.addBody(body, isCrate);
            if (isCrate)
                game.addActiveBody(body);
            game.quadTree.insert(body);
        }
        game.quadTree.setSplittable(false);
        tally.reset(new LedgeTally(crates));
    }

    ~LedgeField()
    {
        game.deleteAllBodies();
        game.bodies.clear();
        game.activeBodies.clear();
        game.deleteSubsystems();
        setTickSource(nullptr);
    }

    // One frame of one step, timed in milliseconds.
    double frame()
    {
        ticks += kFrameMs;
        const auto start = std::chrono::steady_clock::now();
        game.updateTicks();
        game.updateWorld();
        const auto end = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::milli>(end - start).count();
    }

    // FNV-1a over every crate's position and velocity bits: a faster build must print the same.
    std::uint32_t fingerprint() const
    {
        std::uint32_t h = 2166136261u;
        for (const Body* crate : crates) {
            for (float v : {crate->pos.x, crate->pos.y, crate->vel.x, crate->vel.y}) {
                std::uint32_t bits;
                std::memcpy(&bits, &v, sizeof bits);
                for (int k = 0; k < 4; ++k) {
                    h ^= (bits >> (8 * k)) & 0xffu;
                    h *= 16777619u;
                }
            }
        }
        return h;
    }

    float ticks = 0.0f;
    Game game;
    std::vector<Body*> crates;
    std::unique_ptr<LedgeTally> tally;
};

// Writes to standard output go nowhere while it lives: crates that fall off the bottom row
// leave the tree with a line each, not wanted here.
struct QuietStdout {
    QuietStdout() : saved(std::cout.rdbuf(quiet.rdbuf())) {}
    ~QuietStdout() { std::cout.rdbuf(saved); }
    std::ostringstream quiet;
    std::streambuf* saved;
};

// Runs the field's steps with its tally watching; the median step in milliseconds.
template <class Field>
double medianLedgeStep(Field& field)
{
    std::vector<double> times;
    times.reserve(kLedgeSteps);
    QuietStdout quiet;
    for (int i = 0; i < kLedgeSteps; ++i) {
        times.push_back(field.frame());
        field.tally->checkPassThrough();
        field.tally->checkRepeats();
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

void setLedgeCounters(benchmark::State& state, double medianMs, const LedgeTally& tally, QuadTree& tree)
{
    state.SetIterationTime(medianMs / 1000.0);
    state.counters["through"] = tally.passedThrough();
    state.counters["rest_depth"] = tally.deepestRestingOverlap(tree);
    state.counters["resting"] = tally.resting();
    state.counters["crates"] = static_cast<double>(tally.crates.size());
    state.counters["fixed_mid"] = tally.fixedMiddle;
    state.counters["cycling_mid"] = tally.cyclingMiddle;
    state.counters["fixed_end"] = tally.fixedEnd;
    state.counters["cycling_end"] = tally.cyclingEnd;
}

void ledgeField(benchmark::State& state, bool oneThread)
{
    for (auto _ : state) {
        LedgeField field(static_cast<int>(state.range(0)));
        if (oneThread)
            field.game.parallelStepBodies = static_cast<std::size_t>(-1);
        const double median = medianLedgeStep(field);
        state.counters["threads"] = field.game.stepWorkers ? field.game.stepWorkers->threads() : 1;
        setLedgeCounters(state, median, *field.tally, field.game.quadTree);
        state.counters["budget"] = median / kBudgetMs;
        state.counters["state"] = static_cast<double>(field.fingerprint());
    }
}

// The step as it runs (on the step's threads from 4,096 bodies), and kept on one thread.
void BM_LedgeField(benchmark::State& state)
{
    ledgeField(state, false);
}

void BM_LedgeFieldOneThread(benchmark::State& state)
{
    ledgeField(state, true);
}

// --- the ledge field in a peer physics library, as a baseline in the same run ---------------

// The peer works in metres, is tuned for moving bodies of 0.1 to 10 m and moves a body at most
// 2 m in a step. At 0.1 m to the unit the crates are 0.5 m, the ledges 3 by 0.5 m, gravity is
// 10 m/s/s and the step limit 800 units/s, more than any crate reaches before it leaves the
// field (about 570); left at a metre to the unit, falling crates would be held to 80 units/s.
constexpr float kPeerMetres = 0.1f;
// The solver passes its documentation recommends.
constexpr int kPeerVelocityIterations = 8;
constexpr int kPeerPositionIterations = 3;

// The same level stepped by the peer. Our bodies of the level stand beside it as stand-ins: the
// crates take the peer's positions and velocities after each step, so that LedgeTally judges
// them as it judges ours, and the tree around the same level holds them at the end.
struct PeerField {
    PeerField(int crateCount, bool continuous)
        : world(b2Vec2(0.0f, getGameVar("gravity")->floatValue * kPeerMetres))
    {
        world.SetContinuousPhysics(continuous);
        std::vector<Body*> level = makeLedgeLevel(crateStarts(crateCount), crates);
        for (Body* body : level) {
            standIns.emplace_back(body);
            const float w = body->entity ? kSmallCrate : kLedgeW;
            const float h = body->entity ? kSmallCrate : kLedgeH;
            b2BodyDef def;
            def.position.Set(body->pos.x * kPeerMetres, body->pos.y * kPeerMetres);
            // Our bodies never turn.
            def.fixedRotation = true;
            if (body->entity) {
                def.type = b2_dynamicBody;
                def.linearVelocity.Set(body->vel.x * kPeerMetres, body->vel.y * kPeerMetres);
            }
            b2Body* peer = world.CreateBody(&def);
            b2PolygonShape box;
            box.SetAsBox(w / 2 * kPeerMetres, h / 2 * kPeerMetres);
            b2FixtureDef fixture;
            fixture.shape = &box;
            // Our coefficients, though ours take a share of the sliding speed per contact where
            // the peer's friction is Coulomb's; the peer mixes the two bodies' values, so both
            // carry them.
            fixture.friction = body->friction;
            fixture.restitution = body->restitution;
            fixture.density = body->entity ? body->mass / (w * h * kPeerMetres * kPeerMetres) : 0.0f;
            peer->CreateFixture(&fixture);
            if (body->entity)
                peerCrates.push_back(peer);
        }
        // Filed as the level load files ours, crates left out until the end.
        tree.setSplittable(true);
        tree.buildAround(level, 2);
        for (Body* body : level) {
            if (!body->entity)
                tree.insert(body);
        }
        tree.setSplittable(false);
        tally.reset(new LedgeTally(crates));
    }

    double frame()
    {
        const auto start = std::chrono::steady_clock::now();
        world.Step(static_cast<float>(Game::stepSeconds), kPeerVelocityIterations, kPeerPositionIterations);
        const auto end = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < crates.size(); ++i) {
            const b2Vec2& p = peerCrates[i]->GetPosition();
            const b2Vec2& v = peerCrates[i]->GetLinearVelocity();
            crates[i]->pos.setXY(p.x / kPeerMetres, p.y / kPeerMetres);
            crates[i]->vel.setXY(v.x / kPeerMetres, v.y / kPeerMetres);
        }
        return std::chrono::duration<double, std::milli>(end - start).count();
    }

    // Files the stand-ins where the peer left the crates; one that left the tree's square stays
    // out, as ours drops out of the tree. Writes "insertion failed at" lines for those.
    void fileCrates()
    {
        for (Body* crate : crates) {
            Body::updateWorldVertices(crate);
            crate->calculateBounds();
            tree.insert(crate);
        }
    }

    // The mass the peer gave the first crate, to show that the density matches ours.
    float crateMass() const { return peerCrates.empty() ? 0.0f : peerCrates.front()->GetMass(); }

    b2World world;
    std::vector<std::unique_ptr<Body>> standIns;
    std::vector<Body*> crates;
    std::vector<b2Body*> peerCrates;
    QuadTree tree;
    std::unique_ptr<LedgeTally> tally;
};

// Arguments: the crate count, and 1 with the peer's continuous collision, 0 without.
void BM_PeerLedgeField(benchmark::State& state)
{
    for (auto _ : state) {
        PeerField field(static_cast<int>(state.range(0)), state.range(1) != 0);
        if (std::fabs(field.crateMass() - kCrateMass) > 1e-3f * kCrateMass) {
            state.SkipWithError("the peer's crates do not have our mass");
            break;
        }
        const double median = medianLedgeStep(field);
        {
            QuietStdout quiet;
            field.fileCrates();
        }
        setLedgeCounters(state, median, *field.tally, field.tree);
    }
}

// Prints the usual console output, then the growth and ratio tables.
class GrowthReporter : public benchmark::ConsoleReporter {
public:
    explicit GrowthReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const double ns = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            // With --benchmark_repetitions the tables use the fastest repetition: on a shared
            // machine the slower ones mostly measure the neighbours.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                fastest[run.run_name.str()] = ns;
            // The ledge field reports medians: of the steps within a run, then of the runs.
            if (run.run_name.str().rfind("ledges", 0) == 0 &&
                (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")) {
                LedgeFigures& f = ledgeFigures[run.run_name.str()];
                f.ms = ns / 1e6;
                for (const char* key : {"through", "rest_depth", "resting", "state", "fixed_mid", "cycling_mid",
                                        "fixed_end", "cycling_end", "threads"}) {
                    auto c = run.counters.find(key);
                    if (c != run.counters.end())
                        f.counters[key] = c->second.value;
                }
            }
            else if (run.run_type == Run::RT_Iteration)
                nanos[run.benchmark_name()] = ns;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& run : fastest)
            nanos[run.first] = run.second;
        std::printf("\n%-18s %7s %12s %10s %16s %9s\n", "pass", "bodies", "us/pass", "ns/body", "per-body ratio",
                    "exponent");
        for (const char* name : {"step", "collide/quadtree", "collide/bruteforce"}) {
            double previousPerBody = 0;
            int previousN = 0;
            for (int n : kSizes) {
                auto it = nanos.find(std::string(name) + "/" + std::to_string(n));
                if (it == nanos.end())
                    continue;
                const double perBody = it->second / n;
                if (previousN > 0) {
                    // Total time ~ n^k: k = 1 is linear, 2 quadratic.
                    const double k = std::log(it->second / (previousPerBody * previousN)) /
                                     std::log(static_cast<double>(n) / previousN);
                    std::printf("%-18s %7d %12.1f %10.1f %7.2f for x%-5d %9.2f\n", name, n, it->second / 1e3, perBody,
                                perBody / previousPerBody, n / previousN, k);
                } else {
                    std::printf("%-18s %7d %12.1f %10.1f %16s %9s\n", name, n, it->second / 1e3, perBody, "-", "-");
                }
                previousPerBody = perBody;
                previousN = n;
            }
        }
        std::printf("\n%-7s %14s %14s %10s %13s\n", "bodies", "tree us/pass", "scan us/pass", "tree/scan",
                    "tree/step");
        for (int n : kScanSizes) {
            auto tree = nanos.find("collide/quadtree/" + std::to_string(n));
            auto scan = nanos.find("collide/bruteforce/" + std::to_string(n));
            auto step = nanos.find("step/" + std::to_string(n));
            if (tree == nanos.end() || scan == nanos.end())
                continue;
            char share[32] = "-";
            if (step != nanos.end())
                std::snprintf(share, sizeof share, "%.2f", tree->second / step->second);
            std::printf("%-7d %14.1f %14.1f %10.3f %13s\n", n, tree->second / 1e3, scan->second / 1e3,
                        tree->second / scan->second, share);
        }
        if (!ledgeFigures.empty()) {
            // Ours against the peer without its continuous collision (as the goals were set),
            // and with it.
            std::printf("\n%-7s %15s %14s %8s %17s %8s %9s %9s %9s %13s %9s %9s %8s %12s\n", "crates",
                        "median step ms", "budget share", "through", "deepest rest ovl", "resting", "state", "peer ms",
                        "ours/peer", "goal", "ccd ms", "ours/ccd", "threads", "1 thread ms");
            for (int n : kLedgeSizes) {
                const LedgeFigures* f = ledgeRun("ledges/", n);
                if (!f)
                    continue;
                std::printf("%-7d %15.3f %13.1f%% %8.0f %17.3f %8.0f  %08x", n, f->ms, 100.0 * f->ms / kBudgetMs,
                            f->value("through"), f->value("rest_depth"), f->value("resting"),
                            static_cast<unsigned>(f->value("state")));
                const LedgeFigures* peer = ledgeRun("ledges_peer/", n, "/0");
                const LedgeFigures* ccd = ledgeRun("ledges_peer/", n, "/1");
                if (peer) {
                    const double ratio = f->ms / peer->ms;
                    const double goal = ledgeGoal(n);
                    std::printf(" %9.3f %9.3f %5s%4.1f %-3s", peer->ms, ratio, "<=", goal, ratio <= goal ? "met" : "no");
                } else {
                    std::printf(" %9s %9s %13s", "-", "-", "-");
                }
                if (ccd)
                    std::printf(" %9.3f %9.3f", ccd->ms, f->ms / ccd->ms);
                else
                    std::printf(" %9s %9s", "-", "-");
                std::printf(" %8.0f", f->value("threads"));
                // The same step kept on one thread, with the same results (the state column).
                if (const LedgeFigures* one = ledgeRun("ledges_onethread/", n))
                    std::printf(" %12.3f%s", one->ms,
                                static_cast<unsigned>(one->value("state")) == static_cast<unsigned>(f->value("state"))
                                    ? ""
                                    : " (state differs!)");
                std::printf("\n");
            }
            // The peer's run judged by the same code as ours, to show the scenes match.
            std::printf("\n%-14s %7s %15s %8s %17s %8s\n", "peer", "crates", "median step ms", "through",
                        "deepest rest ovl", "resting");
            for (const char* mode : {"/0", "/1"}) {
                for (int n : kLedgeSizes) {
                    const LedgeFigures* f = ledgeRun("ledges_peer/", n, mode);
                    if (!f)
                        continue;
                    std::printf("%-14s %7d %15.3f %8.0f %17.3f %8.0f\n", mode[1] == '0' ? "no ccd" : "ccd", n, f->ms,
                                f->value("through"), f->value("rest_depth"), f->value("resting"));
                }
            }
            // A step could be skipped without changing results only for a crate at an exact
            // fixed point (and a cycle only replayed): how many there are, halfway and at the end.
            std::printf("\n%-14s %7s %16s %16s %16s %16s\n", "exact repeats", "crates", "fixed, middle",
                        "cycling, middle", "fixed, end", "cycling, end");
            for (const char* mode : {"", "/0", "/1"}) {
                for (int n : kLedgeSizes) {
                    const LedgeFigures* f = *mode ? ledgeRun("ledges_peer/", n, mode) : ledgeRun("ledges/", n);
                    if (!f)
                        continue;
                    const char* who = !*mode ? "ours" : mode[1] == '0' ? "peer no ccd" : "peer ccd";
                    std::printf("%-14s %7d %16.0f %16.0f %16.0f %16.0f\n", who, n, f->value("fixed_mid"),
                                f->value("cycling_mid"), f->value("fixed_end"), f->value("cycling_end"));
                }
            }
        }
        std::fflush(stdout);
    }

private:
    struct LedgeFigures {
        double ms = 0;
        std::map<std::string, double> counters;
        double value(const char* key) const
        {
            auto it = counters.find(key);
            return it == counters.end() ? 0.0 : it->second;
        }
    };
    std::map<std::string, LedgeFigures> ledgeFigures;

    const LedgeFigures* ledgeRun(const char* name, int n, const char* mode = "") const
    {
        auto it = ledgeFigures.find(name + std::to_string(n) + mode + "/iterations:1/manual_time");
        return it == ledgeFigures.end() ? nullptr : &it->second;
    }

    // The most that ours / peer may be: at 10,000 crates a step of about 6 ms against the
    // peer's 30; at fewer, half of what was measured, when ours took about twice the peer's.
    static double ledgeGoal(int n) { return n >= 10000 ? 0.2 : 1.0; }

    std::map<std::string, double> nanos;
    std::map<std::string, double> fastest;
};

} // namespace

int main(int argc, char** argv)
{
    // Every variable the step reads, so that none is made on first use with a message.
    for (const char* name : {"chasecam", "frustumcull", "frustumcull2", "collideoutsidefrustum", "drawgrid",
                             "drawboundingspheres", "drawboundingboxes", "drawsky", "drawbloom", "drawparticles",
                             "bodyinfo", "partcileinfo", "drawspeed", "debuginfo", "movierecord"})
        defineGameVar(name, "0", "");
    defineGameVar("gravity", "-100", "");

    auto fastest = [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); };
    for (int n : kSizes)
        benchmark::RegisterBenchmark("step", BM_Step)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
    for (int n : kSizes)
        benchmark::RegisterBenchmark("collide/quadtree", BM_CollideTree)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
    for (int n : kLedgeSizes)
        benchmark::RegisterBenchmark("ledges", BM_LedgeField)
            ->Arg(n)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ledges_onethread", BM_LedgeFieldOneThread)
        ->Arg(kLedgeSizes[2])
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (int continuous : {0, 1}) {
        for (int n : kLedgeSizes)
            benchmark::RegisterBenchmark("ledges_peer", BM_PeerLedgeField)
                ->Args({n, continuous})
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    for (int n : kScanSizes)
        benchmark::RegisterBenchmark("collide/bruteforce", BM_CollideScan)
            ->Arg(n)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);

    // Repeated and interleaved by default, so that the tables compare runs spread over the same
    // stretch of time; flags given on the command line come later and override these.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=3";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions, interleave, aggregatesOnly});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    // Colour only on a terminal, so that a saved run reads as plain text.
    GrowthReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                  : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
