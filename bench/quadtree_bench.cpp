// Each QuadTree query against a scan of every body, on the same scenes in the same run.
// After the runs a table gives the time of the tree relative to the scan.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/console/GameVar.h"
#include "core/util/Geometry.h"
#include "core/util/Ray.h"
#include "core/util/TraceResults.h"
#include "core/world/Body.h"
#include "core/world/BodyGeometry.h"
#include "core/world/QuadTree.h"
#include "presentation/render/Frustum.h"

namespace {

// Builds random scenes of polygons once per size and times five kinds of query on them, each
// written twice with the same signature. main pairs the rows of kQueriesTable with the sizes and
// registers runQuery, which fetches the shared Scene and calls the chosen function. One call works
// through a fixed list of 64 inputs, leaving its last answer in a reused vector. RatioReporter
// stores the times under the benchmark names as they are reported, then joins the two halves of a
// row by rebuilding those names, so registration and table must spell them alike.
constexpr int kQueries = 64;
constexpr float kStep = 0.025f;

// Random convex polygons at a density like a level's (one body per 80 by 80 units),
// a third of them movable, filed as the level loader files them.
struct Scene {
    explicit Scene(int count)
    {
        // The seed depends only on the count, so a given size repeats the same random sequence
        // from run to run.
        std::mt19937 rng(7u + static_cast<unsigned>(count));
        std::uniform_real_distribution<float> unit(0, 1);
        // The area is count times 80 squared: 100 bodies give a side of 800 and 10,000 a side of
        // 8,000, so density stays fixed while the count grows.
        side = 80.0f * std::sqrt(static_cast<float>(count));
        for (int i = 0; i < count; ++i) {
            Vector c(side * unit(rng), side * unit(rng), 0);
            float rx = 4 + 36 * unit(rng), ry = 4 + 36 * unit(rng);
            int n = 3 + static_cast<int>(6 * unit(rng));
            auto body = std::make_unique<Body>();
            for (int k = 0; k < n; ++k) {
                // Corner k stays within the first 0.8 of its own slice of the circle, so the
                // angles rise with k. Points taken in that order on an ellipse form a convex
                // polygon without crossing edges.
                float a = (static_cast<float>(k) + 0.8f * unit(rng)) * 6.2831853f / static_cast<float>(n);
                body->addVertex(c.x + rx * std::cos(a), c.y + ry * std::sin(a), 0);
            }
            // The corners were added in world coordinates, so the centroid becomes the position
            // first and the local corners are derived after it.
            body->setPosition(Body::computeCentroid(body.get()));
            Body::makeLocalVertices(body.get());
            bool movable = unit(rng) < 0.33f;
            body->setLevelMass(movable ? 100.0f : 0.0f);
            body->entity = movable;
            body->calculateBounds();
            if (movable) {
                body->vel.setXY(300 * (unit(rng) - 0.5f), 300 * (unit(rng) - 0.5f));
                // Needs the velocity and the plain bounds set just before. At up to 150 units/s
                // per axis, a step of 0.025 s moves a body by at most 3.75 units on each axis.
                body->sweepBounds(kStep);
            }
            // The plain pointer is taken before the move below, which leaves body null.
            all.push_back(body.get());
            owned.push_back(std::move(body));
        }

        // Nodes may split only while the level is being filed; the flag is cleared again before
        // any query runs.
        tree.setSplittable(true);
        tree.buildAround(all);
        for (Body* b : all)
            tree.insert(b);
        tree.setSplittable(false);

        for (int i = 0; i < kQueries; ++i) {
            // Multiplying before dividing spreads the 64 picks evenly over the scene: with 100
            // bodies, i = 1 takes index 1 and i = 63 takes index 98.
            movers.push_back(all[static_cast<size_t>(i) * all.size() / kQueries]);
            Vector p(side * unit(rng), side * unit(rng), 0);
            points.push_back(p);
            float a = 6.2831853f * unit(rng);
            traces.emplace_back(p, p + Vector(600 * std::cos(a), 600 * std::sin(a), 0));
            Vector eye(p.x, p.y, -256);
            // The segment runs from z = -256 to z = 400, so it crosses the plane z = 0 at 256/656,
            // about 0.39 of its length, some 117 units further along y than p.
            flares.emplace_back(eye, Vector(p.x + 300 * (unit(rng) - 0.5f), p.y + 300, 400));
            auto view = std::make_unique<Frustum>();
            view->setup(45, 4.0f / 3.0f, 0.1f, 4096);
            view->update(eye, Vector(p.x, p.y, 256), Vector(0, 1, 0));
            views.push_back(std::move(view));
        }
    }

