#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/util/BRect.h"
#include "core/world/Body.h"
#include "core/world/BodyGrid.h"

namespace {

// A grid from the origin: its side, and the cells it is laid out in.
struct Layout {
    float side;
    float cell;
    int cellsPerSide;
};
// 16-unit cells; and, over a large level, cells of a size that is not a power of two.
const Layout kLayouts[] = {{1000.0f, 16.0f, 64}, {12000.0f, 12000.0f / 512, 513}};
Layout layout = kLayouts[0];

struct Box {
    float xmin, xmax, ymin, ymax;
};

bool overlaps(const Box& a, const Box& b)
{
    return !(a.ymin >= b.ymax || a.ymax <= b.ymin || a.xmin >= b.xmax || a.xmax <= b.xmin);
}

int cellOf(float at)
{
    return std::min(layout.cellsPerSide - 1, std::max(0, static_cast<int>(std::floor(at / layout.cell))));
}

// What the grid promises, kept the plain way: a list per cell, appended to, with a removal
// moving the last entry into the gap; a query hands out the cells' lists row by row from the
// bottom, each body once (in the first visited cell it lies in), then the bodies too large
// for cells, in the same kind of list.
class GridModel {
public:
    struct Filed {
        Box box;
        int x0, y0, x1, y1;
        bool oversize;
    };

    GridModel() : cells(static_cast<std::size_t>(layout.cellsPerSide) * layout.cellsPerSide) {}

    static bool oversize(const Box& b) { return cellsOf(b) > BodyGrid::maxCellsPerBody; }

    void file(Body* body, const Box& box)
    {
        auto it = std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.first == body; });
        Filed f{box, cellOf(box.xmin), cellOf(box.ymin), cellOf(box.xmax), cellOf(box.ymax), oversize(box)};
        if (it != held.end()) {
            const Filed& old = it->second;
            const bool same = old.oversize == f.oversize &&
                              (f.oversize || (old.x0 == f.x0 && old.y0 == f.y0 && old.x1 == f.x1 && old.y1 == f.y1));
            if (same) {
                it->second.box = box;
                return;
            }
            take(body, old);
            it->second = f;
        } else {
            held.push_back({body, f});
        }
        add(body, f);
    }

    void remove(Body* body)
    {
        auto it = std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.first == body; });
        if (it == held.end())
            return;
        take(body, it->second);
        held.erase(it);
    }

    std::vector<Body*> query(const Box& q) const
    {
        std::vector<Body*> out;
        const int x0 = cellOf(q.xmin), x1 = cellOf(q.xmax), y0 = cellOf(q.ymin), y1 = cellOf(q.ymax);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                for (Body* b : cells[static_cast<std::size_t>(y) * layout.cellsPerSide + x]) {
                    const Filed& f = filedOf(b);
                    if (x == std::max(f.x0, x0) && y == std::max(f.y0, y0) && overlaps(q, f.box))
                        out.push_back(b);
                }
            }
        }
        for (Body* b : large) {
            if (overlaps(q, filedOf(b).box))
                out.push_back(b);
        }
        return out;
    }

private:
    static long long cellsOf(const Box& b)
    {
        return static_cast<long long>(cellOf(b.xmax) - cellOf(b.xmin) + 1) * (cellOf(b.ymax) - cellOf(b.ymin) + 1);
    }

    const Filed& filedOf(Body* body) const
    {
        return std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.first == body; })->second;
    }

    static void erase(std::vector<Body*>& list, Body* body)
    {
        auto it = std::find(list.begin(), list.end(), body);
        ASSERT_NE(it, list.end());
        *it = list.back();
        list.pop_back();
    }

    void add(Body* body, const Filed& f)
    {
        if (f.oversize) {
            large.push_back(body);
            return;
        }
        for (int y = f.y0; y <= f.y1; ++y) {
            for (int x = f.x0; x <= f.x1; ++x)
                cells[static_cast<std::size_t>(y) * layout.cellsPerSide + x].push_back(body);
        }
    }

    void take(Body* body, const Filed& f)
    {
        if (f.oversize) {
            erase(large, body);
            return;
        }
        for (int y = f.y0; y <= f.y1; ++y) {
            for (int x = f.x0; x <= f.x1; ++x)
                erase(cells[static_cast<std::size_t>(y) * layout.cellsPerSide + x], body);
        }
    }

    std::vector<std::vector<Body*>> cells;
    std::vector<Body*> large;
    std::vector<std::pair<Body*, Filed>> held;
};

