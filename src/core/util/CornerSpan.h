#pragma once
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "core/util/Vector.h"

// A read-only look at a run of corners held elsewhere (a std::vector, a body's corner list, a
// braced list of a call), so that the geometry helpers take any of them without a copy. It
// holds no corners itself and must not outlive what it looks at.
class CornerSpan {
public:
    CornerSpan() = default;
    CornerSpan(const Vector* first, std::size_t count) : first(first), count(count) {}
    CornerSpan(const std::vector<Vector>& corners) : first(corners.data()), count(corners.size()) {}
    // Only for the call it is passed to: the braced list lives as long as that.
    CornerSpan(std::initializer_list<Vector> corners)
    {
        first = corners.begin();
        count = corners.size();
    }

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const Vector* data() const { return first; }
    const Vector& operator[](std::size_t i) const { return first[i]; }
    const Vector* begin() const { return first; }
    const Vector* end() const { return first + count; }

private:
    const Vector* first = nullptr;
    std::size_t count = 0;
};
