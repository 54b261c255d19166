#include "core/world/Collision.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/world/Body.h"

namespace {

const int kDefaultAxisCount = 32;
const float kMotionAxisThreshold = 1e-6f;
const float kProjectionThreshold = 1e-6f;
const float kStepFractionLimit = 1.0f;
const float kTimeQuantum = 8.0f;
const float kContactBandLow = -0.1f;
const float kContactBandHigh = 1e-6f;
// Edges shorter than this (squared) give no usable axis: their normal has no direction.
const float kMinEdgeLengthSquared = 1e-12f;

float lengthXY(const Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// The pair's placement and motion as plain numbers: the test runs for every candidate of
// every body each step and must not build a vector per step of it.
struct PairMotion {
    float ox, oy, oz;  // offset: mover position - other position
    float vx, vy, vz;  // relative motion over the step
};

// projectPolygon on an axis (ax, ay, 0, 0), term for term.
inline void projectOnto(float ax, float ay, const Vector* corners, int count, float* min, float* max)
{
    const float az = 0.0f, aw = 0.0f;
    float lo = 0.0f, hi = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Vector& c = corners[i];
        const float d = c.x * ax + c.y * ay + c.z * az + c.w * aw;
        if (i == 0 || d < lo)
            lo = d;
        if (i == 0 || d > hi)
            hi = d;
    }
    *min = lo;
    *max = hi;
}

// The projections of both polygons on one axis (the mover's already moved by the offset)
// and the relative motion along it: the overlap depth, or the step fraction at which they meet.
inline bool meetTime(float min0, float max0, float min1, float max1, float va, float* axisTime, float limit)
{
    const float d0 = min0 - max1;
    const float d1 = min1 - max0;
    if (d0 <= 0.0f && d1 <= 0.0f) {
        *axisTime = d0 > d1 ? d0 : d1;
        return true;
    }
    if (std::fabs(va) < kProjectionThreshold)
        return false;
    float t0 = -d0 / va;
    float t1 = d1 / va;
    if (t0 > t1) {
        const float swap = t0;
        t0 = t1;
        t1 = swap;
    }
    const float t = t0 > 0.0f ? t0 : t1;
    if (t < 0.0f || t > limit)
        return false;
    *axisTime = t;
    return true;
}

using Corner = ShapeCache::Point;

inline void projectOnto(float ax, float ay, const Corner* corners, int count, float* min, float* max);

// The one-axis test on the polygons' extents on the axis (ax, ay, 0, 0), the mover's before
// the offset; the sums are those of Vector::dot, term for term.
inline bool extentsMeet(float ax, float ay, const PairMotion& m, float min0, float max0, float min1, float max1,
                        float* axisTime, float limit)
{
    const float az = 0.0f;
    const float h = m.ox * ax + m.oy * ay + m.oz * az;
    min0 += h;
    max0 += h;
    return meetTime(min0, max0, min1, max1, m.vx * ax + m.vy * ay + m.vz * az, axisTime, limit);
}

// The one-axis test for an axis (ax, ay, 0, 0); the sums are those of projectPolygon and
// Vector::dot, term for term (on copied corners less the zero-weighted z and w).
template <typename CornerType>
inline bool axisOverlaps(float ax, float ay, const PairMotion& m, const CornerType* moverCorners, int moverCount,
                         const CornerType* otherCorners, int otherCount, float* axisTime, float limit)
{
    float min0, max0, min1, max1;
    projectOnto(ax, ay, moverCorners, moverCount, &min0, &max0);
    projectOnto(ax, ay, otherCorners, otherCount, &min1, &max1);
    return extentsMeet(ax, ay, m, min0, max0, min1, max1, axisTime, limit);
}

// Adds the axis of every edge of the polygon; false as soon as one axis separates the
// pair for the whole step.
bool testEdgeAxes(const Vector* corners, int count, int& axisCount, const PairMotion& m,
                  const Vector* moverCorners, int moverCount, const Vector* otherCorners, int otherCount)
{
    for (int i = 0; i < count; ++i) {
        const Vector& previous = corners[i == 0 ? count - 1 : i - 1];
        const float ex = corners[i].x - previous.x;
        const float ey = corners[i].y - previous.y;
        if (ex * ex + ey * ey <= kMinEdgeLengthSquared)
            continue;
        if (!axisOverlaps(-ey, ex, m, moverCorners, moverCount, otherCorners, otherCount,
                          &collisionAxisTimes[axisCount], kStepFractionLimit))
            return false;
        Vector& axis = collisionAxes[axisCount];
        axis.x = -ey;
        axis.y = ex;
        axis.z = 0.0f;
        axis.w = 0.0f;
        ++axisCount;
    }
    return true;
}

// Polygons up to this many corners are tested on plain copies of their corners.
const int kSmallPolygon = 16;


struct Edge {
    float x, y;
};

// Within these bounds no projection of copied corners on an edge axis, nor on a motion axis
// of the same bound, overflows; so a box's opposite sides give exactly negated extents and
// times, and skipping one of them (distinctEdges) is safe. The general path takes the rest.
const float kCornerLimit = 0x1p61f;
const float kMotionLimit = 0x1p62f;

// Copies x and y of the corners. The projections leave out the z and w terms: on these axes
// both are multiplied by zero, which can only turn a zero result into a zero of the other
// sign, and no outcome hangs on the sign of a zero. That holds while z and w are finite; a
// polygon with an infinite or not-a-number z or w, a corner beyond kCornerLimit, no corners
// or too many is not copied.
bool copyCorners(const Vector* corners, int count, Corner* out)
{
    if (count <= 0 || count > kSmallPolygon)
        return false;
    // Stays a zero unless some z or w times zero is not-a-number.
    float zero = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Vector& c = corners[i];
        if (!(std::fabs(c.x) <= kCornerLimit && std::fabs(c.y) <= kCornerLimit))
            return false;
        out[i].x = c.x;
        out[i].y = c.y;
        zero += c.z * 0.0f;
        zero += c.w * 0.0f;
    }
    return zero == 0.0f;
}

// Whether the pair's offset and motion keep the copied corners' sums finite (see kCornerLimit):
// with an offset or a motion that is not finite, opposite sides no longer give the same
// outcome, and only the general path's sums are the plain ones.
inline bool pairWithin(const PairMotion& m)
{
    return std::fabs(m.ox) <= kMotionLimit && std::fabs(m.oy) <= kMotionLimit && std::fabs(m.oz) <= kMotionLimit &&
           std::fabs(m.vx) <= kMotionLimit && std::fabs(m.vy) <= kMotionLimit && std::fabs(m.vz) <= kMotionLimit;
}

// Whether (ex, ey) is exactly one of the edges, or exactly one of them reversed.
bool repeatsEdge(const Edge* edges, int count, float ex, float ey)
{
    for (int k = 0; k < count; ++k) {
        if ((edges[k].x == ex && edges[k].y == ey) || (edges[k].x == -ex && edges[k].y == -ey))
            return true;
    }
    return false;
}

