// The pair tests take shortcuts for speed (plain copies of the corners, each axis of a box
// once, no square root for a pair that separates). Their results feed positions and
// velocities, so they must match the plain sums bit for bit: these tests hold them against
// straightforward versions built from the public one-axis helpers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/world/Body.h"
#include "core/world/Collision.h"

namespace {

std::uint32_t bitsOf(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Every edge of both polygons after the motion axis, four-component projections, then the
// shared choice of the contact axis.
bool plainPolygonsCollide(float* t, CornerSpan mover, CornerSpan other,
                          const Vector& moverPos, const Vector& otherPos, const Vector& moverMotion,
                          const Vector& otherMotion, Vector* normal)
{
    const Vector offset = moverPos - otherPos;
    const Vector motion = moverMotion - otherMotion;
    collisionAxes.resize(std::max<std::size_t>(collisionAxes.size(), 1 + mover.size() + other.size()));
    collisionAxisTimes.resize(collisionAxes.size());
    int count = 0;
    auto test = [&](float ax, float ay) {
        const Vector axis(ax, ay, 0.0f);
        if (!intervalIntersect(axis, offset, motion, mover.data(), static_cast<int>(mover.size()), other.data(),
                               static_cast<int>(other.size()), &collisionAxisTimes[count], 1.0f))
            return false;
        collisionAxes[count++] = axis;
        return true;
    };
    if (motion.x * motion.x + motion.y * motion.y + motion.z * motion.z + motion.w * motion.w > 1e-6f &&
        !test(-motion.y, motion.x))
        return false;
    for (const CornerSpan* corners : {&mover, &other}) {
        const std::size_t n = corners->size();
        for (std::size_t i = 0; i < n; ++i) {
            const Vector& p = (*corners)[i == 0 ? n - 1 : i - 1];
            const float ex = (*corners)[i].x - p.x, ey = (*corners)[i].y - p.y;
            if (ex * ex + ey * ey <= 1e-12f)
                continue;
            if (!test(-ey, ex))
                return false;
        }
    }
    Vector n;
    if (!findMinimumTranslation(count, t, &n))
        return false;
    if (n.dot(offset) <= 0.0f) {
        n.x = -n.x;
        n.y = -n.y;
        n.z = -n.z;
        n.w = 0.0f;
    }
    *normal = n;
    return true;
}

void keepPositive(float a, float b, float& lo, float& hi)
{
    if (b > 0.0f)
        lo = std::max(lo, -a / b);
    else if (b < 0.0f)
        hi = std::min(hi, a / -b);
    else if (!(a > 0.0f))
        hi = lo;
}

// Every edge normalised, parallel ones skipped, four-component projections.
EntryLimit plainLimitEntry(const Body& mover, float mx, float my, const Body& other, float ox, float oy, float depth)
{
    EntryLimit result;
    const float rx = mx - ox, ry = my - oy;
    float lo = -1e30f, hi = 1e30f, shallowest = 1e30f;
    std::vector<Vector> seen;
    auto project = [](const Body& b, const Vector& axis, float* min, float* max) {
        projectPolygon(axis, b.localVertices.data(), static_cast<int>(b.localVertices.size()), min, max);
        const float at = b.pos.x * axis.x + b.pos.y * axis.y;
        *min += at;
        *max += at;
    };
    for (const Body* owner : {&mover, &other}) {
        const CornerList& c = owner->localVertices;
        for (std::size_t i = 0; i < c.size() && lo < hi; ++i) {
            const Vector& p = c[i == 0 ? c.size() - 1 : i - 1];
            float nx = -(c[i].y - p.y), ny = c[i].x - p.x;
            const float length = std::sqrt(nx * nx + ny * ny);
            if (!(length > 1e-6f))
                continue;
            nx /= length;
            ny /= length;
            bool repeated = false;
            for (const Vector& s : seen)
                repeated = repeated || std::fabs(s.x * ny - s.y * nx) < 1e-6f;
            if (repeated)
                continue;
            if (seen.size() < 8)
                seen.push_back(Vector(nx, ny, 0));
            float m0, m1, o0, o1;
            project(mover, Vector(nx, ny, 0), &m0, &m1);
            project(other, Vector(nx, ny, 0), &o0, &o1);
            const float rate = rx * nx + ry * ny;
            keepPositive(m1 - o0 - depth, rate, lo, hi);
            keepPositive(o1 - m0 - depth, -rate, lo, hi);
            const float fromBelow = m1 - o0, fromAbove = o1 - m0;
            const float overlapNow = std::min(fromBelow, fromAbove);
            if (overlapNow < shallowest) {
                shallowest = overlapNow;
                const float sign = fromAbove <= fromBelow ? 1.0f : -1.0f;
                result.normalX = nx * sign;
                result.normalY = ny * sign;
            }
        }
    }
    if (!(lo < hi) || hi <= 0.0f || lo >= 1.0f)
        return result;
    if (lo <= 0.0f)
        result.alreadyDeep = true;
    else
        result.fraction = lo;
    return result;
}

// Shapes as the game makes them: boxes from the level reader (corners less a centroid that
// need not be exact), turned boxes, thin ledges, slopes, triangles, a polygon with a
// repeated corner and one with a side folded back on itself.
std::vector<Vector> shape(int kind, std::mt19937& rng)
{
    std::uniform_real_distribution<float> size(0.5f, 40.0f), angle(0.0f, 6.2831853f), jitter(-0.3f, 0.3f);
    const float w = size(rng), h = size(rng);
    std::vector<Vector> c;
    switch (kind) {
    case 0:  // centred box
        c = {Vector(-w / 2, -h / 2, 0), Vector(w / 2, -h / 2, 0), Vector(w / 2, h / 2, 0), Vector(-w / 2, h / 2, 0)};
        break;
    case 1: {  // box placed off the grid, less its centroid
        const float x = size(rng) * 37.3f, y = size(rng) * 11.9f;
        const float cx = (x + x + w + x + w + x) / 4, cy = (y + y + y + h + y + h) / 4;
        c = {Vector(x - cx, y - cy, 0), Vector(x + w - cx, y - cy, 0), Vector(x + w - cx, y + h - cy, 0),
             Vector(x - cx, y + h - cy, 0)};
        break;
    }
    case 2: {  // turned box
        const float a = angle(rng), cs = std::cos(a), sn = std::sin(a);
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                const float px = sx * w / 2, py = (sx > 0 ? sy : -sy) * h / 2;
                c.push_back(Vector(px * cs - py * sn, px * sn + py * cs, 0));
            }
        break;
    }
    case 3:  // thin ledge
        c = {Vector(-w, -0.5f, 0), Vector(w, -0.5f, 0), Vector(w, 0.5f, 0), Vector(-w, 0.5f, 0)};
        break;
    case 4:  // slope and triangle
        c = {Vector(-w / 2, -h / 3, 0), Vector(w / 2, -h / 3, 0), Vector(jitter(rng) * w, 2 * h / 3, 0)};
        break;
    case 5: {  // irregular convex polygon, some with more corners than the copies hold
        const int n = 5 + static_cast<int>(rng() % 20);
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n) + jitter(rng) * 0.5f;
            c.push_back(Vector(w / 2 * std::cos(a), h / 2 * std::sin(a), 0));
        }
        break;
    }
    case 6:  // repeated corner
        c = {Vector(-w / 2, -h / 2, 0), Vector(w / 2, -h / 2, 0), Vector(w / 2, -h / 2, 0), Vector(w / 2, h / 2, 0),
             Vector(-w / 2, h / 2, 0)};
        break;
    default:  // side folded back: the same edge twice, once reversed
        c = {Vector(-w / 2, 0, 0), Vector(w / 2, 0, 0), Vector(-w / 2, 0, 0), Vector(-w / 2, h, 0)};
        break;
    }
    return c;
}

