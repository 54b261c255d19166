// The motion limit's shortcuts against the plain computation: the upright box limit against
// limitEntry over a large table of pairs, bit for bit, and whole world steps against a plain
// motion limit that asks limitEntry for every pair.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/console/GameVar.h"
#include "core/util/BasicTimer.h"
#include "core/world/Body.h"
#include "core/world/BodyGeometry.h"
#include "support/StaticBlock.h"
#include "core/world/Collision.h"
#include "core/util/StepWorkers.h"

namespace {

std::uint32_t bitsOf(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A body with the given corners (relative to its position) and position, nothing else set.
void shape(Body& body, const std::vector<std::pair<float, float>>& corners, float x, float y)
{
    body.localVertices.clear();
    for (const auto& c : corners)
        body.localVertices.push_back(Vector(c.first, c.second, 0.0f));
    body.pos.x = x;
    body.pos.y = y;
}

// The corners of the box [x0, x1] x [y0, y1], starting at corner `first` and going round either way.
std::vector<std::pair<float, float>> boxCorners(float x0, float x1, float y0, float y1, int first, bool clockwise)
{
    std::vector<std::pair<float, float>> ring = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (clockwise)
        std::reverse(ring.begin(), ring.end());
    std::rotate(ring.begin(), ring.begin() + first, ring.end());
    return ring;
}

struct Outcomes {
    int deep = 0, limited = 0, free = 0;
};

// Compares the upright limit with limitEntry for one pair, with the shape records on and off.
void expectSameLimit(const Body& mover, const Body& other, float mx, float my, float ox, float oy, float depth,
                     Outcomes* outcomes, const char* what)
{
    UprightMover m;
    UprightExtents e;
    ASSERT_TRUE(uprightMover(&mover, &m)) << what;
    ASSERT_TRUE(uprightExtents(&other, &e)) << what;
    const EntryLimit quick = uprightEntryLimit(m, e, mx, my, ox, oy, depth);
    for (bool records : {true, false}) {
        setShapeRecordsUsed(records);
        const EntryLimit full = limitEntry(&mover, mx, my, &other, ox, oy, depth);
        ASSERT_EQ(quick.alreadyDeep, full.alreadyDeep)
            << what << " motion " << mx << "," << my << " other " << ox << "," << oy << " depth " << depth;
        ASSERT_EQ(bitsOf(quick.fraction), bitsOf(full.fraction))
            << what << ": " << quick.fraction << " against " << full.fraction << " motion " << mx << "," << my;
        ASSERT_EQ(bitsOf(quick.normalX), bitsOf(full.normalX)) << what;
        ASSERT_EQ(bitsOf(quick.normalY), bitsOf(full.normalY)) << what;
    }
    setShapeRecordsUsed(true);
    if (quick.alreadyDeep)
        ++outcomes->deep;
    else if (quick.fraction < 1.0f)
        ++outcomes->limited;
    else
        ++outcomes->free;
}

TEST(MotionLimit, UprightLimitMatchesTheEntryLimit)
{
    std::mt19937 rng(20261219u);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Body mover, other;
    Outcomes outcomes;

    // Offsets that put the pair just apart, touching, exactly the depth deep, a rounding either
    // side of it, or anywhere.
    auto gap = [&](float depth) {
        switch (pick(7)) {
        case 0:
            return 0.0f;
        case 1:
            return -depth;
        case 2:
            return std::nextafter(-depth, -1e9f);
        case 3:
            return std::nextafter(-depth, 1e9f);
        case 4:
            return uniform(-0.5f, 0.5f);
        case 5:
            return uniform(-12.0f, -2.0f);
        default:
            return uniform(-6.0f, 6.0f);
        }
    };
    // Motions that are still, signed zeros, tiny, about the size of a crate, the clamp's step,
    // or exactly what reaches the depth.
    auto motion = [&](float reach) {
        switch (pick(9)) {
        case 0:
            return 0.0f;
        case 1:
            return -0.0f;
        case 2:
            return uniform(-1e-6f, 1e-6f);
        case 3:
            return reach;
        case 4:
            return -reach;
        case 5:
            return uniform(-24.0f, 24.0f);
        case 6:
            return uniform(-1.0f, 1.0f);
        default:
            return uniform(-4.0f, 4.0f);
        }
    };

    for (int n = 0; n < 60000; ++n) {
        const float depth = pick(8) == 0 ? (pick(2) == 0 ? 0.0f : 1.0f) : 0.2f;
        // Sizes from a thin ledge to a wide one; corners centred or not; places near the origin
        // or far out, where a unit holds few floats.
        const float far = pick(6) == 0 ? uniform(-3e6f, 3e6f) : uniform(-3000.0f, 3000.0f);
        const float mw = pick(5) == 0 ? uniform(0.01f, 1.0f) : uniform(1.0f, 40.0f);
        const float mh = pick(5) == 0 ? uniform(0.01f, 1.0f) : uniform(1.0f, 40.0f);
        const float ow = pick(4) == 0 ? uniform(0.05f, 1.0f) : uniform(1.0f, 60.0f);
        const float oh = pick(4) == 0 ? uniform(0.05f, 1.0f) : uniform(1.0f, 60.0f);
        const float mshift = pick(3) == 0 ? uniform(-3.0f, 3.0f) : 0.0f;
        const float oshift = pick(3) == 0 ? uniform(-3.0f, 3.0f) : 0.0f;
        shape(mover, boxCorners(-mw / 2 + mshift, mw / 2 + mshift, -mh / 2, mh / 2 - mshift, pick(4), pick(2) == 0),
              far, far * 0.5f + uniform(-5.0f, 5.0f));
        // The other beside, above, below or across the mover, by the chosen gaps.
        const float gx = gap(depth), gy = gap(depth);
        const float sx = pick(2) == 0 ? 1.0f : -1.0f, sy = pick(2) == 0 ? 1.0f : -1.0f;
        const float ocx = mover.pos.x + sx * (mw / 2 + ow / 2 + gx);
        const float ocy = mover.pos.y + sy * (mh / 2 + oh / 2 + gy);
        shape(other, boxCorners(-ow / 2 + oshift, ow / 2 + oshift, -oh / 2, oh / 2, pick(4), pick(2) == 0),
              pick(3) == 0 ? mover.pos.x + uniform(-2.0f, 2.0f) : ocx, ocy);
        const float reach = gx + depth;
        float mx = motion(reach), my = motion(gy + depth);
        float ox = pick(3) == 0 ? motion(reach) : 0.0f, oy = pick(3) == 0 ? motion(gy) : 0.0f;
        // Motion that is not a number, or endless, now and then.
        if (pick(200) == 0)
            (pick(2) == 0 ? mx : oy) = pick(2) == 0 ? kNaN : kInf;
        expectSameLimit(mover, other, mx, my, ox, oy, depth, &outcomes, "random pair");
        if (HasFatalFailure())
            return;
    }
    // The table reaches every outcome, many times.
    EXPECT_GT(outcomes.deep, 2000);
    EXPECT_GT(outcomes.limited, 2000);
    EXPECT_GT(outcomes.free, 2000);

    // Shapes that are upright in their own way: a flat ledge with corners repeated, a zero
    // sign in a corner, a thin ledge under a fast crate.
    shape(mover, boxCorners(-2.5f, 2.5f, -2.5f, 2.5f, 0, false), 10.0f, 4.0f);
    shape(other, {{-15.0f, 0.0f}, {15.0f, 0.0f}, {15.0f, 0.0f}, {-15.0f, 0.0f}}, 10.0f, 1.0f);
    expectSameLimit(mover, other, 0.0f, -23.75f, 0.0f, 0.0f, 0.2f, &outcomes, "flat ledge");
    shape(other, {{-0.0f, -0.5f}, {30.0f, -0.5f}, {30.0f, 0.5f}, {-0.0f, 0.5f}}, -5.0f, 0.0f);
    expectSameLimit(mover, other, 0.0f, -23.75f, 0.0f, 0.0f, 0.2f, &outcomes, "signed zero");
    shape(other, boxCorners(-15.0f, 15.0f, -0.05f, 0.05f, 2, true), 10.0f, -5.0f);
    for (float speed : {0.5f, 3.0f, 9.0f, 23.75f})
        expectSameLimit(mover, other, 0.0f, -speed, 0.0f, 0.0f, 0.2f, &outcomes, "thin ledge");
}

TEST(MotionLimit, ShapesTheUprightLimitCannotStandForAreLeftToTheFullOne)
{
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> corners;
        float x, y;
        bool mover, other;  // whether it may be the upright mover, or the upright other
    };
    const float t = 0.3f;
    const std::vector<Case> cases = {
        {"upright box", boxCorners(-1, 1, -2, 2, 0, false), 0, 0, true, true},
        {"upright box, clockwise from the top", boxCorners(-1, 1, -2, 2, 2, true), 0, 0, true, true},
        {"turned box", {{-1, -t}, {t, -1}, {1, t}, {-t, 1}}, 0, 0, false, false},
        {"a slant of one rounding", {{-1, -1}, {1, -1}, {1, 1}, {-1, std::nextafter(1.0f, 2.0f)}}, 0, 0, false, false},
        {"triangle", {{-1, -1}, {1, -1}, {0, 1}}, 0, 0, false, false},
        {"five corners", {{-1, -1}, {0, -1}, {1, -1}, {1, 1}, {-1, 1}}, 0, 0, false, false},
        {"no width", {{0, -1}, {0, -1}, {0, 1}, {0, 1}}, 0, 0, false, true},
        {"a width too small for an axis", boxCorners(0, 1e-7f, -1, 1, 0, false), 0, 0, false, true},
        {"endless corner", boxCorners(-1, kInf, -1, 1, 0, false), 0, 0, false, false},
        {"corner not a number", boxCorners(-1, 1, kNaN, 1, 0, false), 0, 0, false, false},
        {"endless position", boxCorners(-1, 1, -1, 1, 0, false), kInf, 0, false, false},
        {"position not a number", boxCorners(-1, 1, -1, 1, 0, false), 0, kNaN, false, false},
    };
    for (const Case& c : cases) {
        Body body;
        shape(body, c.corners, c.x, c.y);
        UprightMover m;
        UprightExtents e;
        EXPECT_EQ(uprightMover(&body, &m), c.mover) << c.name;
        EXPECT_EQ(uprightExtents(&body, &e), c.other) << c.name;
    }
    // A depth that is not finite sends the other's corners to the full limit, too.
    Body body;
    shape(body, boxCorners(-1, 1, -1, 1, 0, false), 0, 0);
    UprightExtents e;
    body.localVertices[1].z = kNaN;
    EXPECT_FALSE(uprightExtents(&body, &e));
    body.localVertices[1].z = 0.0f;
    body.localVertices[2].w = -kInf;
    EXPECT_FALSE(uprightExtents(&body, &e));
    UprightMover m;
    EXPECT_FALSE(uprightMover(&body, &m));
}

// --- whole steps against a plain motion limit -----------------------------------------------

// A body that will not collide with bodies called "ghost", as some game kinds refuse some others.
class Picky : public Body {
public:
    bool canCollideWith(Body* other) override { return other->idname != "ghost"; }
};

// The motion limit as it reads without its shortcuts: every pair through limitEntry, every
// other body's figures read where it stands when it is met, both rounds in full.
class PlainMotionGame : public Game {
public:
    void limitMotion(float dt) override
    {
        auto scaleOf = [dt](const Body* b) { return b->inliquid ? dt * b->liquidfriction : dt; };
        struct Limit {
            Body* body;
            float ox, oy;
        };
        for (Body* body : activeBodies) {
            if (body->isImmovable() || !body->solid || body->localVertices.empty() || body->cancleanup ||
                !isNearPlayer(body))
                continue;
            const float scale = scaleOf(body);
            const Vector& c = body->constantvelocity;
            float dx = (body->frozenvel.x + c.x) * scale;
            float dy = (body->frozenvel.y + c.y) * scale;
            if (!(dx * dx + dy * dy > kMotionCheckDistance * kMotionCheckDistance))
                continue;
            const BRect& own = *body->bounds;
            const float x0 = -own.left, x1 = own.right, y0 = -own.bottom, y1 = own.top;
            const float px = body->pos.x, py = body->pos.y;
            BRect area;
            area.xmin = px + x0 + std::min(dx, 0.0f) - 1.0f;
            area.xmax = px + x1 + std::max(dx, 0.0f) + 1.0f;
            area.ymin = py + y0 + std::min(dy, 0.0f) - 1.0f;
            area.ymax = py + y1 + std::max(dy, 0.0f) + 1.0f;
            std::vector<Body*> near;
            quadTree.queryBox(area, near);
            std::vector<Limit> limits;
            for (Body* other : near) {
                if (other == body || !other->solid || other->localVertices.empty() || other->cancleanup)
                    continue;
                float ox = 0.0f, oy = 0.0f;
                if (!(other->isImmovable() && !other->nonmassmover) && isNearPlayer(other)) {
                    ox = (other->frozenvel.x + other->constantvelocity.x) * scaleOf(other);
                    oy = (other->frozenvel.y + other->constantvelocity.y) * scaleOf(other);
                }
                const BRect& ob = *other->bounds;
                const float rx = dx - ox, ry = dy - oy;
                if (px + x1 + std::max(rx, 0.0f) <= other->pos.x + -ob.left ||
                    px + x0 + std::min(rx, 0.0f) >= other->pos.x + ob.right ||
                    py + y1 + std::max(ry, 0.0f) <= other->pos.y + -ob.bottom ||
                    py + y0 + std::min(ry, 0.0f) >= other->pos.y + ob.top)
                    continue;
                if (other->canCollideWith(body) && body->canCollideWith(other))
                    limits.push_back({other, ox, oy});
            }
            bool changed = false;
            for (const Limit& o : limits) {
                const EntryLimit limit = limitEntry(body, dx, dy, o.body, o.ox, o.oy, kMaxEntryDepth);
                const float into = dx * limit.normalX + dy * limit.normalY;
                if (limit.alreadyDeep && into < 0.0f) {
                    dx -= limit.normalX * into;
                    dy -= limit.normalY * into;
                    changed = true;
                }
            }
            float fraction = 1.0f;
            for (const Limit& o : limits) {
                const EntryLimit limit = limitEntry(body, dx, dy, o.body, o.ox, o.oy, kMaxEntryDepth);
                if (!limit.alreadyDeep)
                    fraction = std::min(fraction, limit.fraction);
            }
            if (fraction < 1.0f) {
                dx *= fraction;
                dy *= fraction;
                changed = true;
            }
            if (changed && scale > 0.0f) {
                body->frozenvel.x = dx / scale - c.x;
                body->frozenvel.y = dy / scale - c.y;
            }
        }
    }
};

// Ledges with piles of crates on them, and among the crates the odd one out: turned, three-cornered,
// picky, a ghost, in liquid, pushed along, not solid, not always active, a moving platform.
void buildScene(Game& game, int crateCount, unsigned seed)
{
    std::mt19937 rng(seed);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<Body*> level;
    const int columns = 20, rows = 10;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            level.push_back(makeStaticBlock(40.0f * c + 5.0f, 60.0f * r, 30.0f, r % 3 == 0 ? 1.0f : 5.0f, "ledge"));
    }
    const int ledges = static_cast<int>(level.size());
    // A floor and two walls keep the crates that fall off in the world.
    level.push_back(makeStaticBlock(-20.0f, -30.0f, 860.0f, 10.0f, "ledge"));
    level.push_back(makeStaticBlock(-20.0f, -20.0f, 10.0f, 700.0f, "ledge"));
    level.push_back(makeStaticBlock(830.0f, -20.0f, 10.0f, 700.0f, "ledge"));
    for (int i = 0; i < crateCount; ++i) {
        const int ledge = i % ledges, onLedge = i / ledges;
        const float x = 40.0f * (ledge % columns) + 20.0f + 7.0f * (onLedge % 3 - 1) + uniform(-1.0f, 1.0f);
        const float y = 60.0f * (ledge / columns) + 10.0f + 6.0f * (onLedge / 3);
        const int kind = static_cast<int>(rng() % 40u);
        Body* crate = kind == 0 ? new Picky() : new Body();
        crate->type = "crate";
        crate->entity = true;
        if (kind == 1) {
            // Turned a little.
            crate->localVertices = {Vector(-2.5f, -2.0f, 0), Vector(2.0f, -2.5f, 0), Vector(2.5f, 2.0f, 0),
                                    Vector(-2.0f, 2.5f, 0)};
        } else if (kind == 2) {
            crate->localVertices = {Vector(-2.5f, -2.5f, 0), Vector(2.5f, -2.5f, 0), Vector(0.0f, 2.5f, 0)};
        } else {
            crate->makeRectangleWhite(5.0f, 5.0f);
        }
        crate->setPosition(Vector(x, y, 0));
        Body::updateWorldVertices(crate);
        crate->setLevelMass(10.0f);
        crate->alwaysActive = kind != 3;
        if (kind == 4)
            crate->idname = "ghost";
        if (kind == 5) {
            crate->inliquid = true;
            crate->liquidfriction = 0.5f;
        }
        if (kind == 6)
            crate->constantvelocity.setXY(30.0f, 0.0f);
        if (kind == 7)
            crate->solid = false;
        if (kind == 8) {
            // A platform that moves without taking pushes.
            crate->setLevelMass(0.0f);
            crate->nonmassmover = true;
            crate->constantvelocity.setXY(0.0f, 40.0f);
        }
        // Most stir in their piles; some come down fast.
        const float speed = kind == 9 ? 900.0f : 20.0f;
        crate->vel.setXY(speed * uniform(-1.0f, 1.0f), kind == 9 ? -speed : 0.0f);
        crate->calculateBounds();
        level.push_back(crate);
    }
    game.quadTree.setSplittable(true);
    game.quadTree.buildAround(level, 2);
    for (Body* body : level) {
        const bool moves = body->entity;
        game.addBody(body, moves);
        if (moves)
            game.addActiveBody(body);
        game.quadTree.insert(body);
    }
    game.quadTree.setSplittable(false);
}

class MotionLimitWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearGameVars();
        defineGameVar("frustumcull", "0", "");
        defineGameVar("gravity", "-100", "");
        setTickSource([this] { return ticks; });
        for (Game* game : {static_cast<Game*>(&shortcut), static_cast<Game*>(&plain)}) {
            game->lookUpVariables();
            game->updateTicks();
            game->updateTicks();
        }
    }

    void TearDown() override
    {
        for (Game* game : {static_cast<Game*>(&shortcut), static_cast<Game*>(&plain)}) {
            game->deleteAllBodies();
            game->bodies.clear();
            game->activeBodies.clear();
            game->deleteSubsystems();
        }
        setTickSource(nullptr);
        clearGameVars();
    }

    // Steps both worlds and compares every body after each step, bit for bit.
    void stepAndCompare(int crates, int steps)
    {
        buildScene(shortcut, crates, 77u);
        buildScene(plain, crates, 77u);
        ASSERT_EQ(shortcut.bodies.size(), plain.bodies.size());
        for (int s = 0; s < steps; ++s) {
            ticks += 25.0f;
            for (Game* game : {static_cast<Game*>(&shortcut), static_cast<Game*>(&plain)}) {
                game->updateTicks();
                game->updateWorld();
            }
            auto a = shortcut.bodies.begin();
            auto b = plain.bodies.begin();
            for (int i = 0; a != shortcut.bodies.end(); ++a, ++b, ++i) {
                for (int k = 0; k < 2; ++k) {
                    const float* pa[] = {&(*a)->pos.x, &(*a)->vel.x, &(*a)->frozenvel.x};
                    const float* pb[] = {&(*b)->pos.x, &(*b)->vel.x, &(*b)->frozenvel.x};
                    for (int f = 0; f < 3; ++f)
                        ASSERT_EQ(bitsOf(pa[f][k]), bitsOf(pb[f][k]))
                            << "step " << s << ", body " << i << ", figure " << f << ", component " << k;
                }
            }
        }
    }

    float ticks = 1000.0f;
    Game shortcut;
    PlainMotionGame plain;
};

