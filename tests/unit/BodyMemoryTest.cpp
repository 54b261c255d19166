#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/util/StringUtil.h"
#include "core/world/Body.h"

namespace {

// Kinds of a few sizes around the body's own: a little larger, a size class or two up, far
// up, and beyond anything pooled. Each stamps its extra bytes, so a block handed out twice
// shows as a stamp overwritten by another body.
template <std::size_t Extra>
class PaddedBody : public Body {
public:
    explicit PaddedBody(unsigned char mark)
    {
        std::fill(std::begin(padding), std::end(padding), mark);
    }
    bool stampIntact(unsigned char mark) const
    {
        return std::all_of(std::begin(padding), std::end(padding), [mark](unsigned char c) { return c == mark; });
    }
    unsigned char padding[Extra];
};

struct Made {
    Body* body;
    int serial;
    std::size_t size;
};

unsigned char markOf(int serial)
{
    return static_cast<unsigned char>(serial * 37 + 11);
}

template <std::size_t Extra>
bool paddingIntact(const Body* body, unsigned char mark)
{
    const auto* padded = dynamic_cast<const PaddedBody<Extra>*>(body);
    return !padded || padded->stampIntact(mark);
}

template <std::size_t Extra>
std::pair<Body*, std::size_t> padded(unsigned char mark)
{
    return {new PaddedBody<Extra>(mark), sizeof(PaddedBody<Extra>)};
}

std::pair<Body*, std::size_t> plain(unsigned char)
{
    return {new Body(), sizeof(Body)};
}

// Serial decides the kind, the stamp and the id name, so each body can be checked later.
Made make(int serial)
{
    using Maker = std::pair<Body*, std::size_t> (*)(unsigned char);
    static const Maker makers[] = {plain, padded<8>, padded<100>, padded<700>, padded<3000>, padded<20000>};
    const auto [body, size] = makers[serial % 6](markOf(serial));
    body->idname = "body number " + intToString(serial) + " of the memory test";
    body->pos = Vector(static_cast<float>(serial), -static_cast<float>(serial), 0);
    body->worldVertices.assign(static_cast<std::size_t>(3 + serial % 5), Vector(1, 2, 3));
    return {body, serial, size};
}

// Every live body keeps what it was given, lies in its own aligned block, and no two overlap.
void expectIntact(const std::vector<Made>& live, const std::string& stage)
{
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
    for (const Made& m : live) {
        const unsigned char mark = markOf(m.serial);
        const std::string what = stage + ", body " + intToString(m.serial);
        EXPECT_EQ(m.body->idname, "body number " + intToString(m.serial) + " of the memory test") << what;
        EXPECT_EQ(m.body->pos.x, static_cast<float>(m.serial)) << what;
        EXPECT_EQ(m.body->worldVertices.size(), static_cast<std::size_t>(3 + m.serial % 5)) << what;
        EXPECT_TRUE(paddingIntact<8>(m.body, mark) && paddingIntact<100>(m.body, mark) &&
                    paddingIntact<700>(m.body, mark) && paddingIntact<3000>(m.body, mark) &&
                    paddingIntact<20000>(m.body, mark))
            << what << ": its extra bytes were overwritten";
        const auto at = reinterpret_cast<std::uintptr_t>(m.body);
        EXPECT_EQ(at % alignof(std::max_align_t), 0u) << what;
        spans.emplace_back(at, at + m.size);
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].second, spans[i].first) << stage << ": two live bodies share memory";
}

} // namespace

// Bodies of several kinds and sizes are made, deleted one by one in an order other than the
// one they were made in (through the base class, as the world deletes them), and made again
// into the freed memory; none ever shares memory with another live one.
TEST(BodyMemory, BodiesOfEveryKindAndSizeKeepTheirOwnMemoryThroughDeletesAndRemakes)
{
    std::vector<Made> live;
    int serial = 0;
    for (; serial < 240; ++serial)
        live.push_back(make(serial));
    expectIntact(live, "first made");

    // Every third from the back, then every other of the rest from the front.
    for (std::size_t i = live.size(); i-- > 0;) {
        if (i % 3 == 1) {
            delete live[i].body;
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (std::size_t i = 0; i < live.size(); ++i) {
        delete live[i].body;
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    }
    expectIntact(live, "after deletes");

    for (int more = 0; more < 300; ++more)
        live.push_back(make(serial++));
    expectIntact(live, "made again");

    // The rest goes in an order shuffled by a fixed stride, checked along the way.
    const std::size_t count = live.size();
    std::vector<Made> order;
    for (std::size_t k = 0; k < count; ++k)
        order.push_back(live[(k * 97) % count]);
    ASSERT_NE(count % 97, 0u) << "the stride must visit every body once";
    for (std::size_t k = 0; k < order.size(); ++k) {
        delete order[k].body;
        if (k % 50 == 0) {
            std::vector<Made> rest(order.begin() + static_cast<std::ptrdiff_t>(k + 1), order.end());
            expectIntact(rest, "while deleting the rest");
        }
    }
}