// The edges of the polygon, each direction once, in order. An edge that repeats an earlier
// one exactly, or exactly reversed (a box's opposite side), gives the same axis with the same
// times, and as the earlier one wins ties (or, in limitEntry, is simply met again) it can never
// change the outcome. With usableOnly, edges too short to give an axis are left out.
int distinctEdges(const Corner* corners, int count, Edge* out, bool usableOnly)
{
    if (count == 4) {
        // Most shapes are boxes: two edges, found with four comparisons.
        const Edge e0 = {corners[0].x - corners[3].x, corners[0].y - corners[3].y};
        const Edge e1 = {corners[1].x - corners[0].x, corners[1].y - corners[0].y};
        const Edge e2 = {corners[2].x - corners[1].x, corners[2].y - corners[1].y};
        const Edge e3 = {corners[3].x - corners[2].x, corners[3].y - corners[2].y};
        if (e2.x == -e0.x && e2.y == -e0.y && e3.x == -e1.x && e3.y == -e1.y &&
            !(usableOnly && !(e0.x * e0.x + e0.y * e0.y > kMinEdgeLengthSquared &&
                              e1.x * e1.x + e1.y * e1.y > kMinEdgeLengthSquared)) &&
            !(e1.x == e0.x && e1.y == e0.y) && !(e1.x == -e0.x && e1.y == -e0.y)) {
            out[0] = e0;
            out[1] = e1;
            return 2;
        }
    }
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Corner& previous = corners[i == 0 ? count - 1 : i - 1];
        const float ex = corners[i].x - previous.x;
        const float ey = corners[i].y - previous.y;
        if (usableOnly && ex * ex + ey * ey <= kMinEdgeLengthSquared)
            continue;
        if (!repeatsEdge(out, n, ex, ey))
            out[n++] = {ex, ey};
    }
    return n;
}

inline void projectOnto(float ax, float ay, const Corner* corners, int count, float* min, float* max)
{
    if (count == 4) {
        // Boxes, without the loop.
        const float d0 = corners[0].x * ax + corners[0].y * ay;
        const float d1 = corners[1].x * ax + corners[1].y * ay;
        const float d2 = corners[2].x * ax + corners[2].y * ay;
        const float d3 = corners[3].x * ax + corners[3].y * ay;
        float lo = d0, hi = d0;
        if (d1 < lo)
            lo = d1;
        if (d1 > hi)
            hi = d1;
        if (d2 < lo)
            lo = d2;
        if (d2 > hi)
            hi = d2;
        if (d3 < lo)
            lo = d3;
        if (d3 > hi)
            hi = d3;
        *min = lo;
        *max = hi;
        return;
    }
    float lo = corners[0].x * ax + corners[0].y * ay;
    float hi = lo;
    for (int i = 1; i < count; ++i) {
        const float d = corners[i].x * ax + corners[i].y * ay;
        if (d < lo)
            lo = d;
        if (d > hi)
            hi = d;
    }
    *min = lo;
    *max = hi;
}

struct AxisTime {
    float x, y, time, length;
};

// As findMinimumTranslation, on axes that all met; lengthOf gives an axis's length.
template <typename LengthOf>
inline bool chooseContact(const AxisTime* axes, int count, const PairMotion& m, float* t, Vector* normal,
                          LengthOf lengthOf)
{
    int chosen = -1;
    float best = 0.0f, chosenLength = 0.0f;
    for (int k = 0; k < count; ++k) {
        const float length = lengthOf(axes[k]);
        if (length <= 0.0f)
            continue;
        const float nt = axes[k].time / length;
        if (chosen < 0 || nt > best) {
            chosen = k;
            best = nt;
            chosenLength = length;
        }
    }
    if (chosen < 0)
        return false;
    const float q = std::trunc(best * kTimeQuantum) / kTimeQuantum;
    if (!(q <= kContactBandLow || q >= kContactBandHigh))
        return false;

    float nx = axes[chosen].x / chosenLength;
    float ny = axes[chosen].y / chosenLength;
    float nz = 0.0f / chosenLength;
    if (nx * m.ox + ny * m.oy + nz * m.oz <= 0.0f) {
        nx = -nx;
        ny = -ny;
        nz = -nz;
    }
    if (t)
        *t = q;
    if (normal) {
        normal->x = nx;
        normal->y = ny;
        normal->z = nz;
        normal->w = 0.0f;
    }
    return true;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(Vector, y) == offsetof(Vector, x) + sizeof(float) &&
                  offsetof(Vector, z) == offsetof(Vector, y) + sizeof(float) &&
                  offsetof(Vector, w) == offsetof(Vector, z) + sizeof(float),
              "a corner's x, y, z and w are read as two pairs");
static_assert(sizeof(ShapeCache::Point) == 2 * sizeof(float), "a copied corner is read as one pair");
#pragma GCC diagnostic pop

// The bits of two neighbouring floats, read as one word.
inline std::uint64_t wordAt(const float* first)
{
    std::uint64_t word;
    std::memcpy(&word, first, sizeof word);
    return word;
}

// A box with its sides along the axes, as crates, ledges and most level blocks are: its
// corners are (x[0] or x[1], y[0] or y[1]), taken from the first and the third corner; e0 and
// e1 are its two distinct edges as distinctEdges finds them (corner 0 less corner 3, corner 1
// less corner 0). One part of each edge is a zero, so every axis or normal made of an edge
// has a zero part, and the tests work out the same results with fewer operations (see
// projectBox, projectBoxAlong, the edge lengths in sweptTestBoxes and unitPart). Within the
// bounds (kCornerLimit, kMotionLimit, kBoxEdgeMin) no product or sum overflows, and an edge's
// square neither overflows nor falls below the normal numbers.
struct AxisBox {
    float x[2], y[2];
    Edge e0, e1;
};

const float kBoxEdgeMin = 0x1p-16f;

// The corners as such a box; false for any other shape, for corners beyond kCornerLimit and
// for a z or w that may not be finite, which the plain sums would see.
inline bool readAxisBox(const Vector* c, std::size_t count, AxisBox* box)
{
    if (count != 4)
        return false;
    const bool upright = c[0].x == c[3].x && c[1].y == c[0].y && c[2].x == c[1].x && c[3].y == c[2].y;
    const bool flat = c[0].y == c[3].y && c[1].x == c[0].x && c[2].y == c[1].y && c[3].x == c[2].x;
    if (!upright && !flat)
        return false;
    // Every corner's x and y equals corner 0's or corner 2's (no not-a-number passes ==).
    if (!(std::fabs(c[0].x) <= kCornerLimit && std::fabs(c[0].y) <= kCornerLimit &&
          std::fabs(c[2].x) <= kCornerLimit && std::fabs(c[2].y) <= kCornerLimit))
        return false;
    // A depth that is not finite has all its exponent bits set, and so do the depths' bits
    // taken together (which turns away some finite ones too: they take the copying path).
    const std::uint64_t exponents = 0x7f8000007f800000ull;
    const std::uint64_t depths =
        (wordAt(&c[0].z) | wordAt(&c[1].z) | wordAt(&c[2].z) | wordAt(&c[3].z)) & exponents;
    if ((depths & 0xffffffffull) == (exponents & 0xffffffffull) || (depths >> 32) == (exponents >> 32))
        return false;
    const Edge e0 = {c[0].x - c[3].x, c[0].y - c[3].y};
    const Edge e1 = {c[1].x - c[0].x, c[1].y - c[0].y};
    // The sums are each edge's non-zero part; two zero edges would make both shapes true.
    if (!(std::fabs(e0.x) + std::fabs(e0.y) >= kBoxEdgeMin && std::fabs(e1.x) + std::fabs(e1.y) >= kBoxEdgeMin))
        return false;
    *box = {{c[0].x, c[2].x}, {c[0].y, c[2].y}, e0, e1};
    return true;
}