TEST_F(MotionLimitWorld, StepsOfASmallWorldMatchThePlainMotionLimit)
{
    stepAndCompare(600, 60);
}

// Past the size at which the passes look ahead in the list and the limit takes each mover's
// figures at its own turn.
TEST_F(MotionLimitWorld, StepsOfALargeWorldMatchThePlainMotionLimit)
{
    stepAndCompare(4200, 30);
}


// A body whose touch does what game objects' touches do: counts, pushes the other along, and
// now and then sends it elsewhere and files it there, as a teleporter does.
class Warper : public Body {
public:
    explicit Warper(Game& game) : game(game) {}
    void onTouch(TouchInfo* info) override
    {
        ++touches;
        Body* other = info->other;
        if (!other || other->isImmovable())
            return;
        other->vel.y += 3.0f;
        if (touches % 7 == 0) {
            other->setPosition(Vector(other->pos.x, other->pos.y + 40.0f, 0));
            Body::updateWorldVertices(other);
            other->calculateBounds();
            game.quadTree.reinsert(other);
        }
    }
    Game& game;
    int touches = 0;
};

// The step on several threads against the step on one, bit for bit, in worlds holding every
// kind of body that makes the threaded passes fall back to one thread for a mover or the rest of
// a pass: picky crates, moving platforms, a player with a touch of his own walking through,
// bodies far from him, and warpers that move what touches them.
class ThreadedStepWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearGameVars();
        defineGameVar("frustumcull", "0", "");
        defineGameVar("gravity", "-100", "");
        setTickSource([this] { return ticks; });
        threaded.parallelStepBodies = 0;
        single.parallelStepBodies = static_cast<std::size_t>(-1);
        for (Game* game : {&threaded, &single}) {
            game->lookUpVariables();
            game->updateTicks();
            game->updateTicks();
        }
    }

    void TearDown() override
    {
        for (Game* game : {&threaded, &single}) {
            game->deleteAllBodies();
            game->bodies.clear();
            game->activeBodies.clear();
            game->deleteSubsystems();
        }
        setTickSource(nullptr);
        clearGameVars();
    }

    void build(Game& game, int crates, bool withPlayer, int warpers)
    {
        buildScene(game, crates, 91u);
        std::vector<Body*> extra;
        for (int i = 0; i < warpers; ++i) {
            Warper* w = new Warper(game);
            w->makeRectangleWhite(12.0f, 3.0f);
            w->setPosition(Vector(40.0f * static_cast<float>(i % 20) + 20.0f, 60.0f * static_cast<float>(i / 20) + 5.5f, 0));
            Body::updateWorldVertices(w);
            w->calculateBounds();
            extra.push_back(w);
        }
        for (Body* b : extra) {
            game.addBody(b, true);
            game.quadTree.insert(b);
        }
        if (withPlayer) {
            Warper* hero = new Warper(game);
            hero->bodyKind = 1;
            hero->makeRectangleWhite(8.0f, 8.0f);
            hero->setPosition(Vector(400.0f, 330.0f, 0));
            Body::updateWorldVertices(hero);
            hero->setLevelMass(100.0f);
            hero->vel.setXY(250.0f, 0.0f);
            hero->calculateBounds();
            game.addBody(hero, false);
            game.addActiveBody(hero);
            game.quadTree.insert(hero);
            game.setPlayer(hero);
        }
    }

    void stepAndCompare(int crates, bool withPlayer, int warpers, int threads, int steps)
    {
        threaded.stepThreads = threads;
        build(threaded, crates, withPlayer, warpers);
        build(single, crates, withPlayer, warpers);
        compareSteps(steps, [](Game&, int) {});
    }

    // Steps both worlds (`between` may change each the same way before a step) and compares
    // every body after every step.
    void compareSteps(int steps, const std::function<void(Game&, int)>& between)
    {
        ASSERT_EQ(threaded.bodies.size(), single.bodies.size());
        for (int s = 0; s < steps; ++s) {
            between(threaded, s);
            between(single, s);
            ASSERT_EQ(threaded.bodies.size(), single.bodies.size()) << "step " << s;
            ticks += 25.0f;
            for (Game* game : {&threaded, &single}) {
                game->updateTicks();
                game->updateWorld();
            }
            auto a = threaded.bodies.begin();
            auto b = single.bodies.begin();
            for (int i = 0; a != threaded.bodies.end(); ++a, ++b, ++i) {
                const Body& x = **a;
                const Body& y = **b;
                const float fx[] = {x.pos.x, x.pos.y, x.vel.x, x.vel.y, x.frozenvel.x, x.frozenvel.y, x.renderpos.x,
                                    x.bounds->xmin, x.bounds->ymax};
                const float fy[] = {y.pos.x, y.pos.y, y.vel.x, y.vel.y, y.frozenvel.x, y.frozenvel.y, y.renderpos.x,
                                    y.bounds->xmin, y.bounds->ymax};
                for (std::size_t f = 0; f < sizeof fx / sizeof fx[0]; ++f)
                    ASSERT_EQ(bitsOf(fx[f]), bitsOf(fy[f])) << "step " << s << ", body " << i << ", figure " << f;
                ASSERT_EQ(x.onGround, y.onGround) << "step " << s << ", body " << i;
                ASSERT_EQ(x.quadTreeNode == nullptr, y.quadTreeNode == nullptr) << "step " << s << ", body " << i;
                if (const Warper* w = dynamic_cast<const Warper*>(&x)) {
                    ASSERT_EQ(w->touches, dynamic_cast<const Warper&>(y).touches) << "step " << s << ", body " << i;
                }
            }
        }
        ASSERT_TRUE(threaded.stepWorkers) << "the threaded world never ran its passes on the workers";
        EXPECT_EQ(threaded.stepWorkers->threads(), threaded.stepThreads);
    }

    float ticks = 1000.0f;
    Game threaded;
    Game single;
};

