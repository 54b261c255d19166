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

    // An axis of the swept test: (ax, ay) is the normal of an edge, not made unit; its length,
    // and the extents of the body's own corners on it.
    struct SweptAxis {
        float ax, ay, length, lo, hi;
    };
    // An edge as the entry limit walks it: the edge, its unit normal and the extents of the
    // body's own corners on that normal (when usable); kept and known say what the walk does
    // with it when the body is the mover, the first polygon walked.
    struct EntryAxis {
        float ex, ey, nx, ny, lo, hi;
        bool usable, kept, known;
    };

    // The i-th axis of each list side by side, so that a box's two fill the lines after the corners.
    struct Axes {
        SweptAxis swept;
        EntryAxis entry;
    };

    // Corners held; 0 while nothing is.
    int count = 0;
    int sweptCount = 0;
    int entryCount = 0;
    // x and y of each corner as copied, and the bits of its z and w.
    Point corners[kCorners] = {};
    std::uint64_t zw[kCorners] = {};
    Axes axes[kCorners] = {};
};