struct Pair {
    std::vector<Vector> mover, other;
    Vector moverPos, otherPos, moverMotion, otherMotion;
};

// Pairs placed around contact: apart, touching, a little and well inside, moving or still.
std::vector<Pair> pairs(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Pair> out;
    for (int i = 0; i < count; ++i) {
        Pair p;
        p.mover = shape(static_cast<int>(rng() % 8), rng);
        p.other = shape(static_cast<int>(rng() % 8), rng);
        p.otherPos = Vector(unit(rng) * 500, unit(rng) * 500, 0);
        const float reach = static_cast<float>(rng() % 4) * 8.0f + 1.0f;
        p.moverPos = Vector(p.otherPos.x + unit(rng) * reach * 2, p.otherPos.y + unit(rng) * reach * 2, 0);
        switch (rng() % 4) {
        case 0:
            break;  // both still
        case 1:
            p.moverMotion = Vector(unit(rng) * 3, unit(rng) * 3, 0);
            break;
        case 2:
            p.moverMotion = Vector(unit(rng) * 25, unit(rng) * 25, 0);
            break;
        default:
            p.moverMotion = Vector(unit(rng) * 3, unit(rng) * 3, 0);
            p.otherMotion = Vector(unit(rng) * 3, unit(rng) * 3, 0);
            break;
        }
        out.push_back(p);
    }
    return out;
}

