// Loading a large level against TinyXML reading and parsing the same file alone, in the same run.
// After the runs a table gives each stage's time relative to the parse.
//
// The level is "maps/big.xml" when the working directory (or game/ under it) has one, or the
// file named by --level=<dir containing maps/>:<name>; otherwise a level of a few thousand
// textured polygons is generated in a scratch directory. Objects are made as plain bodies by a
// silent factory, so the figures are the engine's own: object kinds add their setParams on top.
//
// Stages: "parse" is loadXmlDocument alone; "create" adds readLevelObject for every object;
// "load" is loadLevelFile: parse, create, the QuadTree over the extent, registration in the
// Game's lists, links and the init calls. Unloading between runs is not timed. "paired" times
// a parse and a load back to back in each iteration and gives their ratios as counters.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/app/LevelFile.h"
#include "core/app/MainLoop.h"
#include "core/console/Console.h"
#include "core/console/GameVar.h"
#include "core/resources/ResourceManager.h"
#include "core/world/Body.h"
#include "core/world/BodyFactory.h"

namespace {

constexpr int kGeneratedObjects = 4000;

std::string levelName = "big";
std::string levelPath;
// The generated level's directory, removed at the end.
std::string scratchDir;

// Makes every type a plain body without the "Defaulting to Body" line, which would time the log.
class PlainFactory : public BodyFactory {
public:
    Body* create(const std::string& type) override
    {
        Body* body = new Body();
        body->type = type;
        return body;
    }
};

bool fileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string fmt(float v)
{
    std::ostringstream out;
    out << v;
    return out.str();
}

// Rows of convex polygons (4 to 8 corners) a little apart; one in eight is an entity with mass,
// and every fourth object targets the one before it.
std::string generateLevel(int count)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0, 1);
    const int perRow = static_cast<int>(std::sqrt(static_cast<float>(count)));
    std::string xml = "<Level>\n  <Objects>\n";
    for (int i = 0; i < count; ++i) {
        const float cx = 96.0f * static_cast<float>(i % perRow);
        const float cy = 96.0f * static_cast<float>(i / perRow);
        const bool entity = i % 8 == 0;
        const std::string id = "o" + std::to_string(i);
        xml += "    <P type=\"" + std::string(entity ? "crate" : "wall") + "\" idname=\"" + id + "\">\n";
        xml += "      <params targets=\"" + (i % 4 == 3 ? "o" + std::to_string(i - 1) : std::string()) +
               "\" solid=\"true\" entity=\"" + (entity ? "true" : "false") +
               "\" outlined=\"true\" outlinecolour=\"0,0,0,255\" outlinewidth=\"1\" texhscale=\"1.000000\""
               " texhshift=\"0.000000\" texvscale=\"1.000000\" texvshift=\"0.000000\" texrotate=\"0.000000\""
               " textured=\"true\" texture=\"data/images/wall.png\" visible=\"true\" z-shift=\"0\" mass=\"" +
               (entity ? "10.000000" : "0.000000") + "\" />\n";
        xml += "      <verts>\n";
        const int corners = 4 + static_cast<int>(5 * unit(rng)) % 5;
        const float rx = 20 + 20 * unit(rng), ry = 20 + 20 * unit(rng);
        for (int k = 0; k < corners; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(corners);
            const float x = cx + rx * std::cos(a), y = cy + ry * std::sin(a);
            xml += "        <v origin=\"" + fmt(x) + "," + fmt(y) + ",0\" colour=\"255,255,255,255\" texcoords=\"" +
                   fmt(x / 64) + "," + fmt(y / 64) + "\" />\n";
        }
        xml += "      </verts>\n      <attributes>\n";
        xml += "        <a name=\"health\" value=\"" + std::to_string(10 + i % 50) + "\" />\n";
        xml += "        <a name=\"sound\" value=\"" + std::to_string(i % 30) + "\" />\n";
        xml += "      </attributes>\n    </P>\n";
    }
    xml += "  </Objects>\n</Level>\n";
    return xml;
}