void setBox(Body* body, const Box& b)
{
    BRect& r = *body->bounds;
    r.xmin = b.xmin;
    r.xmax = b.xmax;
    r.ymin = b.ymin;
    r.ymax = b.ymax;
}

BRect rectOf(const Box& b)
{
    BRect r;
    r.xmin = b.xmin;
    r.xmax = b.xmax;
    r.ymin = b.ymin;
    r.ymax = b.ymax;
    return r;
}

class BodyGridTest : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override
    {
        layout = GetParam();
        grid = std::make_unique<BodyGrid>(0.0f, 0.0f, layout.side);
    }

    // Mostly small boxes crowded around a few spots (many to a cell, so crowded cells spill),
    // some spread over the field, a few larger than the cells are meant for.
    Box randomBox()
    {
        std::uniform_real_distribution<float> unit(0, 1);
        const float kind = unit(rng);
        float w, h, cx, cy;
        const float scale = layout.side / 1000;
        if (kind < 0.05f) {
            w = 250 + 400 * unit(rng);
            h = 250 + 400 * unit(rng);
        } else {
            w = 1 + 30 * unit(rng);
            h = 1 + 30 * unit(rng);
        }
        if (kind < 0.6f) {
            const float spot = std::floor(4 * unit(rng));
            cx = 100 + 200 * spot + 40 * unit(rng);
            cy = 500 + 40 * unit(rng);
        } else {
            cx = -50 + 1100 * unit(rng);
            cy = -50 + 1100 * unit(rng);
        }
        w *= scale;
        h *= scale;
        cx *= scale;
        cy *= scale;
        return {cx - w / 2, cx + w / 2, cy - h / 2, cy + h / 2};
    }

    std::vector<Body*> visit(const Box& q, bool& searched)
    {
        std::vector<Body*> out;
        searched = grid->visit(rectOf(q), [&](Body* body, QuadTree*, unsigned long long, int place) {
            out.push_back(body);
            EXPECT_EQ(place, grid->placeOf(body));
            EXPECT_LT(place, grid->placeCount());
        });
        return out;
    }

    std::mt19937 rng{1234};
    std::vector<std::unique_ptr<Body>> bodies;
    std::unique_ptr<BodyGrid> grid;
};