// Bits that say the same: every not-a-number is one answer.
std::uint32_t sameBits(float f)
{
    return std::isnan(f) ? 0x7fc00000u : bitsOf(f);
}

// limitEntry between two bodies placed as the pair says, at the motion limit's depth and at
// none, against the plain sums; counts the results that are already deep or cut the motion.
void expectEntryLimitsMatch(Body& mover, Body& other, const Pair& p, int* deep, int* cut, const std::string& context)
{
    mover.localVertices = p.mover;
    other.localVertices = p.other;
    mover.pos = p.moverPos;
    other.pos = p.otherPos;
    for (float depth : {0.2f, 0.0f}) {
        const EntryLimit fast =
            limitEntry(&mover, p.moverMotion.x, p.moverMotion.y, &other, p.otherMotion.x, p.otherMotion.y, depth);
        const EntryLimit plain =
            plainLimitEntry(mover, p.moverMotion.x, p.moverMotion.y, other, p.otherMotion.x, p.otherMotion.y, depth);
        ASSERT_EQ(fast.alreadyDeep, plain.alreadyDeep) << context;
        ASSERT_EQ(sameBits(fast.fraction), sameBits(plain.fraction)) << context;
        ASSERT_EQ(sameBits(fast.normalX), sameBits(plain.normalX)) << context;
        ASSERT_EQ(sameBits(fast.normalY), sameBits(plain.normalY)) << context;
        *deep += plain.alreadyDeep;
        *cut += plain.fraction < 1.0f;
    }
}

} // namespace

TEST(CollisionExact, SweptTestMatchesThePlainSums)
{
    int contacts = 0, overlaps = 0;
    for (const Pair& p : pairs(2024u, 20000)) {
        float fastT = 7.0f, plainT = 7.0f;
        Vector fastN(9, 9, 9), plainN(9, 9, 9);
        const bool fast = polygonsCollide(&fastT, p.mover.data(), static_cast<int>(p.mover.size()), p.other.data(),
                                          static_cast<int>(p.other.size()), p.moverPos, p.otherPos, p.moverMotion,
                                          p.otherMotion, &fastN);
        const bool plain =
            plainPolygonsCollide(&plainT, p.mover, p.other, p.moverPos, p.otherPos, p.moverMotion, p.otherMotion, &plainN);
        ASSERT_EQ(fast, plain) << p.moverPos.toString() << " " << p.otherPos.toString();
        if (!fast)
            continue;
        contacts += plainT >= 0.0f;
        overlaps += plainT < 0.0f;
        ASSERT_EQ(bitsOf(fastT), bitsOf(plainT));
        for (int k = 0; k < 4; ++k) {
            const float a[] = {fastN.x, fastN.y, fastN.z, fastN.w}, b[] = {plainN.x, plainN.y, plainN.z, plainN.w};
            ASSERT_EQ(bitsOf(a[k]), bitsOf(b[k])) << "normal component " << k;
        }
    }
    // The table reaches both kinds of result, not only misses.
    EXPECT_GT(contacts, 50);
    EXPECT_GT(overlaps, 1000);
}

