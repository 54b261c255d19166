#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/world/Body.h"
#include "core/world/CornerList.h"

namespace {

// Corner i of a made-up shape: every corner of every list differs.
Vector cornerOf(std::size_t i, float shift = 0.0f)
{
    return Vector(static_cast<float>(i) + shift, 10.0f * static_cast<float>(i) - shift, 0.5f * static_cast<float>(i));
}

std::unique_ptr<CornerList> listOf(std::size_t n, float shift = 0.0f)
{
    auto list = std::make_unique<CornerList>();
    for (std::size_t i = 0; i < n; ++i)
        list->push_back(cornerOf(i, shift));
    return list;
}

void expectCorners(const CornerList& list, std::size_t n, float shift, const std::string& what)
{
    ASSERT_EQ(list.size(), n) << what;
    EXPECT_EQ(list.empty(), n == 0) << what;
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_TRUE(list[i].equals(cornerOf(i, shift))) << what << ", corner " << i;
}

// Whether the list's corners lie inside the list object itself.
bool cornersInside(const CornerList& list)
{
    const char* at = reinterpret_cast<const char*>(list.data());
    const char* self = reinterpret_cast<const char*>(&list);
    return at >= self && at < self + sizeof(CornerList);
}

// The sizes around the switch from inline corners to a block of their own.
const std::size_t kSizes[] = {0, 1, 3, 4, 5, 6, 9};

} // namespace

TEST(CornerList, FourCornersStayInsideAndAFifthMovesAllToTheHeap)
{
    for (std::size_t n : kSizes) {
        const std::string what = std::to_string(n) + " corners";
        auto list = listOf(n);
        expectCorners(*list, n, 0, what);
        EXPECT_EQ(cornersInside(*list), n <= 4) << what;
        EXPECT_EQ(list->isInline(), n <= 4) << what;
    }
    // Growing one corner at a time across the switch keeps every corner, also when the new
    // corner is one of the list's own (growing moves them before it is copied).
    CornerList grown;
    for (std::size_t i = 0; i < 4; ++i)
        grown.push_back(cornerOf(i));
    grown.push_back(grown[1]);
    ASSERT_EQ(grown.size(), 5u);
    EXPECT_FALSE(cornersInside(grown));
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(grown[i].equals(cornerOf(i))) << i;
    EXPECT_TRUE(grown[4].equals(cornerOf(1)));

    CornerList inserted = {cornerOf(0), cornerOf(1), cornerOf(2), cornerOf(3)};
    inserted.insert(inserted.begin() + 1, inserted[3]);
    ASSERT_EQ(inserted.size(), 5u);
    const std::size_t order[] = {0, 3, 1, 2, 3};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(inserted[i].equals(cornerOf(order[i]))) << i;

    // resize grows with zero corners and shrinks from the end; reserve keeps the corners.
    CornerList sized = {cornerOf(0), cornerOf(1), cornerOf(2)};
    sized.resize(6);
    ASSERT_EQ(sized.size(), 6u);
    EXPECT_TRUE(sized[2].equals(cornerOf(2)));
    EXPECT_TRUE(sized[5].equals(Vector()));
    sized.resize(2);
    expectCorners(sized, 2, 0, "shrunk");
    sized.reserve(40);
    EXPECT_GE(sized.capacity(), 40u);
    expectCorners(sized, 2, 0, "reserved");
    sized.clear();
    EXPECT_TRUE(sized.empty());
    EXPECT_EQ(sized.begin(), sized.end());
}

