// What the particles cost with 10, 100 and 1,000 live systems, in a 640x480 window with the
// game's world camera: stepping alone (ParticleManager::update at 1/120 s), drawing alone
// (the frame's clear, then ParticleManager::draw up to glFinish), and a whole frame (clear, one
// step, the drawing, the buffer swap and glFinish), whose fixed costs are spread over the
// particles. The systems are the shipped endless effects (trails, markers and power-up glows,
// from game/data/particles/particles.xml), spread over the view so that every one takes full
// steps and is drawn, and run for two seconds first so that each holds its steady number of
// particles. Needs an X display (Xvfb + Mesa: LIBGL_ALWAYS_SOFTWARE=1).
//
// The two goals are ratios, measured in pairs so that the load of a shared machine falls on
// both sides alike: BM_StepAgainstSmall steps a scene of 10 systems and the scene of n systems
// in alternating rounds (cost per particle of the large one over the small one), and
// BM_DrawAgainstRaw draws the manager's frame and the same quads through a bare OpenGL 1.1
// vertex-array loop in alternating rounds (the loop's time over the manager's: its rate
// against the loop). Each gives the median of its rounds; the table after the runs lists every
// repetition (--benchmark_repetitions) so that the worst run shows as well.

#include "BenchWindow.h"
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL/SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/app/MainLoop.h"
#include "core/console/GameVar.h"
#include "presentation/fx/Particle.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/render/Frustum.h"
#include "presentation/render/Renderer.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr float kStep = ParticleManager::stepSeconds;
// The small scene the step cost is compared with (about 200 particles).
constexpr int kSmallSystems = 10;

// Endless effects the game leaves running: they neither end nor change their size while measured.
const char* const kEffects[] = {"teleporter", "jumppad",    "megahealth",       "attractor",    "debugtrail",
                                "rocketflame", "quadeffect", "invincibleeffect", "plasmabullet", "bloodtrail"};

Renderer* renderer = nullptr;
ParticleManager* manager = nullptr;
// Holds the small scene while BM_StepAgainstSmall steps both.
ParticleManager* smallManager = nullptr;