TEST(CollisionExact, EntryLimitMatchesThePlainSums)
{
    int deep = 0, cut = 0;
    Body mover, other;
    for (const Pair& p : pairs(77u, 20000))
        expectEntryLimitsMatch(mover, other, p, &deep, &cut, "");
    EXPECT_GT(deep, 1000);
    EXPECT_GT(cut, 100);
}

TEST(CollisionExact, NonFiniteDepthOfACornerGivesThePlainResults)
{
    // A z that is not finite takes part in the plain sums; the shortcuts must not hide it.
    for (float z : {INFINITY, NAN}) {
        std::vector<Vector> mover = {Vector(-2, -2, 0), Vector(2, -2, z), Vector(2, 2, 0), Vector(-2, 2, 0)};
        std::vector<Vector> other = {Vector(-10, -1, 0), Vector(10, -1, 0), Vector(10, 1, 0), Vector(-10, 1, 0)};
        for (float y : {2.5f, 2.9f, 3.5f}) {
            float fastT = 7, plainT = 7;
            Vector fastN, plainN;
            const Vector at(0, y, 0), still, fall(0, -2, 0);
            const bool fast =
                polygonsCollide(&fastT, mover.data(), 4, other.data(), 4, at, Vector(), fall, still, &fastN);
            const bool plain = plainPolygonsCollide(&plainT, mover, other, at, Vector(), fall, still, &plainN);
            ASSERT_EQ(fast, plain) << z << " " << y;
            if (fast) {
                EXPECT_EQ(bitsOf(fastT), bitsOf(plainT));
                EXPECT_EQ(bitsOf(fastN.x), bitsOf(plainN.x));
                EXPECT_EQ(bitsOf(fastN.y), bitsOf(plainN.y));
            }

            Body moverBody, otherBody;
            moverBody.localVertices = mover;
            moverBody.pos = at;
            otherBody.localVertices = other;
            const EntryLimit fastLimit = limitEntry(&moverBody, 0, -2, &otherBody, 0, 0, 0.2f);
            const EntryLimit plainLimit = plainLimitEntry(moverBody, 0, -2, otherBody, 0, 0, 0.2f);
            EXPECT_EQ(fastLimit.alreadyDeep, plainLimit.alreadyDeep);
            EXPECT_EQ(bitsOf(fastLimit.fraction), bitsOf(plainLimit.fraction));
            EXPECT_EQ(bitsOf(fastLimit.normalX), bitsOf(plainLimit.normalX));
            EXPECT_EQ(bitsOf(fastLimit.normalY), bitsOf(plainLimit.normalY));
        }
    }
}

namespace {

// Keeps the last contact a pair test reported to it.
class ContactBody : public Body {
public:
    void onTouch(TouchInfo* info) override
    {
        touched = true;
        normal = *info->normal;
        time = info->timeOfImpact;
    }