// Box queries hand out bodies in the grid's order, and the world step's sliding depends on the
// order it meets obstacles in: through filings, moves that keep or change cells, removals,
// crowded cells and the relayouts that renumber places, every query must match the model.
TEST_P(BodyGridTest, BoxQueriesKeepEachCellsOrderThroughFilingsMovesAndRemovals)
{
    GridModel model;
    std::vector<Box> boxes;
    std::vector<bool> filed;
    for (int i = 0; i < 240; ++i) {
        bodies.push_back(std::make_unique<Body>());
        boxes.push_back(randomBox());
        filed.push_back(false);
    }
    std::uniform_real_distribution<float> unit(0, 1);
    std::uniform_int_distribution<std::size_t> pick(0, bodies.size() - 1);
    int queriesSearched = 0, crowdedQueries = 0;
    for (int round = 0; round < 40000; ++round) {
        const std::size_t i = pick(rng);
        Body* body = bodies[i].get();
        const float what = unit(rng);
        if (filed[i] && what < 0.1f) {
            grid->remove(body);
            model.remove(body);
            filed[i] = false;
        } else {
            Box& b = boxes[i];
            if (filed[i] && what < 0.7f) {
                // A nudge: usually the same cells under a new box. Some are as small as a
                // resting body's, which leave the cells' copies of the box alone; some of those
                // also grow the box a little, as a body that starts to move.
                const float reach = what < 0.4f ? layout.cell / 50 : 3 * layout.side / 1000;
                const float dx = reach * (unit(rng) - 0.5f), dy = reach * (unit(rng) - 0.5f);
                const float grow = what < 0.2f ? reach * unit(rng) : 0.0f;
                b = {b.xmin + dx - grow, b.xmax + dx + grow, b.ymin + dy, b.ymax + dy};
            } else if (filed[i] || what < 0.9f) {
                b = randomBox();
            }
            setBox(body, b);
            // Filing again under the same box, as the step does after sweeping it, changes nothing.
            const int times = what > 0.95f ? 2 : 1;
            for (int k = 0; k < times; ++k) {
                if (filed[i] && k == 0 && what > 0.5f)
                    BodyGrid::boundsChanged(body);
                else
                    grid->file(body);
            }
            model.file(body, b);
            filed[i] = true;
        }
        ASSERT_TRUE(grid->holds(body) == filed[i]);
        if (round % 97 != 0)
            continue;
        for (int q = 0; q < 6; ++q) {
            Box area = q == 0 ? boxes[pick(rng)] : randomBox();
            if (q == 1)
                area = {area.xmin, area.xmin + 40, area.ymin, area.ymin + 40};
            // Hints for the query (as the step gives them a few movers early) change nothing.
            const BRect hinted = rectOf(area);
            grid->prefetchCells(hinted);
            grid->prefetchSlots(hinted);
            bool searched = false;
            const std::vector<Body*> got = visit(area, searched);
            EXPECT_EQ(searched, !GridModel::oversize(area));
            if (!searched)
                continue;
            ++queriesSearched;
            const std::vector<Body*> expected = model.query(area);
            crowdedQueries += expected.size() > 8;
            ASSERT_EQ(got, expected) << "round " << round << ", query " << q;
        }
    }
    // The run went through what it is meant to: searched queries, and crowds beyond a cell's
    // first few entries.
    EXPECT_GT(queriesSearched, 1000);
    EXPECT_GT(crowdedQueries, 100);
}

// Boxes whose edges are not numbers, or reach past any level, are kept with the oversize
// bodies; queries with such boxes leave the search to the tree.
TEST_P(BodyGridTest, BoxesThatAreNotNumbersOrHugeAreKeptAsideAndQueriesWithThemAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Box unusual[] = {{nan, 10, 0, 10}, {0, 10, 0, inf}, {-3e8f, -2e8f, 0, 10}, {10, 0, 0, 10}};
    Body plain;
    setBox(&plain, {100, 110, 100, 110});
    grid->file(&plain);
    for (const Box& b : unusual) {
        Body odd;
        setBox(&odd, b);
        grid->file(&odd);
        EXPECT_TRUE(grid->holds(&odd));
        bool searched = true;
        visit(b, searched);
        EXPECT_FALSE(searched);
        // Hints with such boxes ask for nothing and leave the grid alone.
        grid->prefetchCells(rectOf(b));
        grid->prefetchSlots(rectOf(b));
        // A query of the plain body's spot still finds it, once, whatever sits aside.
        const std::vector<Body*> got = visit({95, 105, 95, 105}, searched);
        EXPECT_TRUE(searched);
        EXPECT_EQ(std::count(got.begin(), got.end(), &plain), 1);
        grid->remove(&odd);
        EXPECT_FALSE(grid->holds(&odd));
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BodyGridTest, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             return info.param.cell == 16.0f ? std::string("SmallLevel") : std::string("LargeLevel");
                         });

} // namespace