// A part of a vector along an axis (one part a zero, the other of a plain size) divided by
// the vector's length: that length is the size of the non-zero part, exactly (the square root
// of a square is exact at these magnitudes), so each quotient is 1, -1 or the zero itself.
inline float unitPart(float v)
{
    return v == 0.0f ? v : std::copysign(1.0f, v);
}

// projectOnto of the box's corners. Rounding never reverses the order of two products by
// the same number, nor of two sums with a term in common, so the smallest and largest corner
// sums are the sums of the smallest and of the largest terms: the same values (a zero may
// come out with the other sign, which no outcome of the tests depends on: zeros are only
// compared, added, or divided by an unchanged number).
inline void projectBox(const AxisBox& b, float ax, float ay, float* min, float* max)
{
    const float px = b.x[0] * ax, qx = b.x[1] * ax, py = b.y[0] * ay, qy = b.y[1] * ay;
    *min = std::min(px, qx) + std::min(py, qy);
    *max = std::max(px, qx) + std::max(py, qy);
}

// projectBox on an axis one of whose parts is a zero: the other coordinate's terms are then
// zeros, and adding them changes at most the sign of a zero.
inline void projectBoxAlong(const AxisBox& b, float ax, float ay, float* min, float* max)
{
    const float* v = ay == 0.0f ? b.x : b.y;
    const float a = ay == 0.0f ? ax : ay;
    const float p = v[0] * a, q = v[1] * a;
    *min = std::min(p, q);
    *max = std::max(p, q);
}

// sweptTestSmall for two boxes along the axes. Each edge axis has one zero part, so its
// squared length is the square of the other part and its length that part's size (the
// square root of a square is exact at these magnitudes).
bool sweptTestBoxes(float* t, const AxisBox& mover, const AxisBox& other, const PairMotion& m, const float vw,
                    Vector* normal)
{
    AxisTime axes[5];
    int count = 0;
    auto meets = [&](float ax, float ay, float length, float min0, float max0, float min1, float max1) {
        AxisTime& a = axes[count];
        if (!extentsMeet(ax, ay, m, min0, max0, min1, max1, &a.time, kStepFractionLimit))
            return false;
        a.x = ax;
        a.y = ay;
        a.length = length;
        ++count;
        return true;
    };
    const bool motionAxis = m.vx * m.vx + m.vy * m.vy + m.vz * m.vz + vw * vw > kMotionAxisThreshold;
    float min0, max0, min1, max1;
    if (motionAxis) {
        projectBox(mover, -m.vy, m.vx, &min0, &max0);
        projectBox(other, -m.vy, m.vx, &min1, &max1);
        if (!meets(-m.vy, m.vx, 0.0f, min0, max0, min1, max1))
            return false;
    }
    for (const Edge* e : {&mover.e0, &mover.e1, &other.e0, &other.e1}) {
        const float ax = -e->y, ay = e->x;
        projectBoxAlong(mover, ax, ay, &min0, &max0);
        projectBoxAlong(other, ax, ay, &min1, &max1);
        if (!meets(ax, ay, std::fabs(e->x) + std::fabs(e->y), min0, max0, min1, max1))
            return false;
    }
    if (motionAxis)
        axes[0].length = std::sqrt(axes[0].x * axes[0].x + axes[0].y * axes[0].y);
    return chooseContact(axes, count, m, t, normal, [](const AxisTime& a) { return a.length; });
}

// sweptTest on copied corners: the same axes in the same order (less the repeats), the same
// sums, the same choice of the contact axis. Square roots are taken only once no axis
// separates the pair.
bool sweptTestSmall(float* t, const Corner* moverCorners, int moverCount, const Corner* otherCorners,
                    int otherCount, const PairMotion& m, const float vw, Vector* normal)
{
    Edge moverEdges[kSmallPolygon], otherEdges[kSmallPolygon];
    const int moverEdgeCount = distinctEdges(moverCorners, moverCount, moverEdges, true);
    const int otherEdgeCount = distinctEdges(otherCorners, otherCount, otherEdges, true);

    AxisTime axes[1 + 2 * kSmallPolygon];
    int count = 0;
    auto overlaps = [&](float ax, float ay) {
        AxisTime& a = axes[count];
        if (!axisOverlaps(ax, ay, m, moverCorners, moverCount, otherCorners, otherCount, &a.time, kStepFractionLimit))
            return false;
        a.x = ax;
        a.y = ay;
        ++count;
        return true;
    };

    if (m.vx * m.vx + m.vy * m.vy + m.vz * m.vz + vw * vw > kMotionAxisThreshold) {
        if (!overlaps(-m.vy, m.vx))
            return false;
    }
    for (int i = 0; i < moverEdgeCount; ++i) {
        if (!overlaps(-moverEdges[i].y, moverEdges[i].x))
            return false;
    }
    for (int i = 0; i < otherEdgeCount; ++i) {
        if (!overlaps(-otherEdges[i].y, otherEdges[i].x))
            return false;
    }

    return chooseContact(axes, count, m, t, normal,
                         [](const AxisTime& a) { return std::sqrt(a.x * a.x + a.y * a.y); });
}

// sweptTestSmall on two shape records: each polygon's extents on its own edge axes and those
// axes' lengths are the records'; only the other polygon's extents are worked out.
// Not inlined into collideBodies: a crowd that steps without the records keeps the lean frame.
__attribute__((noinline)) bool sweptTestCached(float* t, const ShapeCache& mover, const ShapeCache& other,
                                               const PairMotion& m, const float vw, Vector* normal)
{
    AxisTime axes[1 + 2 * ShapeCache::kCorners];
    int count = 0;
    const bool motionAxis = m.vx * m.vx + m.vy * m.vy + m.vz * m.vz + vw * vw > kMotionAxisThreshold;
    if (motionAxis) {
        AxisTime& a = axes[count++];
        a.x = -m.vy;
        a.y = m.vx;
        if (!axisOverlaps(a.x, a.y, m, mover.corners, mover.count, other.corners, other.count, &a.time,
                          kStepFractionLimit))
            return false;
    }
    for (int i = 0; i < mover.axisCount; ++i) {
        const ShapeCache::Axis& s = mover.axes[i];
        AxisTime& a = axes[count++];
        float min1, max1;
        projectOnto(s.ax, s.ay, other.corners, other.count, &min1, &max1);
        if (!extentsMeet(s.ax, s.ay, m, s.lo, s.hi, min1, max1, &a.time, kStepFractionLimit))
            return false;
        a.x = s.ax;
        a.y = s.ay;
        a.length = s.length;
    }
    for (int i = 0; i < other.axisCount; ++i) {
        const ShapeCache::Axis& s = other.axes[i];
        AxisTime& a = axes[count++];
        float min0, max0;
        projectOnto(s.ax, s.ay, mover.corners, mover.count, &min0, &max0);
        if (!extentsMeet(s.ax, s.ay, m, min0, max0, s.lo, s.hi, &a.time, kStepFractionLimit))
            return false;
        a.x = s.ax;
        a.y = s.ay;
        a.length = s.length;
    }
    if (motionAxis)
        axes[0].length = std::sqrt(axes[0].x * axes[0].x + axes[0].y * axes[0].y);
    return chooseContact(axes, count, m, t, normal, [](const AxisTime& a) { return a.length; });
}

void respondAlong(Body* mover, Body* other, float nx, float ny);
void separateAlong(Body* other, float px, float py, Body* mover);

bool shapeRecordsUsed = true;
PushLimit pushLimit = nullptr;
void* pushLimitContext = nullptr;