// The median of every repetition of a paired benchmark, by benchmark and size, for the table.
std::map<std::string, std::map<int, std::vector<double>>> ratios;
// The small scene's cost per particle and step (ns) in each run of BM_StepAgainstSmall, by size:
// on this shared machine runs fall into two kinds (the small scene near 16 ns on a quiet
// processor, two to three times that while it is shared), and only runs of one kind compare.
std::map<int, std::vector<double>> smallCosts;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Pages the calling thread has taken from the kernel so far.
long pagesFaulted()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Frames are drawn untimed until one of each takes no new pages from the kernel (with an upper
// bound: with LP_NUM_THREADS=0 Mesa keeps taking them). Mesa's per-frame buffers are large:
// while malloc still maps and unmaps them afresh, or hands the top of its heap back to the
// kernel after each frame, a frame of 1,000 systems takes some 5,000 new pages and twice the
// main thread's time, and whichever drawing meets that state looks slow (see main).
void warmUp(std::initializer_list<void (*)()> frames)
{
    for (int round = 0; round < 200; ++round) {
        const long before = pagesFaulted();
        for (auto frame : frames)
            frame();
        if (round >= 2 && pagesFaulted() == before)
            return;
    }
}

void beginWorldFrame()
{
    renderer->beginFrame();
    renderer->setCamera(0, 0, -256);
}

// n systems on a grid over the middle of the view, then two seconds of steps.
void populate(ParticleManager& target, int n)
{
    target.destroyAllSystems();
    // The same particles for every benchmark of one size, so drawing them is compared like
    // with like (the game's draws all come from rand()).
    std::srand(1);
    int columns = 1;
    while (columns * columns < n)
        ++columns;
    const float spanX = 560, spanY = 400;
    for (int i = 0; i < n; ++i) {
        ParticleSystem* system = target.createSystem(kEffects[i % (sizeof(kEffects) / sizeof(kEffects[0]))]);
        float x = -spanX / 2 + spanX * ((i % columns) + 0.5f) / columns;
        float y = -spanY / 2 + spanY * ((i / columns) + 0.5f) / columns;
        Vector at(x, y, 0.2f);
        system->setEndpoints(at, at);
        system->emitInitialBurst();
    }
    beginWorldFrame();
    for (int i = 0; i < 240; ++i)
        target.update(kStep, renderer);
}

void setCounters(benchmark::State& state, int n, double particles)
{
    state.counters["systems"] = n;
    state.counters["particles"] = particles;
    // Seconds per live particle per iteration (a step, a drawing or a frame).
    state.counters["per_particle"] = benchmark::Counter(particles * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// `body` is one iteration over the live scene of state.range(0) systems; drawing ones are
// warmed up first.
template <class Body>
void measure(benchmark::State& state, Body body, void (*warmUpFrame)() = nullptr)
{
    const int n = static_cast<int>(state.range(0));
    populate(*manager, n);
    if (warmUpFrame)
        warmUp({warmUpFrame});
    const double before = manager->countParticles();
    const long faults = pagesFaulted();
    for (auto _ : state)
        body();
    state.counters["new_pages"] = benchmark::Counter(static_cast<double>(pagesFaulted() - faults), benchmark::Counter::kAvgIterations);
    setCounters(state, n, (before + manager->countParticles()) / 2);
}

void BM_Step(benchmark::State& state)
{
    measure(state, [] { manager->update(kStep, renderer); });
}

// Cleared each time as a frame is: Mesa's software rasteriser draws into cleared tiles much
// faster than over an old picture, so leaving the clear out would overstate the drawing.
void drawManagerFrame()
{
    beginWorldFrame();
    manager->draw(renderer);
    glFinish();
}

void BM_Draw(benchmark::State& state)
{
    measure(state, drawManagerFrame, drawManagerFrame);
}

// One particle step and everything the frame draws, as a 120 Hz game frame with nothing else in
// the world does it.
void drawWholeFrame()
{
    beginWorldFrame();
    manager->update(kStep, renderer);
    manager->draw(renderer);
    renderer->endFrame();
    glFinish();
}

void BM_Frame(benchmark::State& state)
{
    measure(state, drawWholeFrame, drawWholeFrame);
}

// The same quads as the manager draws (each alive particle of full alpha, system by system with
// its image and blend), captured once and drawn by a bare OpenGL 1.1 vertex-array loop: the
// floor for drawing them.
struct CapturedSystem {
    int textureId;
    bool alphaBlend;
    std::vector<GLfloat> vertices;
    std::vector<GLfloat> texCoords;
    std::vector<GLubyte> colours;
};
std::vector<CapturedSystem> captured;

void captureQuads()
{
    captured.clear();
    const Frustum* frustum = renderer->frustum();
    for (ParticleSystem* system : manager->systems) {
        if (!system->visible || (system->cullable && ParticleManager::isOutsideFrustum(frustum, system->origin)))
            continue;
        CapturedSystem c{system->textureId, system->params && system->params->blendMode == 2, {}, {}, {}};
        for (int i = 0; i < system->aliveCount; ++i) {
            const Particle& p = *system->pool[i];
            if (p.colour.a < 1)
                continue;
            const float x = p.position.x, y = p.position.y, z = p.position.z;
            const float w = p.halfWidth, h = p.halfHeight;
            const GLfloat corners[] = {x - w, y + h, z, x + w, y + h, z, x + w, y - h, z, x - w, y - h, z};
            const GLfloat uv[] = {0, 1, 1, 1, 1, 0, 0, 0};
            c.vertices.insert(c.vertices.end(), std::begin(corners), std::end(corners));
            c.texCoords.insert(c.texCoords.end(), std::begin(uv), std::end(uv));
            for (int k = 0; k < 4; ++k) {
                c.colours.push_back(colourChannelByte(p.colour.r));
                c.colours.push_back(colourChannelByte(p.colour.g));
                c.colours.push_back(colourChannelByte(p.colour.b));
                c.colours.push_back(colourChannelByte(p.colour.a));
            }
        }
        captured.push_back(std::move(c));
    }
}

// The frame the manager's drawing is held against: the same clear, the same quads.
void drawRawFrame()
{
    beginWorldFrame();
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (const CapturedSystem& c : captured) {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(c.textureId));
        glBlendFunc(GL_SRC_ALPHA, c.alphaBlend ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
        glVertexPointer(3, GL_FLOAT, 0, c.vertices.data());
        glTexCoordPointer(2, GL_FLOAT, 0, c.texCoords.data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, c.colours.data());
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(c.vertices.size() / 3));
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDepthMask(GL_TRUE);
    glFinish();
}

void warmUpRaw()
{
    captureQuads();
    drawRawFrame();
}

void BM_DrawRawVertexArrays(benchmark::State& state)
{
    measure(state, drawRawFrame, warmUpRaw);
}

// The costs of two sides, one of each per iteration, the order swapped every iteration so that
// neither always runs right after the other; `ratios` holds second / first of each round.
struct PairedCosts {
    std::vector<double> first, second, ratios;
};

template <class First, class Second>
PairedCosts alternate(benchmark::State& state, First first, Second second)
{
    PairedCosts costs;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (costs.ratios.size() % 2) {
            b = second();
            a = first();
        } else {
            a = first();
            b = second();
        }
        costs.first.push_back(a);
        costs.second.push_back(b);
        if (a > 0)
            costs.ratios.push_back(b / a);
    }
    return costs;
}

// Rounds of a few steps of each scene, one after the other, the order swapped every round. The
// first step of a block is not timed, so each scene is measured in the warm state a run of
// steps keeps it in, as BM_Step measures it.
void BM_StepAgainstSmall(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    populate(*smallManager, kSmallSystems);
    populate(*manager, n);
    // Blocks of about the same length on both sides.
    const int smallSteps = 50;
    const int largeSteps = std::max(2, smallSteps * kSmallSystems / n);
    // Nanoseconds per particle and step of a block.
    auto block = [](ParticleManager& scene, int steps) {
        scene.update(kStep, renderer);
        const double before = scene.countParticles();
        const auto start = Clock::now();
        for (int i = 0; i < steps; ++i)
            scene.update(kStep, renderer);
        const double seconds = secondsSince(start);
        const double particles = (before + scene.countParticles()) / 2;
        return particles > 0 ? seconds * 1e9 / (steps * particles) : 0;
    };
    const PairedCosts costs = alternate(
        state, [&] { return block(*smallManager, smallSteps); }, [&] { return block(*manager, largeSteps); });
    const double ratio = median(costs.ratios);
    ratios["step"][n].push_back(ratio);
    smallCosts[n].push_back(median(costs.first));
    state.counters["systems"] = n;
    state.counters["particles"] = manager->countParticles();
    state.counters["small_particles"] = smallManager->countParticles();
    state.counters["ratio"] = ratio;
    state.counters["small_ns"] = median(costs.first);
    state.counters["large_ns"] = median(costs.second);
    smallManager->destroyAllSystems();
}

// Rounds of one frame of each, the order swapped every round, after the same warm-up for both.
void BM_DrawAgainstRaw(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    populate(*manager, n);
    captureQuads();
    warmUp({drawManagerFrame, drawRawFrame});
    auto timed = [](void (*frame)()) {
        const auto start = Clock::now();
        frame();
        return secondsSince(start);
    };
    const PairedCosts costs =
        alternate(state, [&] { return timed(drawManagerFrame); }, [&] { return timed(drawRawFrame); });
    const double ratio = median(costs.ratios);
    ratios["draw"][n].push_back(ratio);
    state.counters["systems"] = n;
    state.counters["particles"] = manager->countParticles();
    state.counters["rate"] = ratio;
    state.counters["ours_ms"] = median(costs.first) * 1e3;
    state.counters["raw_ms"] = median(costs.second) * 1e3;
}

BENCHMARK(BM_Step)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_Draw)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_DrawRawVertexArrays)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_Frame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
// A fixed number of rounds: the benchmark library's own trial runs would add medians of a
// handful of rounds to the table.
// The small scene against a second small scene: 1.00 when the pairing favours neither side.
BENCHMARK(BM_StepAgainstSmall)->Arg(10)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StepAgainstSmall)->Arg(100)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StepAgainstSmall)->Arg(1000)->Iterations(400)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DrawAgainstRaw)->Arg(10)->Iterations(200)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DrawAgainstRaw)->Arg(100)->Iterations(100)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DrawAgainstRaw)->Arg(1000)->Iterations(30)->Unit(benchmark::kMicrosecond)->UseRealTime();