// Every copy and move between lists of every size on either side of the switch. Sources live
// on the heap and are destroyed before the result is read, so a list that kept pointing at
// another's inline corners reads freed memory (the sanitizer build reports it).
TEST(CornerList, CopiesAndMovesOwnTheirCorners)
{
    enum class How { CopyMade, CopyAssigned, MoveMade, MoveAssigned };
    const struct {
        How how;
        const char* name;
    } hows[] = {{How::CopyMade, "copy made"},
                {How::CopyAssigned, "copy assigned"},
                {How::MoveMade, "move made"},
                {How::MoveAssigned, "move assigned"}};
    for (const auto& h : hows) {
        for (std::size_t from : kSizes) {
            for (std::size_t into : kSizes) {
                if ((h.how == How::CopyMade || h.how == How::MoveMade) && into != 0)
                    continue;
                const std::string what =
                    std::string(h.name) + " from " + std::to_string(from) + " into " + std::to_string(into);
                auto source = listOf(from, 0.25f);
                auto target = listOf(into, 7.0f);
                const Vector* sourceCorners = source->data();
                std::unique_ptr<CornerList> made;
                CornerList* result = target.get();
                switch (h.how) {
                case How::CopyMade:
                    made = std::make_unique<CornerList>(*source);
                    result = made.get();
                    break;
                case How::CopyAssigned:
                    *target = *source;
                    break;
                case How::MoveMade:
                    made = std::make_unique<CornerList>(std::move(*source));
                    result = made.get();
                    break;
                case How::MoveAssigned:
                    *target = std::move(*source);
                    break;
                }
                const bool moved = h.how == How::MoveMade || h.how == How::MoveAssigned;
                if (moved) {
                    EXPECT_TRUE(source->empty()) << what;
                    // A heap block changes hands; inline corners are copied.
                    EXPECT_EQ(result->data() == sourceCorners, from > 4) << what;
                } else {
                    expectCorners(*source, from, 0.25f, what + ", the source");
                    EXPECT_NE(result->data(), source->data()) << what;
                }
                if (from <= 4 && result->capacity() == CornerList::kInline) {
                    EXPECT_TRUE(cornersInside(*result)) << what;
                }
                source.reset();
                expectCorners(*result, from, 0.25f, what);
                // Still a list of its own: it grows, shrinks and takes new corners.
                result->push_back(cornerOf(from, 0.25f));
                expectCorners(*result, from + 1, 0.25f, what + ", grown");
                result->clear();
                EXPECT_TRUE(result->empty()) << what;
            }
        }
    }
}

TEST(CornerList, AssignedToItselfStaysTheSame)
{
    for (std::size_t n : kSizes) {
        const std::string what = std::to_string(n) + " corners";
        auto list = listOf(n);
        CornerList& same = *list;
        *list = same;
        expectCorners(*list, n, 0, what + ", copied");
        *list = std::move(same);
        expectCorners(*list, n, 0, what + ", moved");
    }
}

TEST(CornerList, AssignedFromOtherListsAndCompared)
{
    const std::vector<Vector> five = {cornerOf(0), cornerOf(1), cornerOf(2), cornerOf(3), cornerOf(4)};
    CornerList list = {cornerOf(0), cornerOf(1)};
    list = five;
    expectCorners(list, 5, 0, "from a vector");
    list = {cornerOf(0), cornerOf(1), cornerOf(2)};
    expectCorners(list, 3, 0, "from a braced list");
    EXPECT_EQ(CornerList(five), CornerList(five));
    EXPECT_NE(list, CornerList(five));
    CornerList other = list;
    other[2].y += 1.0f;
    EXPECT_NE(list, other);
    // Like Vector::equals, w is not compared.
    other[2].y -= 1.0f;
    other[2].w = 3.0f;
    EXPECT_EQ(list, other);
}

// A body's corners copied into another body belong to that body alone.
TEST(CornerList, ABodysCopiedCornersChangeOnlyInTheCopy)
{
    for (int sides : {4, 6}) {
        const std::string what = sides == 4 ? "a box" : "a round body";
        auto original = std::make_unique<Body>();
        if (sides == 4)
            original->makeRectangleWhite(4, 2);
        else
            original->makeCircle(3, 6);
        original->pos = Vector(10, 20, 0);
        Body::updateWorldVertices(original.get());
        const CornerList kept = original->localVertices;
        ASSERT_EQ(kept.isInline(), sides == 4) << what;

        auto copy = std::make_unique<Body>();
        copy->localVertices = original->localVertices;
        copy->worldVertices = original->worldVertices;
        ASSERT_EQ(copy->localVertices, original->localVertices) << what;
        copy->localVertices[0].x += 5.0f;
        copy->pos = Vector(-3, 1, 0);
        Body::updateWorldVertices(copy.get());
        EXPECT_EQ(original->localVertices, kept) << what;
        EXPECT_FLOAT_EQ(original->worldVertices[0].x, kept[0].x + 10.0f) << what;
        EXPECT_FLOAT_EQ(copy->worldVertices[0].x, kept[0].x + 5.0f - 3.0f) << what;

        // The copy outlives the body it came from.
        original.reset();
        EXPECT_FLOAT_EQ(copy->localVertices[1].x, kept[1].x) << what;
        EXPECT_FLOAT_EQ(copy->worldVertices[1].y, kept[1].y + 1.0f) << what;
    }
}
