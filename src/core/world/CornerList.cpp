/*
 * Manages the storage behind a small list of corners by hand: raw memory, placement new and
 * explicit destructor calls. The slots below count hold live Vectors, and those from count up to
 * room are raw bytes. Copying goes through assign, which reuses the present storage when the
 * corners fit, while additions go through grow, which moves the list to a larger block. Removing
 * corners keeps the block; release gives it back and returns the list to its inline storage.
 */
#include "core/world/CornerList.h"

#include <limits>
#include <new>
#include <stdexcept>

namespace {

// The count and the room are 32-bit; no shape comes near this.
constexpr std::size_t kMostCorners = std::numeric_limits<std::uint32_t>::max() / 2;

} // namespace

// Delegating to the default constructor first gives assign a valid empty inline list to work on.
CornerList::CornerList(std::initializer_list<Vector> corners) : CornerList()
{
    assign(corners.begin(), corners.size());
}

CornerList::CornerList(const std::vector<Vector>& corners) : CornerList()
{
    assign(corners.data(), corners.size());
}

CornerList::CornerList(const CornerList& other) : CornerList()
{
    assign(other.first, other.count);
}

CornerList::CornerList(CornerList&& other) noexcept : CornerList()
{
    *this = static_cast<CornerList&&>(other);
}

CornerList::~CornerList()
{
    release();
}

CornerList& CornerList::operator=(const CornerList& other)
{
    if (this != &other)
        assign(other.first, other.count);
    return *this;
}

CornerList& CornerList::operator=(CornerList&& other) noexcept
{
    if (this == &other)
        return *this;
    if (other.isInline()) {
        // Inline corners belong to the other list's own storage: copy them.
        clear();
        // An inline list holds at most kInline corners and room is at least that, so they fit
        // without growing, even in a heap block kept from before.
        for (std::uint32_t i = 0; i < other.count; ++i)
            new (first + i) Vector(other.first[i]);
        count = other.count;
        other.clear();
        return *this;
    }
    release();
    first = other.first;
    count = other.count;
    room = other.room;
    // The block now has a new owner. Pointing the source back at its own storage keeps its
    // destructor from deleting the block a second time.
    other.first = other.inlineRoom();
    other.count = 0;
    other.room = kInline;
    return *this;
}

CornerList& CornerList::operator=(std::initializer_list<Vector> corners)
{
    assign(corners.begin(), corners.size());
    return *this;
}

CornerList& CornerList::operator=(const std::vector<Vector>& corners)
{
    assign(corners.data(), corners.size());
    return *this;
}

void CornerList::assign(const Vector* from, size_type n)
{
    if (n > room) {
        // from may lie in this list: build the new block before the old one goes.
        if (n > kMostCorners)
            throw std::length_error("too many corners");
        Vector* block = static_cast<Vector*>(::operator new(n * sizeof(Vector)));
        for (size_type i = 0; i < n; ++i)
            new (block + i) Vector(from[i]);
        // Safe only after the copying above, since it destroys the old corners.
        release();
        first = block;
        count = static_cast<std::uint32_t>(n);
        room = static_cast<std::uint32_t>(n);
        return;
    }
    // As a std::vector: corners already there are assigned, new ones copied, extra ones destroyed.
    const size_type common = n < count ? n : count;
    // With count 2 and n 4, two corners are assigned and two constructed; with count 4 and n 2,
    // two are assigned and two destroyed.
    for (size_type i = 0; i < common; ++i)
        first[i] = from[i];
    for (size_type i = common; i < n; ++i)
        new (first + i) Vector(from[i]);
    for (size_type i = n; i < count; ++i)
        first[i].~Vector();
    count = static_cast<std::uint32_t>(n);
}

void CornerList::release()
{
    clear();
    if (!isInline()) {
        ::operator delete(first);
        first = inlineRoom();
        room = kInline;
    }
}

void CornerList::grow(size_type n)
{
    if (n <= room)
        return;
    if (n > kMostCorners)
        throw std::length_error("too many corners");
    // Room stays within kMostCorners, so doubling cannot wrap in 32 bits. A fifth corner takes
    // room from 4 to 8, while reserve(20) from 4 gets exactly 20.
    size_type newRoom = room * 2;
    if (newRoom < n)
        newRoom = n;
    if (newRoom > kMostCorners)
        newRoom = kMostCorners;
    Vector* block = static_cast<Vector*>(::operator new(newRoom * sizeof(Vector)));
    // Pointers and references to the old corners are invalid after this.
    for (std::uint32_t i = 0; i < count; ++i) {
        new (block + i) Vector(first[i]);
        first[i].~Vector();
    }
    if (!isInline())
        ::operator delete(first);
    first = block;
    room = static_cast<std::uint32_t>(newRoom);
}

void CornerList::push_back(const Vector& corner)
{
    if (count == room) {
        // corner may be one of the list's own, which growing moves.
        const Vector copy(corner);
        grow(count + size_type(1));
        new (first + count) Vector(copy);
    } else {
        new (first + count) Vector(corner);
    }
    ++count;
}

void CornerList::emplace_back(float x, float y, float z)
{
    grow(count + size_type(1));
    new (first + count) Vector(x, y, z);
    ++count;
}

CornerList::iterator CornerList::insert(const_iterator at, const Vector& corner)
{
    // Kept as an index because growing would leave the iterator dangling.
    const size_type index = static_cast<size_type>(at - first);
    const Vector copy(corner);
    grow(count + size_type(1));
    if (index == count) {
        new (first + count) Vector(copy);
    } else {
        // The slot past the end is raw memory, so the last corner is constructed there and the
        // others shift by assignment. Inserting X at 1 in A, B, C gives A, X, B, C.
        new (first + count) Vector(first[count - 1]);
        for (size_type i = count - 1; i > index; --i)
            first[i] = first[i - 1];
        first[index] = copy;
    }
    ++count;
    return first + index;
}

void CornerList::pop_back()
{
    if (count == 0)
        return;
    --count;
    first[count].~Vector();
}

void CornerList::clear()
{
    // Only the corners go; first and room stay for reuse.
    for (std::uint32_t i = 0; i < count; ++i)
        first[i].~Vector();
    count = 0;
}

void CornerList::resize(size_type n)
{
    if (n < count) {
        for (size_type i = n; i < count; ++i)
            first[i].~Vector();
        count = static_cast<std::uint32_t>(n);
        return;
    }
    grow(n);
    for (size_type i = count; i < n; ++i)
        new (first + i) Vector();
    count = static_cast<std::uint32_t>(n);
}

void CornerList::reserve(size_type n)
{
    grow(n);
}

bool CornerList::operator==(const CornerList& other) const
{
    // With equal counts, the loop cannot read past either list.
    if (count != other.count)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!first[i].equals(other.first[i]))
            return false;
    }
    return true;
}
