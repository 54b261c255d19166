// Frames per second of a few thousand textured quads drawn through the Renderer, against a bare
// OpenGL loop drawing the same quads in the same window, plus a screen of text. Needs an X
// display (Xvfb + Mesa: LIBGL_ALWAYS_SOFTWARE=1). After the runs a table gives the ratios; the
// paired run's figure is the one to trust on a shared machine.

#include "BenchWindow.h"
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <IL/il.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/console/GameVar.h"
#include "presentation/render/ImageFontRenderer.h"
#include "presentation/render/Renderer.h"

namespace {

// Sets up one window, one texture and one list of random quad positions in main, then lets the
// benchmarks draw them in different ways. The benchmark functions receive only the library's
// state, so they reach the renderer, texture path and positions through globals that main must
// fill before the runs start. Frame rates come back the same way: a FrameClock writes its figure
// into framesPerSecond when it goes out of scope, the paired run appends to pairedRatios, and main
// prints the ratios from both.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kQuads = 3000;
constexpr float kSize = 16;

struct QuadPos {
    float x, y;
};

Renderer* renderer = nullptr;
std::string texturePath;
std::vector<QuadPos> quads;
std::map<std::string, double> framesPerSecond;

// Timing of the last (the measured) run of each benchmark, for the ratio table.
class FrameClock {
public:
    explicit FrameClock(const char* name) : name(name), start(std::chrono::steady_clock::now()) {}
    // Divides the frames counted by the time since construction: 90 frames in 2 s store 45. The
    // library may call a benchmark several times while it settles the iteration count; each call
    // overwrites the entry, so the last one stays. A clock that counted no frames stores nothing.
    ~FrameClock()
    {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > 0 && frames > 0)
            framesPerSecond[name] = frames / seconds;
    }
    long frames = 0;

private:
    std::string name;
    std::chrono::steady_clock::time_point start;
};

void finishFrame()
{
    renderer->endFrame();
    // Waits until OpenGL has carried out the commands, so that the frame's time includes the
    // drawing and not just the queuing, and no work spills into the next frame.
    glFinish();
}

void drawImageFrame()
{
    renderer->beginFrame();
    renderer->begin2D();
    renderer->colour3ub(255, 255, 255);
    // The texture is named by its path in each of the 3,000 calls, so whatever drawImage does per
    // call to find and set it is part of the measured cost.
    for (const QuadPos& q : quads)
        renderer->drawImage(q.x, q.y, 0, kSize, kSize, texturePath, false, false);
    renderer->end2D();
    finishFrame();
}

void BM_RendererDrawImage(benchmark::State& state)
{
    FrameClock clock("renderer drawImage");
    for (auto _ : state) {
        drawImageFrame();
        ++clock.frames;
    }
    // kIsRate divides the iterations by the run's elapsed time, which is wall time because the
    // benchmarks are registered with UseRealTime.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["quads"] = kQuads;
}