// Finds or makes the level and moves into the directory whose "maps/" holds it.
bool prepareLevel(int& argc, char** argv)
{
    std::string runDir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--level=", 0) == 0) {
            const std::string option = arg.substr(8);
            const size_t colon = option.rfind(':');
            runDir = option.substr(0, colon);
            if (colon != std::string::npos)
                levelName = option.substr(colon + 1);
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    if (runDir.empty()) {
        for (const char* candidate : {".", "game"}) {
            if (fileExists(std::string(candidate) + "/maps/big.xml")) {
                runDir = candidate;
                break;
            }
        }
    }
    if (runDir.empty()) {
        char scratch[] = "/tmp/level_bench_XXXXXX";
        if (!::mkdtemp(scratch))
            return false;
        runDir = scratchDir = scratch;
        ::mkdir((runDir + "/maps").c_str(), 0755);
        levelName = "generated";
        std::ofstream(runDir + "/maps/generated.xml") << generateLevel(kGeneratedObjects);
        std::printf("No maps/big.xml found: generated %d objects in %s\n", kGeneratedObjects, runDir.c_str());
    }
    if (::chdir(runDir.c_str()) != 0)
        return false;
    levelPath = levelFilePath(levelName);
    std::printf("Level: %s/%s\n", runDir.c_str(), levelPath.c_str());
    return fileExists(levelPath);
}

void unloadLevel()
{
    gameInstance.deleteAllBodies();
    gameInstance.bodies.clear();
    gameInstance.activeBodies.clear();
    gameInstance.quadTree.clear();
    gameInstance.nextBodyId = 2;
    if (Console* console = Console::instance())
        console->clear();
}

void BM_Parse(benchmark::State& state)
{
    for (auto _ : state) {
        TiXmlDocument document;
        if (!loadXmlDocument(document, levelPath))
            state.SkipWithError("level did not parse");
        benchmark::DoNotOptimize(document.RootElement());
    }
}