TEST_F(ThreadedStepWorld, PlainPilesMatchOneThread)
{
    stepAndCompare(900, false, 0, 4, 60);
}

TEST_F(ThreadedStepWorld, PlayerAndWarpersMatchOneThreadOnTwoThreads)
{
    stepAndCompare(700, true, 30, 2, 50);
}

TEST_F(ThreadedStepWorld, PlayerAndWarpersMatchOneThreadOnFiveThreads)
{
    stepAndCompare(700, true, 30, 5, 50);
}

// The player flies out of the level from the middle of the list, so that the tree is built
// again over a larger square while the update files him, and crates are cleared now and then
// (taken out and deleted by the update at their turn).
TEST_F(ThreadedStepWorld, APlayerLeavingTheTreeAndClearedCratesMatchOneThread)
{
    threaded.stepThreads = 3;
    for (Game* game : {&threaded, &single}) {
        build(*game, 900, true, 0);
        Body* hero = game->getPlayer();
        // Above the ledges, on his way up.
        hero->setPosition(Vector(400.0f, 640.0f, 0));
        Body::updateWorldVertices(hero);
        hero->vel.setXY(30.0f, 900.0f);
        hero->calculateBounds();
        game->quadTree.reinsert(hero);
        game->activeBodies.remove(hero);
        auto middle = game->activeBodies.begin();
        std::advance(middle, static_cast<std::ptrdiff_t>(game->activeBodies.size() / 2));
        game->activeBodies.insert(middle, hero);
    }
    const double before = threaded.quadTree.size;
    compareSteps(40, [](Game& game, int step) {
        if (step % 5 != 4)
            return;
        int i = 0;
        for (Body* body : game.activeBodies) {
            if (++i % 37 == 0 && body != game.getPlayer())
                body->cancleanup = true;
        }
    });
    EXPECT_GT(threaded.quadTree.size, before) << "the player should have left the level's square";
    EXPECT_LT(threaded.activeBodies.size(), 880u) << "crates should have been cleared";
}