// The batched form the particles use: one bind, one begin/end, centred quads.
void BM_RendererBatchedQuads(benchmark::State& state)
{
    FrameClock clock("renderer batched");
    for (auto _ : state) {
        renderer->beginFrame();
        renderer->begin2D();
        renderer->enableBlend(true);
        renderer->blendAlpha();
        renderer->colour3ub(255, 255, 255);
        // Binding and blend state must be settled before glBegin, since OpenGL doesn't allow such
        // changes between glBegin and glEnd.
        renderer->bindTexture(texturePath, false);
        glBegin(GL_QUADS);
        // Takes a centre and half sizes, where the list holds top left corners. For (100, 200) the
        // centre is (108, 192), which covers 100 to 116 by 184 to 200, the same pixels as rawQuad.
        for (const QuadPos& q : quads)
            renderer->drawCentredQuad(q.x + kSize / 2, q.y - kSize / 2, 0, kSize / 2, kSize / 2, false);
        glEnd();
        renderer->end2D();
        finishFrame();
        ++clock.frames;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Sets the whole state again for each frame, because the Renderer's benchmarks draw in the same
// context and may leave it different. The projection maps one unit to one pixel with the origin at
// the bottom left.
void rawFrameBegin(GLuint texture)
{
    glViewport(0, 0, kWidth, kHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor3ub(255, 255, 255);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Emits the four corners clockwise from the top left, (x, y), with the quad hanging below it. Must
// be called between glBegin and glEnd.
void rawQuad(float x, float y)
{
    glTexCoord2f(0, 1);
    glVertex3f(x, y, 0);
    glTexCoord2f(1, 1);
    glVertex3f(x + kSize, y, 0);
    glTexCoord2f(1, 0);
    glVertex3f(x + kSize, y - kSize, 0);
    glTexCoord2f(0, 0);
    glVertex3f(x, y - kSize, 0);
}

// The same quads with state set once and one begin/end per quad, as drawImage issues them.
void rawPerQuadFrame(GLuint texture)
{
    rawFrameBegin(texture);
    for (const QuadPos& q : quads) {
        glBegin(GL_QUADS);
        rawQuad(q.x, q.y);
        glEnd();
    }
    // Ends the frame with a swap and a wait, so that it is timed to the same point as finishFrame.
    SDL_GL_SwapBuffers();
    glFinish();
}

void BM_RawGLPerQuad(benchmark::State& state)
{
    // Looked up before the clock starts, so the raw loop pays nothing for finding the texture.
    GLuint texture = static_cast<GLuint>(renderer->textureId(texturePath));
    FrameClock clock("raw GL per quad");
    for (auto _ : state) {
        rawPerQuadFrame(texture);
        ++clock.frames;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RawGLBatched(benchmark::State& state)
{
    GLuint texture = static_cast<GLuint>(renderer->textureId(texturePath));
    FrameClock clock("raw GL batched");
    for (auto _ : state) {
        rawFrameBegin(texture);
        // A single begin/end spans the 3,000 quads; this is the only difference from
        // rawPerQuadFrame.
        glBegin(GL_QUADS);
        for (const QuadPos& q : quads)
            rawQuad(q.x, q.y);
        glEnd();
        SDL_GL_SwapBuffers();
        glFinish();
        ++clock.frames;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// One frame of each in every round, the order swapped every round, so that a shared machine's
// load, which changes over seconds, falls on both alike; the figure is the median of the
// rounds' rate ratios (raw frame time over drawImage frame time).
std::vector<double> pairedRatios;

void BM_PairedDrawImage(benchmark::State& state)
{
    GLuint texture = static_cast<GLuint>(renderer->textureId(texturePath));
    // Both kinds of frame end in glFinish, so the time taken around one holds its own drawing and
    // none of the other's.
    auto timed = [](auto frame) {
        auto start = std::chrono::steady_clock::now();
        frame();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bool rawFirst = false;
    for (auto _ : state) {
        double ours = 0, raw = 0;
        if (rawFirst) {
            raw = timed([&] { rawPerQuadFrame(texture); });
            ours = timed(drawImageFrame);
        } else {
            ours = timed(drawImageFrame);
            raw = timed([&] { rawPerQuadFrame(texture); });
        }
        rawFirst = !rawFirst;
        // Rates are the inverse of times, so raw time over our time is our rate over the raw rate:
        // 10 ms against 12.5 ms gives 0.8. The list isn't cleared between calls, so rounds from
        // the library's trial calls count as well.
        if (ours > 0)
            pairedRatios.push_back(raw / ours);
    }
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// 0.7, 0.8, 0.9, 1.0 gives 0.85. An empty list gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Forty lines of console-sized text per frame through the bitmap fonts.
void BM_RendererText(benchmark::State& state)
{
    FontRenderer* fonts = renderer->fontRenderer();
    // Returns before a FrameClock exists, so a skipped run leaves no entry and main prints no text
    // figure.
    if (!fonts) {
        state.SkipWithError("no fonts (the game directory was not found)");
        return;
    }
    const std::string line = "The quick brown fox jumps over the lazy dog 0123456789";
    FrameClock clock("renderer text");
    for (auto _ : state) {
        renderer->beginFrame();
        renderer->begin2D();
        renderer->enableTexturing(true);
        fonts->selectFont("vera", 12);
        renderer->colour3ub(255, 255, 255);
        // The lines step down by 12 from y = 468 to y = 0 and so fill the window's height.
        for (int i = 0; i < 40; ++i)
            fonts->drawText(4, static_cast<float>(kHeight - 12 - 12 * i), line);
        renderer->end2D();
        finishFrame();
        ++clock.frames;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The line has 54 characters, so a frame draws 2,160.
    state.counters["chars"] = static_cast<double>(40 * line.size());
}

BENCHMARK(BM_RendererDrawImage)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RawGLPerQuad)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RendererBatchedQuads)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RawGLBatched)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RendererText)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
// An iteration here draws two frames, so it gets twice the minimum time of the others.
BENCHMARK(BM_PairedDrawImage)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseRealTime();

bool writeTexture(const std::string& path)
{
    const int side = 32;
    std::vector<unsigned char> pixels(side * side * 4);
    for (int i = 0; i < side * side; ++i) {
        int x = i % side, y = i / side;
        unsigned char* p = &pixels[i * 4];
        p[0] = static_cast<unsigned char>(x * 8);
        p[1] = static_cast<unsigned char>(y * 8);
        p[2] = 160;
        // Squares of 4 by 4 pixels alternate between opaque and half transparent, so blending has
        // visible work to do: x = 0, y = 0 gives 128 and x = 4, y = 0 gives 255.
        p[3] = ((x / 4 + y / 4) % 2) ? 255 : 128;
    }
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // The file is saved only if the pixels were accepted. The image is deleted either way, and the
    // caller learns of a failure in either call.
    bool ok = ilTexImage(side, side, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, pixels.data()) && ilSaveImage(path.c_str());
    ilDeleteImages(1, &image);
    return ok;
}

bool openWindow()
{
    renderer = openBenchWindow("render_bench", kWidth, kHeight);
    return renderer != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The fonts are read from the shipped game directory.
    std::filesystem::path gameDir = std::filesystem::path(BX_GAME_DIR);
    // mkdtemp writes the final name over the X characters, so this must be a writable array. The
    // resulting path is absolute and stays valid when the working directory changes below.
    char scratch[] = "/tmp/bx-render-bench-XXXXXX";
    if (!mkdtemp(scratch))
        return 1;
    texturePath = std::string(scratch) + "/quad.png";

    if (!openWindow())
        return 1;
    if (!writeTexture(texturePath)) {
        std::fprintf(stderr, "could not write %s\n", texturePath.c_str());
        return 1;
    }
    // Binds the texture once ahead of the runs, so that first-use work doesn't fall into a timed
    // frame.
    renderer->bindTexture(texturePath, false);
    if (std::filesystem::exists(gameDir / "data/fonts/vera_12.xml")) {
        std::filesystem::current_path(gameDir);
        ImageFontRenderer* fonts = new ImageFontRenderer();
        fonts->setRenderer(renderer);
        renderer->setFontRenderer(fonts);
        fonts->init();
    }

    std::mt19937 rng(11);
    // A quad reaches 16 to the right of and 16 below its position. With x from 0 to 624 and y from
    // 16 to 480, it stays inside the window.
    std::uniform_real_distribution<float> across(0, kWidth - kSize), up(kSize, kHeight);
    for (int i = 0; i < kQuads; ++i)
        quads.push_back({across(rng), up(rng)});

    benchmark::RunSpecifiedBenchmarks();

    auto ratio = [](const char* a, const char* b) {
        // Prints nothing if either benchmark was filtered out or skipped. Testing with count first
        // also keeps the lookups below from adding empty entries.
        if (framesPerSecond.count(a) && framesPerSecond.count(b))
            std::printf("%-22s / %-18s %6.1f fps / %6.1f fps = %.2f\n", a, b, framesPerSecond[a], framesPerSecond[b],
                        framesPerSecond[a] / framesPerSecond[b]);
    };
    std::printf("\n%d textured %gx%g quads per frame, %dx%d window\n", kQuads, kSize, kSize, kWidth, kHeight);
    ratio("renderer drawImage", "raw GL per quad");
    ratio("renderer batched", "raw GL batched");
    ratio("renderer drawImage", "raw GL batched");
    if (!pairedRatios.empty())
        std::printf("paired drawImage / raw GL per quad rate: %.2f (median of %zu rounds)\n", median(pairedRatios),
                    pairedRatios.size());
    if (framesPerSecond.count("renderer text"))
        std::printf("%-22s %6.1f fps\n", "renderer text", framesPerSecond["renderer text"]);

    // The renderer is destroyed while SDL is still running; the scratch directory with the texture
    // goes after both.
    delete renderer;
    SDL_Quit();
    std::filesystem::remove_all(scratch);
    benchmark::Shutdown();
    return 0;
}