void BM_Create(benchmark::State& state)
{
    size_t objects = 0;
    for (auto _ : state) {
        TiXmlDocument document;
        if (!loadLevelDocument(document, levelPath)) {
            state.SkipWithError("level did not load");
            break;
        }
        std::vector<Body*> made;
        TiXmlElement* list = document.RootElement()->FirstChildElement("Objects");
        for (TiXmlElement* p = list->FirstChildElement("P"); p; p = p->NextSiblingElement("P")) {
            if (Body* body = readLevelObject(p, false))
                made.push_back(body);
        }
        objects = made.size();
        state.PauseTiming();
        for (Body* body : made)
            delete body;
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}

void BM_Load(benchmark::State& state)
{
    size_t objects = 0;
    for (auto _ : state) {
        gameInstance.quadTree.setSplittable(true);
        if (!loadLevelFile(levelName, &gameInstance.quadTree)) {
            state.SkipWithError("level did not load");
            break;
        }
        state.PauseTiming();
        gameInstance.quadTree.setSplittable(false);
        objects = gameInstance.bodies.size();
        unloadLevel();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}

// A parse and a load timed back to back in every iteration: the two of a pair meet the same
// load of a shared machine, so the ratio within pairs swings far less than that of the
// separate stages. The order alternates, since each leaves the heap in its own state for what
// follows (a parse after a parse runs slower than one after an unloaded level). The counters
// give the median of the pairs' ratios and the fastest load against the fastest parse.
void BM_Paired(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    auto parse = [&state]() {
        const Clock::time_point start = Clock::now();
        {
            TiXmlDocument document;
            if (!loadXmlDocument(document, levelPath))
                state.SkipWithError("level did not parse");
            benchmark::DoNotOptimize(document.RootElement());
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    auto load = [&state]() {
        gameInstance.quadTree.setSplittable(true);
        const Clock::time_point start = Clock::now();
        if (!loadLevelFile(levelName, &gameInstance.quadTree))
            state.SkipWithError("level did not load");
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        gameInstance.quadTree.setSplittable(false);
        unloadLevel();
        return took;
    };
    std::vector<double> ratios;
    double fastestParse = 0, fastestLoad = 0;
    for (auto _ : state) {
        double parseMs, loadMs;
        if (ratios.size() % 2 == 0) {
            parseMs = parse();
            loadMs = load();
        } else {
            loadMs = load();
            parseMs = parse();
        }
        ratios.push_back(loadMs / parseMs);
        fastestParse = ratios.size() == 1 ? parseMs : std::min(fastestParse, parseMs);
        fastestLoad = ratios.size() == 1 ? loadMs : std::min(fastestLoad, loadMs);
    }
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    state.counters["x_median"] = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    state.counters["x_min"] = fastestLoad / fastestParse;
    state.counters["parse_min_ms"] = fastestParse;
    state.counters["load_min_ms"] = fastestLoad;
}

// Prints the usual console output, then each stage relative to the parse: by the mean, the
// median and the fastest of its runs (with --benchmark_repetitions each repetition is a run;
// --benchmark_enable_random_interleaving=true spreads the stages' runs over the same stretch
// of time, which keeps a shared machine's swings out of the ratios).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                millis[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto parse = millis.find("level/parse");
        if (parse == millis.end())
            return;
        const Figures base = figuresOf(parse->second);
        std::printf("\n%-8s %5s %10s %10s %10s %8s %8s %8s\n", "stage", "runs", "mean ms", "median ms", "min ms",
                    "x mean", "x median", "x min");
        for (const char* stage : {"level/parse", "level/create", "level/load"}) {
            auto it = millis.find(stage);
            if (it == millis.end())
                continue;
            const Figures f = figuresOf(it->second);
            std::printf("%-8s %5zu %10.2f %10.2f %10.2f %8.3f %8.3f %8.3f\n", stage + 6, it->second.size(), f.mean,
                        f.median, f.min, f.mean / base.mean, f.median / base.median, f.min / base.min);
        }
        std::fflush(stdout);
    }

private:
    struct Figures {
        double mean, median, min;
    };

    static Figures figuresOf(std::vector<double> times)
    {
        std::sort(times.begin(), times.end());
        const size_t n = times.size();
        double sum = 0;
        for (double t : times)
            sum += t;
        const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
        return {sum / static_cast<double>(n), median, times.front()};
    }

    std::map<std::string, std::vector<double>> millis;
};

// Swallows the loader's own log lines ("Found on disk: ...") while the reporter keeps the terminal.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

} // namespace

int main(int argc, char** argv)
{
    if (!prepareLevel(argc, argv)) {
        std::fprintf(stderr, "level_bench: no level to load\n");
        return 1;
    }
    // The game's own heap settings: without them the document's freed memory goes back to the
    // kernel after every run and both sides spend their time on fresh pages instead.
    keepFrameMemory();
    defineGameVar("load_leveldebug", "0", "");
    defineGameVar("frustumcull", "1", "");
    defineGameVar("frustumcull2", "1", "");
    PlainFactory factory;
    gameInstance.bodyFactory = &factory;

    benchmark::RegisterBenchmark("level/parse", BM_Parse)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("level/create", BM_Create)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("level/load", BM_Load)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("level/paired", BM_Paired)->Unit(benchmark::kMillisecond)->Iterations(16);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::ostream terminal(std::cout.rdbuf());
    NullBuffer discard;
    std::streambuf* original = std::cout.rdbuf(&discard);
    RatioReporter reporter;
    reporter.SetOutputStream(&terminal);
    reporter.SetErrorStream(&terminal);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::cout.rdbuf(original);
    unloadLevel();
    gameInstance.bodyFactory = nullptr;
    if (!scratchDir.empty()) {
        std::remove((scratchDir + "/maps/generated.xml").c_str());
        ::rmdir((scratchDir + "/maps").c_str());
        ::rmdir(scratchDir.c_str());
    }
    return 0;
}