// The body's shape record, made again whenever its corners differ from the record's copy in
// any bit; nullptr for a shape the record does not hold (no corners, too many, a z or w that
// is not finite).
inline const ShapeCache* shapeOf(const Body* body);

bool sweptTest(float* t, const Vector* moverCorners, int moverCount, const Vector* otherCorners, int otherCount,
               const PairMotion& m, const float vw, Vector* normal)
{
    {
        // The boxes' sums need only the motion axis bounded: they skip no axis.
        AxisBox moverBox, otherBox;
        if (readAxisBox(moverCorners, static_cast<std::size_t>(moverCount), &moverBox) &&
            readAxisBox(otherCorners, static_cast<std::size_t>(otherCount), &otherBox) &&
            std::fabs(m.vx) <= kMotionLimit && std::fabs(m.vy) <= kMotionLimit)
            return sweptTestBoxes(t, moverBox, otherBox, m, vw, normal);
        Corner moverCopy[kSmallPolygon], otherCopy[kSmallPolygon];
        if (pairWithin(m) && copyCorners(moverCorners, moverCount, moverCopy) &&
            copyCorners(otherCorners, otherCount, otherCopy))
            return sweptTestSmall(t, moverCopy, moverCount, otherCopy, otherCount, m, vw, normal);
    }

    const size_t needed = static_cast<size_t>(1 + moverCount + otherCount);
    if (collisionAxes.size() < needed) {
        collisionAxes.resize(needed);
        collisionAxisTimes.resize(needed);
    }

    int count = 0;
    if (m.vx * m.vx + m.vy * m.vy + m.vz * m.vz + vw * vw > kMotionAxisThreshold) {
        if (!axisOverlaps(-m.vy, m.vx, m, moverCorners, moverCount, otherCorners, otherCount, &collisionAxisTimes[0],
                          kStepFractionLimit))
            return false;
        Vector& axis = collisionAxes[0];
        axis.x = -m.vy;
        axis.y = m.vx;
        axis.z = 0.0f;
        axis.w = 0.0f;
        count = 1;
    }
    if (!testEdgeAxes(moverCorners, moverCount, count, m, moverCorners, moverCount, otherCorners, otherCount))
        return false;
    if (!testEdgeAxes(otherCorners, otherCount, count, m, moverCorners, moverCount, otherCorners, otherCount))
        return false;

    float contactTime = 0.0f;
    Vector contactNormal;
    if (!findMinimumTranslation(count, &contactTime, &contactNormal))
        return false;
    if (contactNormal.x * m.ox + contactNormal.y * m.oy + contactNormal.z * m.oz <= 0.0f) {
        contactNormal.x = -contactNormal.x;
        contactNormal.y = -contactNormal.y;
        contactNormal.z = -contactNormal.z;
        contactNormal.w = 0.0f;
    }
    if (t)
        *t = contactTime;
    if (normal) {
        normal->x = contactNormal.x;
        normal->y = contactNormal.y;
        normal->z = contactNormal.z;
        normal->w = contactNormal.w;
    }
    return true;
}

} // namespace

// One set per thread: the step's passes may test pairs on several threads at once.
thread_local std::vector<Vector> collisionAxes(kDefaultAxisCount);
thread_local std::vector<float> collisionAxisTimes(kDefaultAxisCount);

void setShapeRecordsUsed(bool used)
{
    shapeRecordsUsed = used;
}

void setPushLimit(PushLimit limit, void* context)
{
    pushLimit = limit;
    pushLimitContext = context;
}

bool collideBodies(Body* other, Body* mover, float dt)
{
    if (!other || !mover || other == mover)
        return false;
    if (other->isImmovable() && mover->isImmovable())
        return false;
    if (mover->localVertices.empty() || other->localVertices.empty())
        return false;

    const Vector& mp = mover->pos;
    const Vector& op = other->pos;
    const Vector& mv = mover->vel;
    const Vector& ov = other->vel;
    PairMotion m;
    m.ox = mp.x - op.x;
    m.oy = mp.y - op.y;
    m.oz = mp.z - op.z;
    m.vx = mv.x * dt - ov.x * dt;
    m.vy = mv.y * dt - ov.y * dt;
    m.vz = mv.z * dt - ov.z * dt;
    const float vw = mv.w * dt - ov.w * dt;
    float t = 0.0f;
    Vector normal;
    const ShapeCache* moverShape = shapeRecordsUsed && pairWithin(m) ? shapeOf(mover) : nullptr;
    const ShapeCache* otherShape = moverShape ? shapeOf(other) : nullptr;
    const bool met =
        moverShape && otherShape
            ? sweptTestCached(&t, *moverShape, *otherShape, m, vw, &normal)
            : sweptTest(&t, mover->localVertices.data(), static_cast<int>(mover->localVertices.size()),
                        other->localVertices.data(), static_cast<int>(other->localVertices.size()), m, vw, &normal);
    if (!met)
        return false;

    const bool solidPair = mover->solid && other->solid && other->canCollideWith(mover) && mover->canCollideWith(other);

    // mover->pos + mover->vel * dt * t, on plain numbers.
    Vector contactPoint;
    contactPoint.x = mp.x + mv.x * dt * t;
    contactPoint.y = mp.y + mv.y * dt * t;
    contactPoint.z = mp.z + mv.z * dt * t;
    contactPoint.w = mp.w + mv.w * dt * t;
    mover->touch(other, mover, &normal, t, &contactPoint);
    other->touch(mover, other, &normal, t, &contactPoint);

    if (solidPair) {
        if (normal.y >= 0.5f && normal.y <= 1.0f)
            mover->onGround = true;
        if (t >= 0.0f)
            respondAlong(mover, other, normal.x, normal.y);
        else
            separateAlong(other, normal.x * (-t), normal.y * (-t), mover);
    }
    return true;
}

bool polygonsCollide(float* t, const Vector* moverCorners, int moverCount, const Vector* otherCorners,
                     int otherCount, const Vector& moverPos, const Vector& otherPos, const Vector& moverMotion,
                     const Vector& otherMotion, Vector* normal)
{
    if (!moverCorners || !otherCorners || moverCount <= 0 || otherCount <= 0)
        return false;
    PairMotion m;
    m.ox = moverPos.x - otherPos.x;
    m.oy = moverPos.y - otherPos.y;
    m.oz = moverPos.z - otherPos.z;
    m.vx = moverMotion.x - otherMotion.x;
    m.vy = moverMotion.y - otherMotion.y;
    m.vz = moverMotion.z - otherMotion.z;
    return sweptTest(t, moverCorners, moverCount, otherCorners, otherCount, m, moverMotion.w - otherMotion.w, normal);
}

bool intervalIntersect(const Vector& axis, const Vector& offset, const Vector& relativeMotion,
                       const Vector* moverCorners, int moverCount, const Vector* otherCorners, int otherCount,
                       float* axisTime, float limit)
{
    float min0, max0, min1, max1;
    projectPolygon(axis, moverCorners, moverCount, &min0, &max0);
    projectPolygon(axis, otherCorners, otherCount, &min1, &max1);
    const float h = offset.dot(axis);
    min0 += h;
    max0 += h;
    return meetTime(min0, max0, min1, max1, relativeMotion.dot(axis), axisTime, limit);
}

void projectPolygon(const Vector& axis, const Vector* corners, int count, float* min, float* max)
{
    float lo = 0.0f, hi = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Vector& c = corners[i];
        const float d = c.x * axis.x + c.y * axis.y + c.z * axis.z + c.w * axis.w;
        if (i == 0 || d < lo)
            lo = d;
        if (i == 0 || d > hi)
            hi = d;
    }
    *min = lo;
    *max = hi;
}