// The player is pushed out of the ground in the pass, early in the list: a crate after him,
// just beyond his reach before the push and within it after, collides in this pass, as in one
// pass walking the list. (Its box lies deep in a ledge, so whether it collides shows.)
TEST_F(ThreadedStepWorld, WhoIsNearFollowsThePlayerPushedInThePass)
{
    ticks += 25.0f;
    for (Game* game : {&threaded, &single}) {
        game->stepThreads = 3;
        std::vector<Body*> level;
        level.push_back(makeStaticBlock(-50.0f, -20.0f, 100.0f, 20.0f, "ledge"));
        level.push_back(makeStaticBlock(-20.0f, 793.0f, 40.0f, 5.0f, "ledge"));
        Warper* hero = new Warper(*game);
        hero->bodyKind = 1;
        hero->makeRectangleWhite(8.0f, 8.0f);
        // Six units deep in the ground: pushed six up.
        hero->setPosition(Vector(0.0f, -2.0f, 0));
        hero->setLevelMass(100.0f);
        Body* crate = new Body();
        crate->entity = true;
        crate->makeRectangleWhite(5.0f, 5.0f);
        // 801 from the hero where he stands, 795 once pushed out; 1.5 deep in the ledge.
        crate->setPosition(Vector(0.0f, 799.0f, 0));
        crate->setLevelMass(10.0f);
        crate->alwaysActive = false;
        for (Body* b : {static_cast<Body*>(hero), crate}) {
            Body::updateWorldVertices(b);
            b->calculateBounds();
            level.push_back(b);
        }
        game->quadTree.buildAround(level, 2);
        for (Body* b : level) {
            game->addBody(b, b->entity);
            if (b == hero || b->entity)
                game->addActiveBody(b);
            game->quadTree.insert(b);
        }
        game->setPlayer(hero);
        game->updateTicks();
        game->updateWorld();
    }
    const Body* a = threaded.activeBodies.back();
    const Body* b = single.activeBodies.back();
    EXPECT_GT(b->pos.y, 799.0f) << "one pass: the crate was near once the hero was pushed, and so pushed out";
    EXPECT_EQ(bitsOf(a->pos.y), bitsOf(b->pos.y));
    EXPECT_EQ(bitsOf(a->vel.y), bitsOf(b->vel.y));
    ASSERT_TRUE(threaded.stepWorkers);
}

} // namespace
