#include "core/world/Collision.h"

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

// Copies x and y of the corners. The projections leave out the z and w terms: on these axes
// both are multiplied by zero, which can only turn a zero result into a zero of the other
// sign, and no outcome hangs on the sign of a zero. That holds while z and w are finite; a
// polygon with an infinite or not-a-number z or w, with no corners or too many, is not copied.
bool copyCorners(const Vector* corners, int count, Corner* out)
{
    if (count <= 0 || count > kSmallPolygon)
        return false;
    // Stays a zero unless some z or w times zero is not-a-number.
    float zero = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Vector& c = corners[i];
        out[i].x = c.x;
        out[i].y = c.y;
        zero += c.z * 0.0f;
        zero += c.w * 0.0f;
    }
    return zero == 0.0f;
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
        bool repeated = false;
        for (int k = 0; k < n && !repeated; ++k)
            repeated = (out[k].x == ex && out[k].y == ey) || (out[k].x == -ex && out[k].y == -ey);
        if (!repeated)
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

// As findMinimumTranslation, on axes that all met and carry their lengths.
bool chooseContact(const AxisTime* axes, int count, const PairMotion& m, float* t, Vector* normal)
{
    int chosen = -1;
    float best = 0.0f;
    for (int k = 0; k < count; ++k) {
        const float length = axes[k].length;
        if (length <= 0.0f)
            continue;
        const float nt = axes[k].time / length;
        if (chosen < 0 || nt > best) {
            chosen = k;
            best = nt;
        }
    }
    if (chosen < 0)
        return false;
    const float q = std::trunc(best * kTimeQuantum) / kTimeQuantum;
    if (!(q <= kContactBandLow || q >= kContactBandHigh))
        return false;

    const float chosenLength = axes[chosen].length;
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

    for (int k = 0; k < count; ++k)
        axes[k].length = std::sqrt(axes[k].x * axes[k].x + axes[k].y * axes[k].y);
    return chooseContact(axes, count, m, t, normal);
}

// sweptTestSmall on two shape records: each polygon's extents on its own edge axes and those
// axes' lengths are the records'; only the other polygon's extents are worked out.
bool sweptTestCached(float* t, const ShapeCache& mover, const ShapeCache& other, const PairMotion& m, const float vw,
                     Vector* normal)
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
    for (int i = 0; i < mover.sweptCount; ++i) {
        const ShapeCache::SweptAxis& s = mover.axes[i].swept;
        AxisTime& a = axes[count++];
        float min1, max1;
        projectOnto(s.ax, s.ay, other.corners, other.count, &min1, &max1);
        if (!extentsMeet(s.ax, s.ay, m, s.lo, s.hi, min1, max1, &a.time, kStepFractionLimit))
            return false;
        a.x = s.ax;
        a.y = s.ay;
        a.length = s.length;
    }
    for (int i = 0; i < other.sweptCount; ++i) {
        const ShapeCache::SweptAxis& s = other.axes[i].swept;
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
    return chooseContact(axes, count, m, t, normal);
}

// The body's shape record, made again whenever its corners differ from the record's copy in
// any bit; nullptr for a shape the record does not hold (no corners, too many, a z or w that
// is not finite).
inline const ShapeCache* shapeOf(const Body* body);