    bool touched = false;
    Vector normal;
    float time = 0.0f;
};

// The pair test between two bodies as the world step runs it, held against the plain sums on
// the bodies' corners; not solid, so the pair keeps its place and speed.
void expectPairTestMatches(ContactBody& mover, ContactBody& other, float dt, const std::string& context)
{
    mover.touched = false;
    const bool fast = collideBodies(&other, &mover, dt);
    float plainT = 7.0f;
    Vector plainN(9, 9, 9);
    const bool plain = plainPolygonsCollide(&plainT, mover.localVertices, other.localVertices, mover.pos, other.pos,
                                            mover.vel * dt, other.vel * dt, &plainN);
    ASSERT_EQ(fast, plain) << context;
    ASSERT_EQ(mover.touched, plain) << context;
    if (!plain)
        return;
    ASSERT_EQ(bitsOf(mover.time), bitsOf(plainT)) << context;
    const float a[] = {mover.normal.x, mover.normal.y, mover.normal.z, mover.normal.w};
    const float b[] = {plainN.x, plainN.y, plainN.z, plainN.w};
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(bitsOf(a[k]), bitsOf(b[k])) << context << ": normal component " << k;
}

void expectEntryLimitMatches(const Body& mover, float mx, float my, const Body& other, const std::string& context)
{
    const EntryLimit fast = limitEntry(&mover, mx, my, &other, 0.0f, 0.0f, 0.2f);
    const EntryLimit plain = plainLimitEntry(mover, mx, my, other, 0.0f, 0.0f, 0.2f);
    ASSERT_EQ(fast.alreadyDeep, plain.alreadyDeep) << context;
    ASSERT_EQ(bitsOf(fast.fraction), bitsOf(plain.fraction)) << context;
    ASSERT_EQ(bitsOf(fast.normalX), bitsOf(plain.normalX)) << context;
    ASSERT_EQ(bitsOf(fast.normalY), bitsOf(plain.normalY)) << context;
}

// Every pair of the table through the pair test between two bodies, the same two for every
// pair (corners assigned into the lists the previous pair left); the count that touched.
int runPairTests(const std::vector<Pair>& table)
{
    const float dt = 0.025f;
    ContactBody mover, other;
    mover.solid = other.solid = false;
    int contacts = 0;
    for (const Pair& p : table) {
        mover.localVertices = p.mover;
        other.localVertices = p.other;
        mover.pos = p.moverPos;
        other.pos = p.otherPos;
        mover.vel = p.moverMotion * (1.0f / dt);
        other.vel = p.otherMotion * (1.0f / dt);
        expectPairTestMatches(mover, other, dt, p.moverPos.toString() + " " + p.otherPos.toString());
        contacts += mover.touched;
    }
    return contacts;
}

// Large crowds step without the shape records: both ways must give the plain sums.
void expectPairTestsMatchBothWays(const std::vector<Pair>& table)
{
    for (bool records : {true, false}) {
        setShapeRecordsUsed(records);
        EXPECT_GT(runPairTests(table), 1000) << (records ? "with" : "without") << " the shape records";
    }
    setShapeRecordsUsed(true);
}

} // namespace

TEST(CollisionExact, PairTestOfBodiesMatchesThePlainSums)
{
    // The same two bodies for every pair: each pair's corners are assigned into the corner
    // lists the previous pair left, so what the test keeps of a body's shape is reused or
    // found stale over and over.
    expectPairTestsMatchBothWays(pairs(4242u, 20000));
}

