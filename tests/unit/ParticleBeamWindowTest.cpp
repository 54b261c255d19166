#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "presentation/fx/Particle.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

// A drawing that never returns would otherwise sit until the runner's timeout; this ends the
// test process at once with a message naming what hung.
class Deadline {
public:
    Deadline(double seconds, std::string what)
        : watcher([this, seconds, what] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!done.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return finished; })) {
                  std::fprintf(stderr, "%s did not finish within %g s\n", what.c_str(), seconds);
                  std::fflush(stderr);
                  std::_Exit(3);
              }
          })
    {
    }
    ~Deadline()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        done.notify_all();
        watcher.join();
    }

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watcher;
};

struct WindowPoint {
    double x, y;
};

double distanceToSegment(const WindowPoint& p, const WindowPoint& a, const WindowPoint& b)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

const char* const beamKinds[] = {"rail", "tracer", "lightning", "plasma"};

// A definition file with the four beam kinds: white, opaque, additive, long-lived particles, and
// the given further attributes.
std::string beamDefinitions(const std::string& extra)
{
    std::string xml = "<particles>";
    for (const char* kind : beamKinds) {
        xml += std::string("<particlesystem id=\"") + kind + "\" texture=\"particles/white.png\" maxParticles=\"64\" " +
               extra +
               " colour=\"255,255,255,255\" dimension=\"6,6\" endDimension=\"6,6\" particleLifeTime=\"10\""
               " blendMode=\"1\" generationShape=\"point\"/>";
    }
    return xml + "</particles>";
}

// The four beam kinds drawn by the real renderer in a window, with the game's world camera.
// Every image is plain white and every beam opaque white and additive, so any pixel lit
// belongs to a beam; an image that fails to load would show the green fallback instead.
class ParticleBeamWindowTest : public ::testing::Test {
protected:
    static constexpr int width = 320;
    static constexpr int height = 240;

    void SetUp() override
    {
        window.reset(new RenderWindow(width, height));
        ASSERT_TRUE(window->ok()) << window->error();
        auto white = [](int, int) { return Rgba{255, 255, 255, 255}; };
        for (const char* name : {"white", "lightning2", "lightning3", "plasma2", "plasma3", "plasma4"})
            ASSERT_TRUE(writeTestImage(dir.file(std::string("data/particles/") + name + ".png"), 16, 64, white));
        ASSERT_TRUE(
            writeTestImage(dir.file("data/images/fallback.png"), 16, 16, [](int, int) { return Rgba{0, 255, 0, 255}; }));
        writeFile(dir.file("data/particles/particles.xml"), beamDefinitions("initialParticles=\"3\""));
        workingDir.reset(new ScopedWorkingDir(dir.path()));
        manager.setRenderer(&window->renderer());
        StdoutCapture quiet;
        manager.init();
        manager.loadDefinitions("data/particles/particles.xml");
    }

    void TearDown() override
    {
        manager.shutdown();
        window.reset();
        workingDir.reset();
    }

    // The world frame the game begins: cleared, perspective, camera 256 in front of z = 0.
    void beginWorldFrame()
    {
        Renderer& renderer = window->renderer();
        renderer.beginFrame();
        renderer.setCamera(0, 0, -256);
    }

    // Where a world point lands in the window (bottom-left origin, as readPixels counts).
    WindowPoint project(const Vector& p)
    {
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble x = 0, y = 0, z = 0;
        gluProject(p.x, p.y, p.z, model, projection, viewport, &x, &y, &z);
        return {x, y};
    }

    // Window pixels per world unit on the beams' plane.
    double pixelsPerUnit()
    {
        WindowPoint a = project(Vector(0, 0, 2.2f));
        WindowPoint b = project(Vector(100, 0, 2.2f));
        return (b.x - a.x) / 100;
    }

    struct Segment {
        WindowPoint a, b;
    };

    // The beams a system's alive particles stand for, flattened onto the picture.
    std::vector<Segment> segmentsOf(const ParticleSystem& system)
    {
        std::vector<Segment> segments;
        for (int i = 0; i < system.aliveCount; ++i) {
            const Particle& p = *system.pool[i];
            segments.push_back({project(Vector(p.position.x, p.position.y, 2.2f)),
                                project(Vector(p.target.x, p.target.y, 2.2f))});
        }
        return segments;
    }

    static bool nearAny(const WindowPoint& p, const std::vector<Segment>& segments, double reach)
    {
        for (const Segment& s : segments) {
            if (distanceToSegment(p, s.a, s.b) <= reach)
                return true;
        }
        return false;
    }

    ParticleSystem* start(const std::string& kind, const Vector& from, const Vector& to, bool refill)
    {
        ParticleSystem* system = manager.createSystem(kind);
        system->setEndpoints(from, to);
        system->emitInitialBurst();
        if (refill)
            system->onEmpty();
        return system;
    }

    // A few particle steps and one drawing of every system; the lit pixels of the picture.
    std::vector<WindowPoint> stepAndDraw()
    {
        beginWorldFrame();
        Renderer& renderer = window->renderer();
        for (int i = 0; i < 6; ++i)
            manager.update(ParticleManager::stepSeconds, &renderer);
        manager.draw(&renderer);
        std::vector<Rgba> pixels = window->readPixels(0, 0, width, height);
        std::vector<WindowPoint> lit;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Rgba& p = pixels[static_cast<std::size_t>(y) * width + x];
                if (p.r > 24 || p.g > 24 || p.b > 24)
                    lit.push_back({x + 0.5, y + 0.5});
            }
        }
        return lit;
    }

    TempDir dir;
    std::unique_ptr<ScopedWorkingDir> workingDir;
    std::unique_ptr<RenderWindow> window;
    ParticleManager manager;
};

} // namespace