bool findMinimumTranslation(int axisCount, float* t, Vector* normal)
{
    if (axisCount <= 0 || static_cast<size_t>(axisCount) > collisionAxes.size())
        return false;
    int chosen = -1;
    float best = 0.0f;
    for (int k = 0; k < axisCount; ++k) {
        const float length = lengthXY(collisionAxes[k]);
        if (length <= 0.0f)
            continue;
        const float nt = collisionAxisTimes[k] / length;
        if (chosen < 0 || nt > best) {
            chosen = k;
            best = nt;
        }
    }
    if (chosen < 0)
        return false;
    const Vector& axis = collisionAxes[chosen];
    *normal = axis / lengthXY(axis);

    const float q = std::trunc(best * kTimeQuantum) / kTimeQuantum;
    if (q <= kContactBandLow || q >= kContactBandHigh) {
        *t = q;
        return true;
    }
    return false;
}

namespace {

// respondToCollision along the normal (nx, ny, 0, 0).
void respondAlong(Body* mover, Body* other, float nx, float ny)
{
    const float inverseSum = mover->invMass + other->invMass;
    // A pair that cannot take any impulse (both inverse masses 0) has nothing to share.
    if (!(inverseSum > 0.0f))
        return;

    // Vector's sums on plain numbers, component by component: the relative velocity, its part
    // along the normal (x and y of the normal, z and w 0) and the tangent.
    Vector& mv = mover->vel;
    Vector& ov = other->vel;
    const float rx = mv.x - ov.x, ry = mv.y - ov.y, rz = mv.z - ov.z;
    const float nz = 0.0f;
    const float vn = rx * nx + ry * ny + rz * nz;
    float px = nx * vn, py = ny * vn, pz = nz * vn;
    const float tx = rx - px, ty = ry - py, tz = rz - pz;
    if (vn > 0.0f)
        px = py = pz = 0.0f;

    const float tangentSquared = tx * tx + ty * ty + tz * tz;
    const float fric = tangentSquared < mover->staticFrictionSpeed * mover->staticFrictionSpeed ? 1.0f : mover->friction;
    const float k = -(1.0f + mover->restitution);
    const float jx = px * k - tx * fric, jy = py * k - ty * fric, jz = pz * k - tz * fric;

    // The impulse's w drops out: dividing a Vector leaves w at 0.
    const float mi = mover->invMass, oi = other->invMass;
    mv.x += jx * mi / inverseSum;
    mv.y += jy * mi / inverseSum;
    mv.z += jz * mi / inverseSum;
    mv.w += 0.0f;
    ov.x -= jx * oi / inverseSum;
    ov.y -= jy * oi / inverseSum;
    ov.z -= jz * oi / inverseSum;
    ov.w -= 0.0f;
}

// separateBodies by the push (px, py, 0, 0): Vector's += and -= of it (or of half of it) and
// its normalising, on plain numbers. Adding a zero is kept: it turns a -0 into +0.
void separateAlong(Body* other, float px, float py, Body* mover)
{
    const float pz = 0.0f, pw = 0.0f;
    auto add = [](Vector& v, float x, float y, float z, float w) {
        v.x += x;
        v.y += y;
        v.z += z;
        v.w += w;
    };
    auto subtract = [](Vector& v, float x, float y, float z, float w) {
        v.x -= x;
        v.y -= y;
        v.z -= z;
        v.w -= w;
    };
    // Caught between a door and the ground, a body stays where it is and the door passes over
    // it: pushed on, it went through thin floors and pillars, out of the level.
    if (mover->isImmovable()) {
        float qx = px, qy = py;
        if (pushLimit && (mover->nonmassmover || mover->yieldsToGround)) {
            qx = -px;
            qy = -py;
            pushLimit(pushLimitContext, other, mover, &qx, &qy);
            qx = -qx;
            qy = -qy;
        }
        subtract(other->pos, qx, qy, pz, pw);
    } else if (other->isImmovable()) {
        float qx = px, qy = py;
        if (pushLimit && (other->nonmassmover || other->yieldsToGround))
            pushLimit(pushLimitContext, mover, other, &qx, &qy);
        add(mover->pos, qx, qy, pz, pw);
    } else {
        const float hx = px * 0.5f, hy = py * 0.5f, hz = pz * 0.5f, hw = pw * 0.5f;
        add(mover->pos, hx, hy, hz, hw);
        subtract(other->pos, hx, hy, hz, hw);
    }
    // Vector::normalise of the push; only x and y reach the response. A push along an axis
    // (a box's overlap) normalises without its square root.
    float nx = px, ny = py;
    const float size = std::fabs(px) + std::fabs(py);
    if ((px == 0.0f) != (py == 0.0f) && size >= 0x1p-60f && size <= 0x1p60f) {
        nx = unitPart(px);
        ny = unitPart(py);
    } else {
        const float length = squareRoot(px * px + py * py);
        if (length != 0.0f) {
            nx = px / length;
            ny = py / length;
        }
    }
    respondAlong(mover, other, nx, ny);
}

} // namespace

void respondToCollision(Body* mover, Body* other, const Vector& normal)
{
    respondAlong(mover, other, normal.x, normal.y);
}

// Moves overlapping bodies apart by push, then respondToCollision.
void separateBodies(Body* other, const Vector& push, Body* mover)
{
    separateAlong(other, push.x, push.y, mover);
}

namespace {

// Narrows (lo, hi) to the times at which a + b t > 0.
void keepPositive(float a, float b, float& lo, float& hi)
{
    if (b > 0.0f) {
        lo = std::max(lo, -a / b);
    } else if (b < 0.0f) {
        hi = std::min(hi, a / -b);
    } else if (!(a > 0.0f)) {
        hi = lo;
    }
}

void projectAt(const Body* body, float nx, float ny, float* lo, float* hi)
{
    projectOnto(nx, ny, body->localVertices.data(), static_cast<int>(body->localVertices.size()), lo, hi);
    const float at = body->pos.x * nx + body->pos.y * ny;
    *lo += at;
    *hi += at;
}

// The search of limitEntry over the axes: the times at which the pair overlaps by more than
// depth on every axis make an interval, as each axis gives one; and the shallowest overlap now.
struct EntrySearch {
    EntrySearch(float mx, float my, float ox, float oy, float depth) : rx(mx - ox), ry(my - oy), depth(depth) {}

    bool open() const { return lo < hi; }

    // The unit normal of the edge (ex, ey); false when it has none.
    static bool unitNormal(float ex, float ey, float* nx, float* ny)
    {
        const float x = -ey, y = ex;
        const float length = std::sqrt(x * x + y * y);
        if (!(length > 1e-6f))
            return false;
        *nx = x / length;
        *ny = y / length;
        return true;
    }

    void remember(float x, float y)
    {
        if (seen < 8) {
            seenX[seen] = x;
            seenY[seen] = y;
            ++seen;
        }
    }

    // Takes the unit normal (x, y) as an axis; false when it is parallel to one met before
    // (boxes have two axes, not eight).
    bool keepNormal(float x, float y, bool* parallel)
    {
        *parallel = false;
        for (int k = 0; k < seen && !*parallel; ++k)
            *parallel = std::fabs(seenX[k] * y - seenY[k] * x) < 1e-6f;
        if (*parallel)
            return false;
        remember(x, y);
        return true;
    }