TEST(CollisionExact, CornersChangedInPlaceAreUsedByTheNextTest)
{
    // A 4 by 4 crate just above a ledge, falling onto it; both tests run once so that
    // they know the crate's shape, then the crate's corners are edited where they lie.
    struct Edit {
        const char* what;
        std::function<void(CornerList&)> apply;
        bool changesResult;
    };
    const std::vector<Edit> edits = {
        {"a bottom corner lower", [](CornerList& c) { c[0].y = -3.0f; }, true},
        {"the bottom side lower", [](CornerList& c) { c[0].y = c[1].y = -2.6f; }, true},
        // An edge of no length: the two tests then walk different edges.
        {"a corner moved onto its neighbour", [](CornerList& c) { c[1].x = c[0].x; c[1].y = c[0].y; }, false},
        {"one bit of a corner", [](CornerList& c) { c[1].x = std::nextafter(c[1].x, 10.0f); }, false},
        {"a depth that is not a number", [](CornerList& c) { c[0].z = NAN; }, false},
        {"a w that is not finite", [](CornerList& c) { c[0].w = INFINITY; }, false},
        {"new corners of the same count",
         [](CornerList& c) {
             c = {Vector(-1, -2.5f, 0), Vector(3, -2, 0), Vector(2, 2, 0), Vector(-2, 2, 0)};
         },
         true},
    };
    const float dt = 0.025f;
    for (const Edit& edit : edits) {
        ContactBody crate, ledge;
        crate.solid = ledge.solid = false;
        crate.localVertices = {Vector(-2, -2, 0), Vector(2, -2, 0), Vector(2, 2, 0), Vector(-2, 2, 0)};
        ledge.localVertices = {Vector(-10, -1, 0), Vector(10, -1, 0), Vector(10, 1, 0), Vector(-10, 1, 0)};
        crate.pos = Vector(0, 3.2f, 0);
        crate.vel = Vector(0, -40, 0);
        ledge.setLevelMass(0);

        expectPairTestMatches(crate, ledge, dt, edit.what);
        expectEntryLimitMatches(crate, 0, -1, ledge, edit.what);
        const float timeBefore = crate.time;
        const EntryLimit limitBefore = limitEntry(&crate, 0, -1, &ledge, 0, 0, 0.2f);

        const Vector* storage = crate.localVertices.data();
        edit.apply(crate.localVertices);
        ASSERT_EQ(crate.localVertices.data(), storage) << edit.what;
        ASSERT_EQ(crate.localVertices.size(), 4u) << edit.what;

        expectPairTestMatches(crate, ledge, dt, edit.what);
        expectEntryLimitMatches(crate, 0, -1, ledge, edit.what);
        // The crate as the other body of the pair, too.
        expectEntryLimitMatches(ledge, 0, 1, crate, edit.what);
        if (edit.changesResult) {
            const EntryLimit limitAfter = limitEntry(&crate, 0, -1, &ledge, 0, 0, 0.2f);
            EXPECT_TRUE(crate.time != timeBefore || limitAfter.fraction != limitBefore.fraction ||
                        limitAfter.alreadyDeep != limitBefore.alreadyDeep)
                << edit.what << ": the edit should have moved the contact";
        }
    }
}