bool sweptTest(float* t, const Vector* moverCorners, int moverCount, const Vector* otherCorners, int otherCount,
               const PairMotion& m, const float vw, Vector* normal)
{
    {
        Corner moverCopy[kSmallPolygon], otherCopy[kSmallPolygon];
        if (copyCorners(moverCorners, moverCount, moverCopy) && copyCorners(otherCorners, otherCount, otherCopy))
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

std::vector<Vector> collisionAxes(kDefaultAxisCount);
std::vector<float> collisionAxisTimes(kDefaultAxisCount);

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
    const ShapeCache* moverShape = shapeOf(mover);
    const ShapeCache* otherShape = moverShape ? shapeOf(other) : nullptr;
    const bool met =
        moverShape && otherShape
            ? sweptTestCached(&t, *moverShape, *otherShape, m, vw, &normal)
            : sweptTest(&t, mover->localVertices.data(), static_cast<int>(mover->localVertices.size()),
                        other->localVertices.data(), static_cast<int>(other->localVertices.size()), m, vw, &normal);
    if (!met)
        return false;

    const bool solidPair = mover->solid && other->solid && other->canCollideWith(mover) && mover->canCollideWith(other);

    Vector contactPoint = mover->pos + mover->vel * dt * t;
    mover->touch(other, mover, &normal, t, &contactPoint);
    other->touch(mover, other, &normal, t, &contactPoint);

    if (solidPair) {
        if (normal.y >= 0.5f && normal.y <= 1.0f)
            mover->onGround = true;
        if (t >= 0.0f)
            respondToCollision(mover, other, normal);
        else
            separateBodies(other, normal * (-t), mover);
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

void respondToCollision(Body* mover, Body* other, const Vector& normal)
{
    const float inverseSum = mover->invMass + other->invMass;
    // A pair that cannot take any impulse (both inverse masses 0) has nothing to share.
    if (!(inverseSum > 0.0f))
        return;

    const Vector rel = mover->vel - other->vel;
    const Vector n(normal.x, normal.y, 0.0f);
    const float vn = rel.dot(n);
    Vector normalPart = n * vn;
    const Vector tangent = rel - normalPart;
    if (vn > 0.0f)
        normalPart = Vector();

    const float tangentSquared = tangent.x * tangent.x + tangent.y * tangent.y + tangent.z * tangent.z;
    const float fric = tangentSquared < mover->staticFrictionSpeed * mover->staticFrictionSpeed ? 1.0f : mover->friction;
    const Vector j = normalPart * (-(1.0f + mover->restitution)) - tangent * fric;

    mover->vel += j * mover->invMass / inverseSum;
    other->vel -= j * other->invMass / inverseSum;
}

void separateBodies(Body* other, const Vector& push, Body* mover)
{
    const Vector p(push.x, push.y, 0.0f);
    if (mover->isImmovable()) {
        other->pos -= p;
    } else if (other->isImmovable()) {
        mover->pos += p;
    } else {
        mover->pos += p * 0.5f;
        other->pos -= p * 0.5f;
    }
    // Vector::normalise of p, whose z and w are zero.
    Vector direction = p;
    const float length = squareRoot(p.x * p.x + p.y * p.y);
    if (length != 0.0f) {
        direction.x = p.x / length;
        direction.y = p.y / length;
        direction.z = 0.0f / length;
        direction.w = 0.0f / length;
    }
    respondToCollision(mover, other, direction);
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
        const std::vector<Vector>& corners = owner->localVertices;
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
            bool repeated = false;
            for (int k = 0; k < known && !repeated; ++k)
                repeated = (knownEdges[k].x == ex && knownEdges[k].y == ey) ||
                           (knownEdges[k].x == -ex && knownEdges[k].y == -ey);
            if (repeated)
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
    for (int i = 0; i < mover.entryCount && search.open(); ++i) {
        const ShapeCache::EntryAxis& e = mover.axes[i].entry;
        if (!e.kept)
            continue;
        search.remember(e.nx, e.ny);
        float m0 = e.lo, m1 = e.hi, o0, o1;
        const float moverAt = moverX * e.nx + moverY * e.ny;
        m0 += moverAt;
        m1 += moverAt;
        projectOnto(e.nx, e.ny, other.corners, other.count, &o0, &o1);
        const float otherAt = otherX * e.nx + otherY * e.ny;
        o0 += otherAt;
        o1 += otherAt;
        search.meet(e.nx, e.ny, m0, m1, o0, o1);
    }
    for (int i = 0; i < other.entryCount && search.open(); ++i) {
        const ShapeCache::EntryAxis& e = other.axes[i].entry;
        bool repeated = false;
        for (int k = 0; k < mover.entryCount && !repeated; ++k) {
            const ShapeCache::EntryAxis& d = mover.axes[k].entry;
            repeated = d.known && ((d.ex == e.ex && d.ey == e.ey) || (d.ex == -e.ex && d.ey == -e.ey));
        }
        if (repeated || !e.usable)
            continue;
        bool parallel;
        if (!search.keepNormal(e.nx, e.ny, &parallel))
            continue;
        float m0, m1, o0 = e.lo, o1 = e.hi;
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
// that copyCorners took, exactly as those tests would work them out for the body.
void fillShape(ShapeCache& s, const Corner* corners, int count)
{
    Edge edges[ShapeCache::kCorners];
    s.sweptCount = distinctEdges(corners, count, edges, true);
    for (int i = 0; i < s.sweptCount; ++i) {
        ShapeCache::SweptAxis& a = s.axes[i].swept;
        a.ax = -edges[i].y;
        a.ay = edges[i].x;
        a.length = std::sqrt(a.ax * a.ax + a.ay * a.ay);
        projectOnto(a.ax, a.ay, corners, count, &a.lo, &a.hi);
    }

    s.entryCount = distinctEdges(corners, count, edges, false);
    // The walk limitEntrySmall makes over the mover's edges, which nothing precedes.
    EntrySearch walk(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    Edge knownEdges[ShapeCache::kCorners];
    int known = 0;
    for (int i = 0; i < s.entryCount; ++i) {
        ShapeCache::EntryAxis& e = s.axes[i].entry;
        e.ex = edges[i].x;
        e.ey = edges[i].y;
        e.nx = e.ny = e.lo = e.hi = 0.0f;
        e.usable = EntrySearch::unitNormal(e.ex, e.ey, &e.nx, &e.ny);
        if (e.usable)
            projectOnto(e.nx, e.ny, corners, count, &e.lo, &e.hi);
        e.kept = e.known = false;
        bool repeated = false;
        for (int k = 0; k < known && !repeated; ++k)
            repeated = (knownEdges[k].x == e.ex && knownEdges[k].y == e.ey) ||
                       (knownEdges[k].x == -e.ex && knownEdges[k].y == -e.ey);
        if (repeated)
            continue;
        const int seenBefore = walk.seen;
        float nx, ny;
        bool parallel;
        e.kept = walk.takeAxis(e.ex, e.ey, &nx, &ny, &parallel);
        e.known = parallel || walk.seen > seenBefore;
        if (e.known)
            knownEdges[known++] = edges[i];
    }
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

// What differs between a corner and the record's copy of it: nothing when this is 0.
inline std::uint64_t cornerChange(const Vector& c, const ShapeCache::Point& copy, std::uint64_t zw)
{
    return (wordAt(&c.x) ^ wordAt(&copy.x)) | (wordAt(&c.z) ^ zw);
}

// shapeOf for corners that differ from the record's copy, or a record that holds none.
__attribute__((noinline)) const ShapeCache* remakeShape(const Body* body)
{
    ShapeCache& s = body->shapeCache;
    const std::vector<Vector>& corners = body->localVertices;
    s.count = 0;
    if (corners.empty() || corners.size() > static_cast<std::size_t>(ShapeCache::kCorners))
        return nullptr;
    const int count = static_cast<int>(corners.size());
    Corner copy[ShapeCache::kCorners];
    if (!copyCorners(corners.data(), count, copy))
        return nullptr;
    for (int i = 0; i < count; ++i) {
        s.corners[i] = copy[i];
        s.zw[i] = wordAt(&corners[static_cast<std::size_t>(i)].z);
    }
    fillShape(s, copy, count);
    s.count = count;
    return &s;
}

inline const ShapeCache* shapeOf(const Body* body)
{
    const ShapeCache& s = body->shapeCache;
    const std::vector<Vector>& corners = body->localVertices;
    if (s.count > 0 && corners.size() == static_cast<std::size_t>(s.count)) {
        const Vector* c = corners.data();
        std::uint64_t change = 0;
        if (s.count == 4) {
            change = cornerChange(c[0], s.corners[0], s.zw[0]) | cornerChange(c[1], s.corners[1], s.zw[1]) |
                     cornerChange(c[2], s.corners[2], s.zw[2]) | cornerChange(c[3], s.corners[3], s.zw[3]);
        } else {
            for (int i = 0; i < s.count; ++i)
                change |= cornerChange(c[i], s.corners[i], s.zw[i]);
        }
        if (change == 0)
            return &s;
    }
    return remakeShape(body);
}

} // namespace

EntryLimit limitEntry(const Body* mover, float mx, float my, const Body* other, float ox, float oy, float depth)
{
    const ShapeCache* moverShape = shapeOf(mover);
    const ShapeCache* otherShape = moverShape ? shapeOf(other) : nullptr;
    if (moverShape && otherShape)
        return limitEntryCached(*moverShape, mover->pos.x, mover->pos.y, *otherShape, other->pos.x, other->pos.y, mx,
                                my, ox, oy, depth);
    const int moverCount = static_cast<int>(mover->localVertices.size());
    const int otherCount = static_cast<int>(other->localVertices.size());
    Corner moverCopy[kSmallPolygon], otherCopy[kSmallPolygon];
    if (copyCorners(mover->localVertices.data(), moverCount, moverCopy) &&
        copyCorners(other->localVertices.data(), otherCount, otherCopy))
        return limitEntrySmall(moverCopy, moverCount, mover->pos.x, mover->pos.y, otherCopy, otherCount, other->pos.x,
                               other->pos.y, mx, my, ox, oy, depth);
    return limitEntryGeneric(mover, mx, my, other, ox, oy, depth);
}