bool openWindow()
{
    renderer = openBenchWindow("particle_bench", kWidth, kHeight);
    return renderer != nullptr;
}

void printTable()
{
    const struct {
        const char* name;
        const char* title;
    } goals[] = {{"step", "step cost per particle against the 10-system scene (goal at most 1.1; in brackets the small\n"
                          "scene's cost per particle: compare only runs alike in it)"},
                 {"draw", "drawing rate against the bare vertex-array loop (goal at least 0.8)"}};
    for (const auto& goal : goals) {
        if (ratios[goal.name].empty())
            continue;
        std::printf("\n%s, median of the rounds of each run\n", goal.title);
        for (const auto& entry : ratios[goal.name]) {
            std::printf("%8d systems:", entry.first);
            const std::vector<double>& small = smallCosts[entry.first];
            const bool withSmall = std::string(goal.name) == "step" && small.size() == entry.second.size();
            for (std::size_t i = 0; i < entry.second.size(); ++i) {
                if (withSmall)
                    std::printf(" %.2f (%.0f ns)", entry.second[i], small[i]);
                else
                    std::printf(" %.2f", entry.second[i]);
            }
            std::printf("\n");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // As the game does: otherwise whether malloc hands the top of its heap back after Mesa
    // frees a frame's buffers depends on what happens to lie above them (the baseline's
    // captured quads did, the manager's reused arrays do not), which would decide the
    // comparison rather than the drawing.
    keepFrameMemory();
    // Definitions and images come from the shipped game directory.
    std::filesystem::path gameDir = std::filesystem::path(BX_GAME_DIR);
    if (!std::filesystem::exists(gameDir / "data/particles/particles.xml")) {
        std::fprintf(stderr, "no particle definitions under %s\n", gameDir.c_str());
        return 1;
    }
    if (!openWindow())
        return 1;
    std::filesystem::current_path(gameDir);
    manager = new ParticleManager();
    smallManager = new ParticleManager();
    for (ParticleManager* m : {manager, smallManager}) {
        m->setRenderer(renderer);
        m->init();
        m->loadDefinitions("data/particles/particles.xml");
    }

    benchmark::RunSpecifiedBenchmarks();
    printTable();

    delete smallManager;
    delete manager;
    delete renderer;
    SDL_Quit();
    benchmark::Shutdown();
    return 0;
}
