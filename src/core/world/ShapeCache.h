#pragma once
#include <cstdint>

// What the pair tests work out from one body's own corners alone: the same on every step, so
// kept beside the body instead of being worked out again for every pair. Collision.cpp fills
// and reads it, and before each use compares the body's corners with the copy held here bit
// for bit, so corners assigned or edited in place are always seen.
struct ShapeCache {
    // Shapes with more corners take the tests' general path.
    static constexpr int kCorners = 4;

    struct Point {
        float x, y;
    };
    // One edge of the body as both tests use it: (ax, ay) = (-ey, ex) is its normal, not made
    // unit, with its length and the extents of the body's own corners on it (the swept test);
    // (nx, ny) is the unit normal and (unitLo, unitHi) the extents on that (the entry limit),
    // when the edge has one.
    struct Axis {
        float ax, ay, length, lo, hi, nx, ny, unitLo, unitHi;
    };

    // Corners copied; 0 while none are.
    std::uint8_t count = 0;
    std::uint8_t axisCount = 0;
    // False for a shape the tests take their general path for.
    bool held = false;
    // Bit i for edge i: it has a unit normal; it gives an axis when the body is the mover (whose
    // edges the entry limit walks first); the mover's edges an edge of the other body repeats.
    std::uint8_t usable = 0, kept = 0, known = 0;
    // A box uses the first 112 bytes: the counts, its corners and its two edges.
    Point corners[kCorners] = {};
    Axis axes[kCorners] = {};
};