// Beams with no extent across the picture: burst particles aimed at their own origin (their
// ends differ only in depth: particles start at z = 2, the origin is at 0.2), beams whose two
// ends are the same point, and beams straight into the screen (ends sharing x and y). Each is
// drawn beside an ordinary beam of its kind. The drawing must come back at once, show the
// ordinary beam where it lies, and light nothing anywhere else: a degenerate beam shows
// nothing, or for lightning, whose kinks drift, a small cluster on its point.
TEST_F(ParticleBeamWindowTest, BeamsWithoutLengthAcrossThePictureDrawNothingAndReturnAtOnce)
{
    struct Case {
        const char* name;
        Vector from, to;
        bool refill;
    };
    const Case cases[] = {
        {"burst aimed at its own origin", Vector(60, 40, 0.2f), Vector(60, 40, 0.2f), false},
        {"zero length", Vector(60, 40, 2), Vector(60, 40, 2), true},
        {"ends sharing x and y", Vector(60, 40, 0.2f), Vector(60, 40, 400), true},
        {"ends sharing x and y, deep behind", Vector(60, 40, -3000), Vector(60, 40, 0.2f), true},
    };
    const Vector goodFrom(-200, -60, 0.2f);
    const Vector goodTo(120, -60, 0.2f);

    for (const char* kind : beamKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind) + ", " + c.name);
            Deadline deadline(20, std::string("drawing ") + kind + " (" + c.name + ")");
            auto began = std::chrono::steady_clock::now();

            ParticleSystem* odd = start(kind, c.from, c.to, c.refill);
            ParticleSystem* ordinary = start(kind, goodFrom, goodTo, true);
            std::vector<WindowPoint> lit = stepAndDraw();
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            EXPECT_LT(seconds, 5.0) << "a handful of beams";
            EXPECT_GT(odd->aliveCount, std::string(kind) == "lightning" && c.refill ? 0 : 2);

            // Every lit pixel lies on one of the beams the two systems hold, as wide as its kind
            // draws it (lightning and plasma 8 units either side, rail and tracer the particle's
            // width), give or take the edge pixels.
            const double reach = 8 * pixelsPerUnit() + 2.5;
            const std::vector<Segment> good = segmentsOf(*ordinary), degenerate = segmentsOf(*odd);
            int onBeam = 0, onPoint = 0, stray = 0;
            for (const WindowPoint& p : lit) {
                if (nearAny(p, good, reach))
                    ++onBeam;
                else if (nearAny(p, degenerate, reach))
                    ++onPoint;
                else
                    ++stray;
            }
            EXPECT_EQ(stray, 0) << "pixels lit away from every beam";
            // The ordinary beam spans 320 units: well over a hundred pixels long.
            EXPECT_GT(onBeam, 100) << "the ordinary beam";
            WindowPoint onStart = project(Vector(goodFrom.x + 16, goodFrom.y, 2.2f));
            Rgba start = window->pixel(static_cast<int>(onStart.x), static_cast<int>(onStart.y));
            EXPECT_TRUE(colourNear(start, 255, 255, 255, 8)) << describe(start);
            if (std::string(kind) != "lightning") {
                EXPECT_EQ(onPoint, 0) << "the degenerate beam";
            }
            manager.destroyAllSystems();
        }
    }
}

// A sniper or a turret beyond the edge of the screen shoots the player in view: the beam starts
// outside the view and crosses into it. Its particle comes with the first refill (as with the
// shipped beams, the burst holds none), and it must be drawn although its origin is not seen.
TEST_F(ParticleBeamWindowTest, BeamsFromOutsideTheViewAreDrawnWhereTheyCrossIt)
{
    writeFile("data/particles/fromafar.xml", beamDefinitions("initialParticles=\"0\" systemLifeTime=\"0.1\""));
    manager.loadDefinitions("data/particles/fromafar.xml");

    for (const char* kind : beamKinds) {
        SCOPED_TRACE(kind);
        manager.destroyAllSystems();
        // The view reaches about 340 units to each side of the camera on the beams' plane.
        ParticleSystem* beam = start(kind, Vector(-2000, 30, 0.2f), Vector(40, 30, 0.2f), false);
        ParticleSystem* unseen = start(kind, Vector(-2000, 900, 0.2f), Vector(-1500, 900, 0.2f), false);
        const std::vector<WindowPoint> lit = stepAndDraw();
        EXPECT_GT(beam->aliveCount, 0) << "never refilled";
        const std::vector<Segment> segments = segmentsOf(*beam);
        int onBeam = 0;
        for (const WindowPoint& p : lit)
            onBeam += nearAny(p, segments, 8 * pixelsPerUnit() + 2.5) ? 1 : 0;
        // From the left edge to x = 40: well over a hundred pixels.
        EXPECT_GT(onBeam, 100) << lit.size() << " pixels lit";
        EXPECT_EQ(onBeam, static_cast<int>(lit.size())) << "pixels lit away from the beam";
        // A beam wholly off screen still costs nothing to draw.
        EXPECT_EQ(unseen->aliveCount, 0);
    }
}
