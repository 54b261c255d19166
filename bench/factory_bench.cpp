// Making level objects by type name through the Game's factory (its own plain prototype, then
// the rules' table of ninety-three names) against constructing the same class directly, in the
// same run. A table after the runs gives the factory's time over the direct construction.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "core/world/Body.h"
#include "core/world/BodyFactory.h"
#include "gameplay/Player.h"
#include "gameplay/SwarmMember.h"
#include "objects/GameBodyFactory.h"
#include "objects/Gib.h"
#include "objects/SpawnPoint.h"

namespace {

struct Kind {
    const char* name;
    std::function<Body*()> direct;
};

// Early, middle and late rows of the table, and the Game's own plain body.
const Kind kKinds[] = {
    {"default", [] { return new Body(); }},
    {"player", [] { return new Player(); }},
    {"spawnpoint", [] { return new SpawnPoint(); }},
    {"swarmmember", [] { return new SwarmMember(); }},
    {"gib", [] { return new Gib(); }},
};

struct Factories {
    Factories()
    {
        rules.registerPrototypes();
        game.registerPrototypes();
        game.setFallback(&rules);
    }
    GameBodyFactory rules;
    BodyFactory game;
};

Factories& factories()
{
    static Factories f;
    return f;
}

void byName(benchmark::State& state, const Kind* kind)
{
    BodyFactory& factory = factories().game;
    const std::string name = kind->name;
    for (auto _ : state) {
        Body* body = factory.create(name);
        benchmark::DoNotOptimize(body);
        delete body;
    }
}

void direct(benchmark::State& state, const Kind* kind)
{
    for (auto _ : state) {
        Body* body = kind->direct();
        benchmark::DoNotOptimize(body);
        delete body;
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                nanos[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-12s %14s %14s %12s\n", "type", "factory ns", "direct ns", "factory/direct");
        for (const Kind& kind : kKinds) {
            auto f = nanos.find(std::string("factory/") + kind.name);
            auto d = nanos.find(std::string("direct/") + kind.name);
            if (f == nanos.end() || d == nanos.end())
                continue;
            std::printf("%-12s %14.0f %14.0f %12.3f\n", kind.name, f->second, d->second, f->second / d->second);
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> nanos;
};

} // namespace

int main(int argc, char** argv)
{
    for (const Kind& kind : kKinds) {
        benchmark::RegisterBenchmark((std::string("factory/") + kind.name).c_str(), byName, &kind);
        benchmark::RegisterBenchmark((std::string("direct/") + kind.name).c_str(), direct, &kind);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