    // The unit normal of the edge (ex, ey) as a new axis; false when it has none or is parallel.
    bool takeAxis(float ex, float ey, float* nx, float* ny, bool* parallel)
    {
        *parallel = false;
        float x, y;
        if (!unitNormal(ex, ey, &x, &y) || !keepNormal(x, y, parallel))
            return false;
        *nx = x;
        *ny = y;
        return true;
    }

    // The mover's and the other's extents (m0, m1) and (o0, o1) on the axis (nx, ny).
    void meet(float nx, float ny, float m0, float m1, float o0, float o1)
    {
        const float rate = rx * nx + ry * ny;
        // Mover's far side past the other's near side, and the other way round.
        keepPositive(m1 - o0 - depth, rate, lo, hi);
        keepPositive(o1 - m0 - depth, -rate, lo, hi);
        const float fromBelow = m1 - o0;  // overlap if the mover leaves towards -n
        const float fromAbove = o1 - m0;  // overlap if it leaves towards +n
        const float overlapNow = std::min(fromBelow, fromAbove);
        if (overlapNow < shallowest) {
            shallowest = overlapNow;
            const float sign = fromAbove <= fromBelow ? 1.0f : -1.0f;
            result.normalX = nx * sign;
            result.normalY = ny * sign;
        }
    }

    EntryLimit finish()
    {
        if (!(lo < hi) || hi <= 0.0f || lo >= 1.0f)
            return result;
        if (lo <= 0.0f) {
            result.alreadyDeep = true;
            return result;
        }
        result.fraction = lo;
        return result;
    }