    float side = 0;
    // Owns the bodies that the other lists and the tree refer to. Members are destroyed in reverse
    // order, so the tree goes before the bodies it was given.
    std::vector<std::unique_ptr<Body>> owned;
    std::vector<Body*> all;
    QuadTree tree;
    std::vector<Body*> movers;
    std::vector<Vector> points;
    std::vector<Ray> traces;
    std::vector<Ray> flares;
    std::vector<std::unique_ptr<Frustum>> views;
};

// Builds a scene on first request and keeps it until the program ends. Both halves of a pair
// therefore query the same bodies, repeated calls by the benchmark library don't rebuild it, and a
// size that is filtered out costs nothing.
Scene& sceneFor(int count)
{
    static std::map<int, std::unique_ptr<Scene>> scenes;
    auto& scene = scenes[count];
    if (!scene)
        scene = std::make_unique<Scene>(count);
    return *scene;
}

// --- the queries, through the tree and by scanning every body ----------------------

void candidatesTree(Scene& s, std::vector<Body*>& out)
{
    for (Body* mover : s.movers) {
        out.clear();
        QuadTree::queryCandidates(&s.tree, mover, out, kStep);
        // Keeps the compiler from dropping a query whose result nobody reads.
        benchmark::DoNotOptimize(out.data());
    }
}

void candidatesScan(Scene& s, std::vector<Body*>& out)
{
    for (Body* mover : s.movers) {
        out.clear();
        for (Body* b : s.all) {
            // A mover may itself be immovable; it then gets only movable bodies as candidates.
            if (mover->isImmovable() && b->isImmovable())
                continue;
            if (mover->boundsOverlap(b))
                out.push_back(b);
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void radiusTree(Scene& s, std::vector<Body*>& out)
{
    for (const Vector& p : s.points) {
        out.clear();
        s.tree.queryRadius(p, 120, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void radiusScan(Scene& s, std::vector<Body*>& out)
{
    for (const Vector& p : s.points) {
        out.clear();
        for (Body* b : s.all) {
            // Two circles touch when their centres are no further apart than the sum of the radii.
            // Comparing squares avoids a root: a swept radius of 30 gives a reach of 150, so
            // squared distances up to 22,500 count.
            float reach = b->sweptRadius + 120;
            if (reach * reach >= distanceSquared2D(p, b->projectedPos))
                out.push_back(b);
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void segmentTree(Scene& s, std::vector<Body*>& out)
{
    for (const Ray& r : s.flares) {
        out.clear();
        s.tree.querySegment(r, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void segmentScan(Scene& s, std::vector<Body*>& out)
{
    for (const Ray& r : s.flares) {
        out.clear();
        for (Body* b : s.all) {
            // Only immovable bodies can block the segment, and the cheap test comes first. The
            // query needs just hit or no hit, hence the null last argument.
            if (b->isImmovable() && segmentPolygonPlaneHit(r, b->worldVertices, nullptr))
                out.push_back(b);
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void traceTree(Scene& s, std::vector<Body*>&)
{
    for (const Ray& r : s.traces) {
        TraceResults hits;
        s.tree.trace(r, hits, false);
        // Sorting is part of the timed work here and in traceScan, so the two differ only in how
        // the hits are found.
        hits.sortByFraction();
        benchmark::DoNotOptimize(hits.results.data());
    }
}

void traceScan(Scene& s, std::vector<Body*>&)
{
    for (const Ray& r : s.traces) {
        TraceResults hits;
        for (Body* b : s.all) {
            float t;
            Vector point;
            // t and point are read only after a hit, so they need no starting value.
            if (b->solid && segmentPolygonHit(r, b->worldVertices, &t, point)) {
                TraceResult* hit = new TraceResult();
                hit->fraction = t;
                hit->distanceSquared = distanceSquared2D(r.start, point);
                hit->point = point;
                hit->body = b;
                hits.results.push_back(hit);
            }
        }
        hits.sortByFraction();
        benchmark::DoNotOptimize(hits.results.data());
    }
}

void viewTree(Scene& s, std::vector<Body*>& out)
{
    for (const auto& view : s.views) {
        out.clear();
        s.tree.resetViewStats();
        s.tree.collectVisibleInPlanes(view->planes, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void viewScan(Scene& s, std::vector<Body*>& out)
{
    for (const auto& view : s.views) {
        out.clear();
        for (Body* b : s.all) {
            // A result of 1 means the body is outside the planes; other results count as visible.
            // The flag is stored on the body as well, so the scan pays for that write too.
            bool visible = classifyBodyAgainstPlanes(view->planes, *b) != 1;
            b->inView = visible;
            if (visible)
                out.push_back(b);
        }
        benchmark::DoNotOptimize(out.data());
    }
}

using QueryFn = void (*)(Scene&, std::vector<Body*>&);

// The scene is fetched and the vector reserved for the whole body count before the loop, so
// neither building nor growing is timed. One iteration answers 64 queries, which the items count
// allows for.
void runQuery(benchmark::State& state, QueryFn query)
{
    Scene& scene = sceneFor(static_cast<int>(state.range(0)));
    std::vector<Body*> out;
    out.reserve(scene.all.size());
    for (auto _ : state)
        query(scene, out);
    state.SetItemsProcessed(state.iterations() * kQueries);
}

struct Query {
    const char* name;
    QueryFn tree;
    QueryFn scan;
};

const Query kQueriesTable[] = {
    {"candidates", candidatesTree, candidatesScan},
    {"radius", radiusTree, radiusScan},
    {"segment", segmentTree, segmentScan},
    {"trace", traceTree, traceScan},
    {"view", viewTree, viewScan},
};

const int kSizes[] = {100, 1000, 10000};

// Prints the usual console output, then the table of tree time over scan time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregates and failed runs are left out. A repeated benchmark overwrites its entry,
            // so the last repetition is the one shown.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                nanos[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-12s %7s %14s %14s %10s\n", "query", "bodies", "tree ns/op", "scan ns/op", "tree/scan");
        for (const Query& q : kQueriesTable) {
            for (int n : kSizes) {
                std::string suffix = "/" + std::to_string(n);
                auto tree = nanos.find(std::string(q.name) + "/quadtree" + suffix);
                auto scan = nanos.find(std::string(q.name) + "/bruteforce" + suffix);
                // A filter on the command line can leave out either half; such a row is skipped.
                if (tree == nanos.end() || scan == nanos.end())
                    continue;
                // The stored time covers 64 queries: 128,000 ns prints as 2,000 ns/op. The ratio
                // needs no such division, since it cancels out.
                std::printf("%-12s %7d %14.0f %14.0f %10.3f\n", q.name, n, tree->second / kQueries,
                            scan->second / kQueries, tree->second / scan->second);
            }
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> nanos;
};

} // namespace

int main(int argc, char** argv)
{
    // The view query culls nodes and bodies, as the game does by default.
    defineGameVar("frustumcull", "1", "");
    defineGameVar("frustumcull2", "1", "");

    for (const Query& q : kQueriesTable) {
        for (int n : kSizes) {
            benchmark::RegisterBenchmark((std::string(q.name) + "/quadtree").c_str(), runQuery, q.tree)
                ->Arg(n)
                ->Unit(benchmark::kNanosecond);
            benchmark::RegisterBenchmark((std::string(q.name) + "/bruteforce").c_str(), runQuery, q.scan)
                ->Arg(n)
                ->Unit(benchmark::kNanosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