namespace {

// A box with its sides along the axes from (x0, y0) to (x1, y1), its corners in one of the
// eight orders (four first corners, both ways round).
std::vector<Vector> axisBox(float x0, float y0, float x1, float y1, int order)
{
    std::vector<Vector> ring = {Vector(x0, y0, 0), Vector(x1, y0, 0), Vector(x1, y1, 0), Vector(x0, y1, 0)};
    if (order & 4)
        std::reverse(ring.begin(), ring.end());
    std::rotate(ring.begin(), ring.begin() + (order & 3), ring.end());
    return ring;
}

// Values where the boxes' shortcut starts or stops being taken, or where its sums could
// round, overflow or turn the sign of a zero.
const float kAwkward[] = {0.0f,    -0.0f,   0x1p-16f, -0x1p-16f, 0x1p-17f, 1e-40f,   0x1p61f, -0x1p61f,
                          0x1.000002p61f, 0x1p62f, 1e30f, -3e38f,  INFINITY, -INFINITY, NAN,    1e7f,
                          -1e7f + 0.5f,   2.5f,    -2.5f, 0.1f};

// Box pairs around contact: mostly plain crates and ledges at every scale, with one value in
// a few of them replaced by an awkward one.
std::vector<Pair> axisBoxPairs(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), scale(-20.0f, 30.0f);
    auto awkward = [&]() { return kAwkward[rng() % (sizeof kAwkward / sizeof kAwkward[0])]; };
    auto maybe = [&](float v) { return rng() % 12 == 0 ? awkward() : v; };
    auto box = [&]() {
        const float size = std::exp2(scale(rng) * 0.5f);
        const float w = size * (0.2f + std::fabs(unit(rng))) * 2, h = size * (0.2f + std::fabs(unit(rng)));
        // Corners less a centre that need not be exact, as the level reader leaves them.
        const float cx = rng() % 2 ? 0.0f : unit(rng) * size, cy = rng() % 2 ? 0.0f : unit(rng) * size;
        float x0 = -w / 2 - cx, x1 = w / 2 - cx, y0 = -h / 2 - cy, y1 = h / 2 - cy;
        x0 = maybe(x0);
        x1 = maybe(x1);
        y0 = maybe(y0);
        y1 = maybe(y1);
        std::vector<Vector> c = axisBox(x0, y0, x1, y1, static_cast<int>(rng() % 8));
        switch (rng() % 40) {
        case 0:  // not quite a box: one corner off by the least step
            c[rng() % 4].x = std::nextafter(c[rng() % 4].x, 1e30f);
            break;
        case 1:  // two corners on one another
            c[1] = c[0];
            break;
        case 2:  // the same corner with zeros of both signs
            c[rng() % 4].y = rng() % 2 ? 0.0f : -0.0f;
            break;
        case 3:  // a depth the plain sums see
            c[rng() % 4].z = rng() % 2 ? NAN : INFINITY;
            break;
        default:
            break;
        }
        return std::make_pair(c, size);
    };
    std::vector<Pair> out;
    for (int i = 0; i < count; ++i) {
        Pair p;
        const auto mover = box(), other = box();
        p.mover = mover.first;
        p.other = other.first;
        const float reach = mover.second + other.second;
        p.otherPos = Vector(maybe(unit(rng) * 500), maybe(unit(rng) * 500), 0);
        // Side by side, on top, or anywhere near.
        float dx = unit(rng) * reach * 1.5f, dy = unit(rng) * reach * 1.5f;
        if (rng() % 3 == 0)
            dy = std::round(dy / reach) * reach;
        p.moverPos = Vector(maybe(p.otherPos.x + dx), maybe(p.otherPos.y + dy), 0);
        const float speed = reach * (rng() % 2 ? 0.2f : 2.0f);
        switch (rng() % 5) {
        case 0:
            break;
        case 1:
            p.moverMotion = Vector(0, -speed, 0);
            break;
        case 2:
            p.moverMotion = Vector(maybe(unit(rng) * speed), maybe(unit(rng) * speed), 0);
            break;
        case 3:
            p.moverMotion = Vector(unit(rng) * speed, unit(rng) * speed, 0);
            p.otherMotion = Vector(maybe(unit(rng) * speed), unit(rng) * speed, 0);
            break;
        default:
            p.moverMotion = Vector(awkward(), rng() % 2 ? -0.0f : awkward(), 0);
            break;
        }
        out.push_back(p);
    }
    return out;
}

} // namespace

TEST(CollisionExact, BoxesAlongTheAxesGiveThePlainSums)
{
    // Boxes along the axes take a shortcut (a zero part in every edge axis and normal); the
    // table holds them against the plain sums, and with them the values where the shortcut
    // must give way: overflowing or tiny corners and edges, zeros of both signs, infinities
    // and not-a-number corners, positions and motions, shapes that are almost boxes.
    int contacts = 0, overlaps = 0, deep = 0, cut = 0;
    Body moverBody, otherBody;
    for (const Pair& p : axisBoxPairs(1313u, 60000)) {
        const std::string context = p.moverPos.toString() + " " + p.otherPos.toString() + " " +
                                    p.moverMotion.toString() + " " + p.mover[0].toString() + " " + p.mover[2].toString() +
                                    " " + p.other[0].toString() + " " + p.other[2].toString();
        float fastT = 7.0f, plainT = 7.0f;
        Vector fastN(9, 9, 9), plainN(9, 9, 9);
        const bool fast = polygonsCollide(&fastT, p.mover.data(), 4, p.other.data(), 4, p.moverPos, p.otherPos,
                                          p.moverMotion, p.otherMotion, &fastN);
        const bool plain =
            plainPolygonsCollide(&plainT, p.mover, p.other, p.moverPos, p.otherPos, p.moverMotion, p.otherMotion, &plainN);
        ASSERT_EQ(fast, plain) << context;
        if (fast) {
            contacts += plainT >= 0.0f;
            overlaps += plainT < 0.0f;
            ASSERT_EQ(sameBits(fastT), sameBits(plainT)) << context;
            const float a[] = {fastN.x, fastN.y, fastN.z, fastN.w}, b[] = {plainN.x, plainN.y, plainN.z, plainN.w};
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(sameBits(a[k]), sameBits(b[k])) << context << ": normal component " << k;
        }

        expectEntryLimitsMatch(moverBody, otherBody, p, &deep, &cut, context);
    }
    EXPECT_GT(contacts, 1000);
    EXPECT_GT(overlaps, 5000);
    EXPECT_GT(deep, 5000);
    EXPECT_GT(cut, 1000);

    // The pair test between bodies, with and without the shape records.
    expectPairTestsMatchBothWays(axisBoxPairs(2626u, 20000));
}