    const float rx, ry, depth;
    float lo = -1e30f, hi = 1e30f;
    float shallowest = 1e30f;
    float seenX[8], seenY[8];
    int seen = 0;
    EntryLimit result;
};

EntryLimit limitEntryGeneric(const Body* mover, float mx, float my, const Body* other, float ox, float oy,
                             float depth)
{
    EntrySearch search(mx, my, ox, oy, depth);
    for (const Body* owner : {mover, other}) {
        const CornerList& corners = owner->localVertices;
        const std::size_t n = corners.size();
        for (std::size_t i = 0; i < n && search.open(); ++i) {
            const Vector& p = corners[i == 0 ? n - 1 : i - 1];
            const Vector& q = corners[i];
            float nx, ny;
            bool parallel;
            if (!search.takeAxis(q.x - p.x, q.y - p.y, &nx, &ny, &parallel))
                continue;
            float m0, m1, o0, o1;
            projectAt(mover, nx, ny, &m0, &m1);
            projectAt(other, nx, ny, &o0, &o1);
            search.meet(nx, ny, m0, m1, o0, o1);
        }
    }
    return search.finish();
}

// limitEntryGeneric on copied corners, term for term. Each polygon's edges are walked once
// per direction: a repeat would give the same normal, or its exact negative, and be skipped or
// met again to no effect. An edge of the other polygon that exactly repeats or reverses one
// of the mover's is known to be a repeat without its square root.
EntryLimit limitEntrySmall(const Corner* moverCorners, int moverCount, float moverX, float moverY,
                           const Corner* otherCorners, int otherCount, float otherX, float otherY, float mx, float my,
                           float ox, float oy, float depth)
{
    EntrySearch search(mx, my, ox, oy, depth);
    Edge moverEdges[kSmallPolygon], otherEdges[kSmallPolygon];
    const int moverEdgeCount = distinctEdges(moverCorners, moverCount, moverEdges, false);
    const int otherEdgeCount = distinctEdges(otherCorners, otherCount, otherEdges, false);
    // The mover's edges whose normal was kept or found parallel to a kept one.
    Edge knownEdges[kSmallPolygon];
    int known = 0;
    for (int owner = 0; owner < 2; ++owner) {
        const Edge* edges = owner == 0 ? moverEdges : otherEdges;
        const int n = owner == 0 ? moverEdgeCount : otherEdgeCount;
        for (int i = 0; i < n && search.open(); ++i) {
            const float ex = edges[i].x, ey = edges[i].y;
            if (repeatsEdge(knownEdges, known, ex, ey))
                continue;
            const int seenBefore = search.seen;
            float nx, ny;
            bool parallel;
            const bool usable = search.takeAxis(ex, ey, &nx, &ny, &parallel);
            if (owner == 0 && (parallel || search.seen > seenBefore))
                knownEdges[known++] = {ex, ey};
            if (!usable)
                continue;
            float m0, m1, o0, o1;
            projectOnto(nx, ny, moverCorners, moverCount, &m0, &m1);
            const float moverAt = moverX * nx + moverY * ny;
            m0 += moverAt;
            m1 += moverAt;
            projectOnto(nx, ny, otherCorners, otherCount, &o0, &o1);
            const float otherAt = otherX * nx + otherY * ny;
            o0 += otherAt;
            o1 += otherAt;
            search.meet(nx, ny, m0, m1, o0, o1);
        }
    }
    return search.finish();
}

// limitEntrySmall on two shape records. The mover's edges are walked first, with nothing seen
// before them, so which of them give axes, and its extents on those, are the record's; the
// other's unit normals and extents are its record's too, and only the checks against the
// mover's axes and the other polygon's extents are worked out here.
EntryLimit limitEntryCached(const ShapeCache& mover, float moverX, float moverY, const ShapeCache& other,
                            float otherX, float otherY, float mx, float my, float ox, float oy, float depth)
{
    EntrySearch search(mx, my, ox, oy, depth);
    for (int i = 0; i < mover.axisCount && search.open(); ++i) {
        if (!(mover.kept >> i & 1u))
            continue;
        const ShapeCache::Axis& e = mover.axes[i];
        search.remember(e.nx, e.ny);
        float m0 = e.unitLo, m1 = e.unitHi, o0, o1;
        const float moverAt = moverX * e.nx + moverY * e.ny;
        m0 += moverAt;
        m1 += moverAt;
        projectOnto(e.nx, e.ny, other.corners, other.count, &o0, &o1);
        const float otherAt = otherX * e.nx + otherY * e.ny;
        o0 += otherAt;
        o1 += otherAt;
        search.meet(e.nx, e.ny, m0, m1, o0, o1);
    }
    for (int i = 0; i < other.axisCount && search.open(); ++i) {
        const ShapeCache::Axis& e = other.axes[i];
        // The edges themselves compared, as (ay, -ax): equal or reversed exactly when the
        // normals are.
        bool repeated = false;
        for (int k = 0; k < mover.axisCount && !repeated; ++k) {
            const ShapeCache::Axis& d = mover.axes[k];
            repeated = (mover.known >> k & 1u) && ((d.ax == e.ax && d.ay == e.ay) || (d.ax == -e.ax && d.ay == -e.ay));
        }
        if (repeated || !(other.usable >> i & 1u))
            continue;
        bool parallel;
        if (!search.keepNormal(e.nx, e.ny, &parallel))
            continue;
        float m0, m1, o0 = e.unitLo, o1 = e.unitHi;
        projectOnto(e.nx, e.ny, mover.corners, mover.count, &m0, &m1);
        const float moverAt = moverX * e.nx + moverY * e.ny;
        m0 += moverAt;
        m1 += moverAt;
        const float otherAt = otherX * e.nx + otherY * e.ny;
        o0 += otherAt;
        o1 += otherAt;
        search.meet(e.nx, e.ny, m0, m1, o0, o1);
    }
    return search.finish();
}

// The swept test's axes and the entry limit's walk over the edges, worked out from corners
// that copyCorners took, exactly as those tests would work them out for the body. False when
// the two tests would walk different edges (an edge too short for the swept test): such
// shapes take the general path.
bool fillShape(ShapeCache& s, const Corner* corners, int count)
{
    Edge edges[ShapeCache::kCorners], entryEdges[ShapeCache::kCorners];
    const int edgeCount = distinctEdges(corners, count, edges, true);
    if (distinctEdges(corners, count, entryEdges, false) != edgeCount ||
        std::memcmp(edges, entryEdges, sizeof(Edge) * static_cast<std::size_t>(edgeCount)) != 0)
        return false;

    // The walk limitEntrySmall makes over the mover's edges, which nothing precedes.
    EntrySearch walk(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    Edge knownEdges[ShapeCache::kCorners];
    int known = 0;
    s.axisCount = static_cast<std::uint8_t>(edgeCount);
    s.usable = s.kept = s.known = 0;
    for (int i = 0; i < edgeCount; ++i) {
        const float ex = edges[i].x, ey = edges[i].y;
        ShapeCache::Axis& a = s.axes[i];
        a.ax = -ey;
        a.ay = ex;
        a.length = std::sqrt(a.ax * a.ax + a.ay * a.ay);
        projectOnto(a.ax, a.ay, corners, count, &a.lo, &a.hi);
        a.nx = a.ny = a.unitLo = a.unitHi = 0.0f;
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
        if (EntrySearch::unitNormal(ex, ey, &a.nx, &a.ny)) {
            s.usable |= bit;
            projectOnto(a.nx, a.ny, corners, count, &a.unitLo, &a.unitHi);
        }
        if (repeatsEdge(knownEdges, known, ex, ey))
            continue;
        const int seenBefore = walk.seen;
        float nx, ny;
        bool parallel;
        if (walk.takeAxis(ex, ey, &nx, &ny, &parallel))
            s.kept |= bit;
        if (parallel || walk.seen > seenBefore) {
            s.known |= bit;
            knownEdges[known++] = edges[i];
        }
    }
    return true;
}

// What differs between x and y of a corner and the record's copy of them: nothing when 0.
inline std::uint64_t cornerChange(const Vector& c, const ShapeCache::Point& copy)
{
    return wordAt(&c.x) ^ wordAt(&copy.x);
}

// True when the corner's z or w is infinite or not a number (all exponent bits set), which
// the copies cannot stand for.
inline bool depthNotFinite(const Vector& c)
{
    const std::uint64_t exponents = 0x7f8000007f800000ull;
    const std::uint64_t differ = (wordAt(&c.z) & exponents) ^ exponents;
    return (differ & 0xffffffffull) == 0 || (differ >> 32) == 0;
}

// shapeOf for corners that differ from the record's copy, or a record that holds none.
__attribute__((noinline)) const ShapeCache* remakeShape(const Body* body)
{
    ShapeCache& s = body->shapeCache;
    const CornerList& corners = body->localVertices;
    s.count = 0;
    s.held = false;
    if (corners.empty() || corners.size() > static_cast<std::size_t>(ShapeCache::kCorners))
        return nullptr;
    const int count = static_cast<int>(corners.size());
    Corner copy[ShapeCache::kCorners];
    if (!copyCorners(corners.data(), count, copy))
        return nullptr;
    for (int i = 0; i < count; ++i)
        s.corners[i] = copy[i];
    s.count = static_cast<std::uint8_t>(count);
    s.held = fillShape(s, copy, count);
    return s.held ? &s : nullptr;
}

inline const ShapeCache* shapeOf(const Body* body)
{
    const ShapeCache& s = body->shapeCache;
    const CornerList& corners = body->localVertices;
    if (s.count > 0 && corners.size() == s.count) {
        const Vector* c = corners.data();
        std::uint64_t change = 0;
        bool notFinite = false;
        if (s.count == 4) {
            change = cornerChange(c[0], s.corners[0]) | cornerChange(c[1], s.corners[1]) |
                     cornerChange(c[2], s.corners[2]) | cornerChange(c[3], s.corners[3]);
            // All four without a branch between them.
            notFinite = (static_cast<int>(depthNotFinite(c[0])) | static_cast<int>(depthNotFinite(c[1])) |
                         static_cast<int>(depthNotFinite(c[2])) | static_cast<int>(depthNotFinite(c[3]))) != 0;
        } else {
            for (int i = 0; i < s.count; ++i) {
                change |= cornerChange(c[i], s.corners[i]);
                notFinite |= depthNotFinite(c[i]);
            }
        }
        if (change == 0 && !notFinite)
            return s.held ? &s : nullptr;
    }
    return remakeShape(body);
}

} // namespace

EntryLimit limitEntry(const Body* mover, float mx, float my, const Body* other, float ox, float oy, float depth)
{
    const ShapeCache* moverShape = shapeRecordsUsed ? shapeOf(mover) : nullptr;
    const ShapeCache* otherShape = moverShape ? shapeOf(other) : nullptr;
    if (moverShape && otherShape)
        return limitEntryCached(*moverShape, mover->pos.x, mover->pos.y, *otherShape, other->pos.x, other->pos.y, mx,
                                my, ox, oy, depth);
    // Two boxes along the axes: only the mover's two axes count.
    UprightMover moverBox;
    UprightExtents otherBox;
    if (uprightMover(mover, &moverBox) && uprightExtents(other, &otherBox))
        return uprightEntryLimit(moverBox, otherBox, mx, my, ox, oy, depth);
    const int moverCount = static_cast<int>(mover->localVertices.size());
    const int otherCount = static_cast<int>(other->localVertices.size());
    Corner moverCopy[kSmallPolygon], otherCopy[kSmallPolygon];
    if (copyCorners(mover->localVertices.data(), moverCount, moverCopy) &&
        copyCorners(other->localVertices.data(), otherCount, otherCopy))
        return limitEntrySmall(moverCopy, moverCount, mover->pos.x, mover->pos.y, otherCopy, otherCount, other->pos.x,
                               other->pos.y, mx, my, ox, oy, depth);
    return limitEntryGeneric(mover, mx, my, other, ox, oy, depth);
}

namespace {

// Narrows [crossing.enter, crossing.leave] to where the pair lies deeper than depth on the
// axis (ax, ay) of unit length; false once the span is empty.
bool narrowCrossing(float ax, float ay, const Body* mover, const Body* other, float rx, float ry, float depth,
                    Crossing& crossing)
{
    const auto project = [ax, ay](const Body* body, float& lo, float& hi) {
        const float base = body->pos.x * ax + body->pos.y * ay;
        lo = hi = base;
        bool first = true;
        for (const Vector& c : body->localVertices) {
            const float d = base + c.x * ax + c.y * ay;
            if (first || d < lo)
                lo = d;
            if (first || d > hi)
                hi = d;
            first = false;
        }
    };
    float a0, a1, b0, b1;
    project(mover, a0, a1);
    project(other, b0, b1);
    const float v = rx * ax + ry * ay;
    // Deeper than depth while a1 + v t - b0 > depth and b1 - a0 - v t > depth.
    const float into = a1 - b0 - depth, outOf = b1 - a0 - depth;
    float lo = -INFINITY, hi = INFINITY;
    if (v > 0.0f) {
        lo = -into / v;
        hi = outOf / v;
    } else if (v < 0.0f) {
        lo = outOf / v;
        hi = -into / v;
    } else if (!(into > 0.0f && outOf > 0.0f)) {
        return false;
    }
    if (lo > crossing.enter) {
        crossing.enter = lo;
        // Coming in over the other's low side along the axis, the normal points back down it.
        crossing.normalX = v > 0.0f ? -ax : ax;
        crossing.normalY = v > 0.0f ? -ay : ay;
    }
    crossing.leave = std::min(crossing.leave, hi);
    return crossing.enter < crossing.leave;
}

// Each edge of the body gives the unit normal its side faces along.
bool narrowByEdges(const Body* of, const Body* mover, const Body* other, float rx, float ry, float depth,
                   Crossing& crossing)
{
    const CornerList& corners = of->localVertices;
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vector& a = corners[i];
        const Vector& b = corners[i + 1 < n ? i + 1 : 0];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float length = std::sqrt(ex * ex + ey * ey);
        if (!(length > 0.0f))
            continue;
        if (!narrowCrossing(-ey / length, ex / length, mover, other, rx, ry, depth, crossing))
            return false;
    }
    return true;
}

} // namespace

