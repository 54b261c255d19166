// What the particles cost with 10, 100 and 1,000 live systems, in a 640x480 window with the
// game's world camera: stepping alone (ParticleManager::update at 1/120 s), drawing alone
// (the frame's clear, then ParticleManager::draw up to glFinish), and a whole frame (clear, one step, the drawing, the
// buffer swap and glFinish), whose fixed costs are spread over the particles. The systems are the shipped endless effects (trails, markers and
// power-up glows, from game/data/particles/particles.xml), spread over the view so that every one
// takes full steps and is drawn, and run for two seconds first so that each holds its steady
// number of particles. Needs an X display (Xvfb + Mesa: LIBGL_ALWAYS_SOFTWARE=1). After the runs a
// table gives the cost per live particle and how it grows with the number of systems.

#include "BenchWindow.h"
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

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

// Endless effects the game leaves running: they neither end nor change their size while measured.
const char* const kEffects[] = {"teleporter", "jumppad",    "megahealth",       "attractor",    "debugtrail",
                                "rocketflame", "quadeffect", "invincibleeffect", "plasmabullet", "bloodtrail"};

Renderer* renderer = nullptr;
ParticleManager* manager = nullptr;

struct Result {
    double particles = 0;
    double nsPerParticle = 0;
};
// Every measured run of each benchmark and size (one per repetition), for the table.
std::map<std::string, std::map<int, std::vector<Result>>> results;

void beginWorldFrame()
{
    renderer->beginFrame();
    renderer->setCamera(0, 0, -256);
}

// n systems on a grid over the middle of the view, then two seconds of steps.
void populate(int n)
{
    manager->destroyAllSystems();
    // The same particles for every benchmark of one size, so drawing them is compared like
    // with like (the game's draws all come from rand()).
    std::srand(1);
    int columns = 1;
    while (columns * columns < n)
        ++columns;
    const float spanX = 560, spanY = 400;
    for (int i = 0; i < n; ++i) {
        ParticleSystem* system = manager->createSystem(kEffects[i % (sizeof(kEffects) / sizeof(kEffects[0]))]);
        float x = -spanX / 2 + spanX * ((i % columns) + 0.5f) / columns;
        float y = -spanY / 2 + spanY * ((i / columns) + 0.5f) / columns;
        Vector at(x, y, 0.2f);
        system->setEndpoints(at, at);
        system->emitInitialBurst();
    }
    beginWorldFrame();
    for (int i = 0; i < 240; ++i)
        manager->update(kStep, renderer);
}

void drawParticles()
{
    manager->draw(renderer);
    glFinish();
}

// Times the loop itself for the table and sets the counters; `body` is one iteration.
template <class Body>
void measure(benchmark::State& state, const char* name, Body body)
{
    const int n = static_cast<int>(state.range(0));
    populate(n);
    const double before = manager->countParticles();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double particles = (before + manager->countParticles()) / 2;

    state.counters["systems"] = n;
    state.counters["particles"] = particles;
    // Seconds per live particle per iteration (a step, a drawing or a frame).
    state.counters["per_particle"] = benchmark::Counter(particles * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (state.iterations() > 0 && particles > 0)
        results[name][n].push_back(
            {particles, seconds * 1e9 / (static_cast<double>(state.iterations()) * particles)});
}

void BM_Step(benchmark::State& state)
{
    measure(state, "step", [] { manager->update(kStep, renderer); });
}

// Cleared each time as a frame is: Mesa's software rasteriser draws into cleared tiles much
// faster than over an old picture, so leaving the clear out would overstate the drawing.
void BM_Draw(benchmark::State& state)
{
    measure(state, "draw", [] {
        beginWorldFrame();
        drawParticles();
    });
}

// One particle step and everything the frame draws, as a 120 Hz game frame with nothing else in
// the world does it.
void BM_Frame(benchmark::State& state)
{
    measure(state, "frame", [] {
        beginWorldFrame();
        manager->update(kStep, renderer);
        manager->draw(renderer);
        renderer->endFrame();
        glFinish();
    });
}

// The same quads as BM_Draw draws (each alive particle of full alpha, system by system with its
// image and blend), captured once and drawn by a bare OpenGL 1.1 vertex-array loop: the floor
// for drawing them.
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

void drawCapturedQuads()
{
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

void BM_DrawRawVertexArrays(benchmark::State& state)
{
    bool first = true;
    measure(state, "draw raw", [&first] {
        beginWorldFrame();
        if (first) {
            captureQuads();
            first = false;
        }
        drawCapturedQuads();
    });
}

BENCHMARK(BM_Step)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_Draw)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_DrawRawVertexArrays)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_Frame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

bool openWindow()
{
    renderer = openBenchWindow("particle_bench", kWidth, kHeight);
    return renderer != nullptr;
}

// The median of the repetitions (--benchmark_repetitions), so one disturbed run does not decide.
Result median(std::vector<Result> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const Result& a, const Result& b) { return a.nsPerParticle < b.nsPerParticle; });
    return runs[runs.size() / 2];
}

void printTable()
{
    std::printf("\nnanoseconds per live particle and iteration (%dx%d window, shipped endless effects)\n", kWidth,
                kHeight);
    std::printf("%-8s %8s %10s %12s %14s\n", "", "systems", "particles", "ns/particle", "vs 10 systems");
    for (const char* name : {"step", "draw", "draw raw", "frame"}) {
        std::map<int, Result> rows;
        for (const auto& entry : results[name])
            rows[entry.first] = median(entry.second);
        for (const auto& row : rows) {
            double base = rows.count(10) ? rows.at(10).nsPerParticle : 0;
            std::printf("%-8s %8d %10.0f %12.1f %14.2f\n", name, row.first, row.second.particles,
                        row.second.nsPerParticle, base > 0 ? row.second.nsPerParticle / base : 0.0);
        }
    }
    std::printf("\ndrawing rate of the particle manager against the bare vertex-array loop\n");
    for (const auto& entry : results["draw"]) {
        auto raw = results["draw raw"].find(entry.first);
        if (raw == results["draw raw"].end())
            continue;
        std::printf("%8d systems: %.2f\n", entry.first,
                    median(raw->second).nsPerParticle / median(entry.second).nsPerParticle);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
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
    manager->setRenderer(renderer);
    manager->init();
    manager->loadDefinitions("data/particles/particles.xml");

    benchmark::RunSpecifiedBenchmarks();
    printTable();

    delete manager;
    delete renderer;
    SDL_Quit();
    benchmark::Shutdown();
    return 0;
}
