#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/util/CornerSpan.h"
#include "core/util/Vector.h"

// A body's corners: a list of Vector that keeps up to kInline of them inside itself and only
// more than that in a block of its own. Almost every body is a box, so its corners then lie in
// the body's own lines instead of behind a pointer that the world step would have to follow
// first. Copies and moves copy inline corners into the new list's own room; only a heap block
// changes hands on a move.
class CornerList {
public:
    using value_type = Vector;
    using size_type = std::size_t;
    using iterator = Vector*;
    using const_iterator = const Vector*;
    using reference = Vector&;
    using const_reference = const Vector&;

    static constexpr size_type kInline = 4;

    CornerList() noexcept : first(inlineRoom()), count(0), room(kInline) {}
    CornerList(std::initializer_list<Vector> corners);
    explicit CornerList(const std::vector<Vector>& corners);
    CornerList(const CornerList& other);
    CornerList(CornerList&& other) noexcept;
    ~CornerList();

    CornerList& operator=(const CornerList& other);
    CornerList& operator=(CornerList&& other) noexcept;
    CornerList& operator=(std::initializer_list<Vector> corners);
    CornerList& operator=(const std::vector<Vector>& corners);

    size_type size() const { return count; }
    bool empty() const { return count == 0; }
    size_type capacity() const { return room; }
    // True while the corners are kept inside the list itself.
    bool isInline() const { return first == inlineRoom(); }

    Vector* data() { return first; }
    const Vector* data() const { return first; }
    Vector& operator[](size_type i) { return first[i]; }
    const Vector& operator[](size_type i) const { return first[i]; }
    Vector& front() { return first[0]; }
    const Vector& front() const { return first[0]; }
    Vector& back() { return first[count - 1]; }
    const Vector& back() const { return first[count - 1]; }

    iterator begin() { return first; }
    iterator end() { return first + count; }
    const_iterator begin() const { return first; }
    const_iterator end() const { return first + count; }
    const_iterator cbegin() const { return first; }
    const_iterator cend() const { return first + count; }

    operator CornerSpan() const { return CornerSpan(first, count); }

    void push_back(const Vector& corner);
    void emplace_back(float x, float y, float z);
    // Inserts a copy of corner before `at`; corner may be one of the list's own.
    iterator insert(const_iterator at, const Vector& corner);
    void pop_back();
    void clear();
    // New corners are zero vectors.
    void resize(size_type n);
    void reserve(size_type n);

    // Corner by corner with Vector::equals (x, y and z, as the game compares corners).
    bool operator==(const CornerList& other) const;
    bool operator!=(const CornerList& other) const { return !(*this == other); }

private:
    Vector* inlineRoom() { return reinterpret_cast<Vector*>(store); }
    const Vector* inlineRoom() const { return reinterpret_cast<const Vector*>(store); }
    // Room for at least n corners, keeping the present ones.
    void grow(size_type n);
    // Makes the list a copy of [from, from + n).
    void assign(const Vector* from, size_type n);
    // The list's own corners destroyed and a heap block given back; the list is then empty
    // and inline.
    void release();

    Vector* first;
    std::uint32_t count;
    std::uint32_t room;
    alignas(Vector) unsigned char store[kInline * sizeof(Vector)];
};