Crossing crossingOf(const Body* mover, float mx, float my, const Body* other, float ox, float oy, float depth)
{
    Crossing crossing;
    if (!mover || !other || mover->localVertices.empty() || other->localVertices.empty())
        return crossing;
    crossing.enter = -INFINITY;
    crossing.leave = INFINITY;
    const float rx = mx - ox, ry = my - oy;
    crossing.ever = narrowByEdges(mover, mover, other, rx, ry, depth, crossing) &&
                    narrowByEdges(other, mover, other, rx, ry, depth, crossing);
    return crossing;
}

namespace {

// The corners' x and y, and whether every figure limitEntry reads of the body (corners and
// position) is finite: no float with all its exponent bits set.
bool fourFiniteCorners(const Body* body, float (&x)[4], float (&y)[4])
{
    const CornerList& corners = body->localVertices;
    if (corners.size() != 4 || !std::isfinite(body->pos.x) || !std::isfinite(body->pos.y))
        return false;
    const Vector* c = corners.data();
#ifdef __SSE2__
    const __m128i exponents = _mm_set1_epi32(0x7f800000);
    __m128i endless = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
        const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&c[i].x));
        endless = _mm_or_si128(endless, _mm_cmpeq_epi32(_mm_and_si128(bits, exponents), exponents));
    }
    if (_mm_movemask_epi8(endless) != 0)
        return false;
#else
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(c[i].x) || !std::isfinite(c[i].y) || !std::isfinite(c[i].z) || !std::isfinite(c[i].w))
            return false;
    }
#endif
    for (int i = 0; i < 4; ++i) {
        x[i] = c[i].x;
        y[i] = c[i].y;
    }
    return true;
}

// Upright: every edge along x or along y, so that each of its normals is parallel to one of
// an upright mover's two axes.
bool uprightCorners(const float (&x)[4], const float (&y)[4])
{
    for (int i = 0; i < 4; ++i) {
        const int previous = i == 0 ? 3 : i - 1;
        if (!(x[i] - x[previous] == 0.0f || y[i] - y[previous] == 0.0f))
            return false;
    }
    return true;
}

void worldExtents(const float (&x)[4], const float (&y)[4], const Vector& pos, UprightExtents* out)
{
    const float xmin = std::min(std::min(x[0], x[1]), std::min(x[2], x[3]));
    const float xmax = std::max(std::max(x[0], x[1]), std::max(x[2], x[3]));
    const float ymin = std::min(std::min(y[0], y[1]), std::min(y[2], y[3]));
    const float ymax = std::max(std::max(y[0], y[1]), std::max(y[2], y[3]));
    out->x0 = xmin + pos.x;
    out->x1 = xmax + pos.x;
    out->y0 = ymin + pos.y;
    out->y1 = ymax + pos.y;
}

// Along x (0) or y (1) exactly, with the other part zero; -1 when slanted.
int uprightAxis(float nx, float ny)
{
    if ((nx == 1.0f || nx == -1.0f) && ny == 0.0f)
        return 0;
    if ((ny == 1.0f || ny == -1.0f) && nx == 0.0f)
        return 1;
    return -1;
}

} // namespace

// On a normal (+-1, 0) a corner projects to +-x exactly, plus a zero, and the position to +-x
// of the position; so the extents limitEntry finds for a body are x0 and x1 below, negated and
// swapped on (-1, 0), and the same in y. (Only a zero's sign can differ, and nothing limitEntry
// decides or returns depends on the sign of these zeros: they are only compared, or returned
// as a fraction when above 0.)
bool uprightExtents(const Body* body, UprightExtents* out)
{
    float x[4], y[4];
    if (!fourFiniteCorners(body, x, y) || !uprightCorners(x, y))
        return false;
    worldExtents(x, y, body->pos, out);
    return true;
}

// The mover's walk in limitEntry: a box's two edges (the first side and the next, each with
// its opposite side exactly reversed), each with a usable normal; both normals along x or y
// exactly, one of each, so that every edge of an upright other is parallel to one of them and
// adds nothing.
bool uprightMover(const Body* body, UprightMover* out)
{
    float x[4], y[4];
    if (!fourFiniteCorners(body, x, y))
        return false;
    const float e0x = x[0] - x[3], e0y = y[0] - y[3];
    const float e1x = x[1] - x[0], e1y = y[1] - y[0];
    const float e2x = x[2] - x[1], e2y = y[2] - y[1];
    const float e3x = x[3] - x[2], e3y = y[3] - y[2];
    if (!(e2x == -e0x && e2y == -e0y && e3x == -e1x && e3y == -e1y))
        return false;
    if (!(e0x * e0x + e0y * e0y > 1e-12f && e1x * e1x + e1y * e1y > 1e-12f))
        return false;
    if (!EntrySearch::unitNormal(e0x, e0y, &out->nx[0], &out->ny[0]) || !EntrySearch::unitNormal(e1x, e1y, &out->nx[1], &out->ny[1]))
        return false;
    const int a0 = uprightAxis(out->nx[0], out->ny[0]), a1 = uprightAxis(out->nx[1], out->ny[1]);
    if (a0 < 0 || a1 < 0 || a0 == a1)
        return false;
    worldExtents(x, y, body->pos, &out->box);
    return true;
}

// limitEntry's search on the mover's two axes, sum for sum.

EntryLimit uprightEntryLimit(const UprightMover& mover, const UprightExtents& other, float mx, float my, float ox,
                             float oy, float depth)
{
    EntrySearch search(mx, my, ox, oy, depth);
    for (int k = 0; k < 2 && search.open(); ++k) {
        const float nx = mover.nx[k], ny = mover.ny[k];
        float m0, m1, o0, o1;
        if (nx != 0.0f) {
            o0 = nx > 0.0f ? other.x0 : -other.x1;
            o1 = nx > 0.0f ? other.x1 : -other.x0;
            m0 = nx > 0.0f ? mover.box.x0 : -mover.box.x1;
            m1 = nx > 0.0f ? mover.box.x1 : -mover.box.x0;
        } else {
            o0 = ny > 0.0f ? other.y0 : -other.y1;
            o1 = ny > 0.0f ? other.y1 : -other.y0;
            m0 = ny > 0.0f ? mover.box.y0 : -mover.box.y1;
            m1 = ny > 0.0f ? mover.box.y1 : -mover.box.y0;
        }
        search.meet(nx, ny, m0, m1, o0, o1);
    }
    return search.finish();
}