TEST(CollisionExact, PushApartMatchesTheVectorSums)
{
    // The push-apart normalises a push along an axis without its square root; held against
    // Vector's own sums for pushes along and across the axes, at the sizes where the shortcut
    // starts and stops, with zeros of both signs and values that are not finite.
    const float sizes[] = {0.125f, 0.8f, 3.0f, 0x1p-60f, 0x1.fffffep-61f, 0x1p60f, 0x1.000002p60f, 1e-40f, 1e30f, INFINITY,
                           NAN};
    std::vector<Vector> pushes;
    for (float s : sizes) {
        for (float sign : {1.0f, -1.0f}) {
            for (float zero : {0.0f, -0.0f}) {
                pushes.push_back(Vector(sign * s, zero, 0));
                pushes.push_back(Vector(zero, sign * s, 0));
            }
            pushes.push_back(Vector(sign * s, 0.5f, 0));
        }
    }
    pushes.push_back(Vector(0.0f, -0.0f, 0));
    pushes.push_back(Vector(3.0f, 4.0f, 0));
    auto same = [](const Vector& a, const Vector& b) {
        return bitsOf(a.x) == bitsOf(b.x) && bitsOf(a.y) == bitsOf(b.y) && bitsOf(a.z) == bitsOf(b.z) &&
               bitsOf(a.w) == bitsOf(b.w);
    };
    for (const Vector& push : pushes) {
        for (int immovable = 0; immovable < 3; ++immovable) {
            Body mover[2], other[2];
            for (int k = 0; k < 2; ++k) {
                mover[k].setLevelMass(immovable == 1 ? 0.0f : 10.0f);
                other[k].setLevelMass(immovable == 2 ? 0.0f : 4.0f);
                mover[k].pos = Vector(1.5f, -0.0f, 0);
                other[k].pos = Vector(-2.0f, 7.0f, -0.0f);
                mover[k].vel = Vector(3.0f, -40.0f, 0);
                other[k].vel = Vector(-1.0f, 2.0f, 0);
            }
            separateBodies(&other[0], push, &mover[0]);

            const Vector p(push.x, push.y, 0.0f);
            if (mover[1].isImmovable()) {
                other[1].pos -= p;
            } else if (other[1].isImmovable()) {
                mover[1].pos += p;
            } else {
                mover[1].pos += p * 0.5f;
                other[1].pos -= p * 0.5f;
            }
            Vector direction = p;
            direction.normalise();
            respondToCollision(&mover[1], &other[1], direction);

            const std::string context = push.toString() + " immovable " + std::to_string(immovable);
            EXPECT_TRUE(same(mover[0].pos, mover[1].pos)) << context << ": " << mover[0].pos.toString();
            EXPECT_TRUE(same(other[0].pos, other[1].pos)) << context << ": " << other[0].pos.toString();
            EXPECT_TRUE(same(mover[0].vel, mover[1].vel)) << context << ": " << mover[0].vel.toString();
            EXPECT_TRUE(same(other[0].vel, other[1].vel)) << context << ": " << other[0].vel.toString();
        }
    }
}
