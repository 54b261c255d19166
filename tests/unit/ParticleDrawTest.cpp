/*
 * Checks by pixel colour that the particle manager draws into a real 320 by 240 window. SetUp
 * writes two system definitions and their images into a temporary run directory, startAt places a
 * one-particle burst, and drawCentre renders a frame and returns its middle pixel. Red means the
 * particle was drawn, green that its image fell back, black that nothing covered the centre. No
 * test steps the particle clock, so what is drawn is the burst as it was emitted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "presentation/fx/Particle.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

// The real renderer in a window, with the world camera the game uses, over a run directory
// holding a white particle image and a green fallback image.
class ParticleDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // DevIL is started by the renderer, so the window comes before the images.
        window.reset(new RenderWindow(320, 240));
        ASSERT_TRUE(window->ok()) << window->error();
        std::filesystem::create_directories(dir.file("data/particles"));
        std::filesystem::create_directories(dir.file("data/images"));
        ASSERT_TRUE(writeTestImage(dir.file("data/particles/white.png"), 16, 16,
                                   [](int, int) { return Rgba{255, 255, 255, 255}; }));
        ASSERT_TRUE(writeTestImage(dir.file("data/images/fallback.png"), 16, 16,
                                   [](int, int) { return Rgba{0, 255, 0, 255}; }));
        writeFile(dir.file("data/particles/particles.xml"),
                  "<particles>"
                  "<p id=\"red\" texture=\"particles/white.png\" colour=\"255,0,0,255\" dimension=\"64,64\""
                  " endDimension=\"64,64\" initialParticles=\"1\" blendMode=\"2\" particleLifeTime=\"10\"/>"
                  "<p id=\"lost\" texture=\"particles/nowhere.png\" colour=\"255,255,255,255\""
                  " dimension=\"64,64\" endDimension=\"64,64\" initialParticles=\"1\" blendMode=\"2\"/>"
                  "</particles>");
        // The manager is given relative data paths, which resolve inside the temporary directory
        // only from here on, so the switch comes before the definitions are loaded.
        workingDir.reset(new ScopedWorkingDir(dir.path()));
        manager.setRenderer(&window->renderer());
        StdoutCapture quiet;
        manager.init();
        manager.loadDefinitions("data/particles/particles.xml");
    }

    void TearDown() override
    {
        // The manager was given a pointer to the renderer the window owns, so it shuts down while
        // that window still exists.
        manager.shutdown();
        window.reset();
        workingDir.reset();
    }

    // One world picture with only the particles, camera over (0, 0); the colour at the centre.
    Rgba drawCentre()
    {
        Renderer& renderer = window->renderer();
        renderer.beginFrame();
        renderer.setCamera(0, 0, -256);
        manager.draw(&renderer);
        // The middle of the 320 by 240 window, where the camera over (0, 0) puts the world's
        // origin.
        return window->pixel(160, 120);
    }

    ParticleSystem* startAt(const std::string& id, float x, float y)
    {
        StdoutCapture quiet;
        ParticleSystem* system = manager.createSystem(id);
        system->setEndpoints(Vector(x, y, 0), Vector(x, y, 0));
        system->emitInitialBurst();
        return system;
    }

    // Members are destroyed in reverse order, so the directory is declared first to outlast the
    // window, the manager and the change of working directory.
    TempDir dir;
    std::unique_ptr<ScopedWorkingDir> workingDir;
    std::unique_ptr<RenderWindow> window;
    ParticleManager manager;
};

} // namespace

TEST_F(ParticleDrawTest, DrawsItsParticlesInTheWorld)
{
    startAt("red", 0, 0);
    Rgba centre = drawCentre();
    EXPECT_TRUE(colourNear(centre, 255, 0, 0, 8)) << describe(centre);
}

TEST_F(ParticleDrawTest, AnImageThatDoesNotLoadDrawsTheFallback)
{
    ParticleSystem* system = startAt("lost", 0, 0);
    EXPECT_GT(system->textureId, 0);
    EXPECT_EQ(system->textureId, window->renderer().textures().id("data/images/fallback.png"));
    Rgba centre = drawCentre();
    EXPECT_TRUE(colourNear(centre, 0, 255, 0, 8)) << describe(centre);
}

TEST_F(ParticleDrawTest, SystemsOutsideTheViewAreNotDrawn)
{
    ParticleSystem* far = startAt("red", 5000, 0);
    Rgba centre = drawCentre();
    EXPECT_TRUE(colourNear(centre, 0, 0, 0, 8)) << describe(centre);
    Frustum* view = window->renderer().frustum();
    EXPECT_TRUE(ParticleManager::isOutsideFrustum(view, far->origin));
    EXPECT_FALSE(ParticleManager::isOutsideFrustum(view, Vector(0, 0, 2)));

    // The same system is drawn once it may not be culled.
    far->cullable = false;
    // Lifting the culling does not move the particle, so it is put in front of the camera by hand
    // while the system's origin stays at x = 5000.
    far->pool[0]->position.setXYZ(0, 0, 2);
    centre = drawCentre();
    EXPECT_TRUE(colourNear(centre, 255, 0, 0, 8)) << describe(centre);
}

TEST_F(ParticleDrawTest, TexturesAreTakenAgainAfterAReset)
{
    ParticleSystem* system = startAt("red", 0, 0);
    Renderer& renderer = window->renderer();
    renderer.resetTextures();
    // The system keeps its image's id in textureId, so after the reset it has to ask for it again
    // before the next drawing.
    manager.reloadTextures(&renderer);
    EXPECT_EQ(system->textureId, renderer.textures().id("data/particles/white.png"));
    Rgba centre = drawCentre();
    EXPECT_TRUE(colourNear(centre, 255, 0, 0, 8)) << describe(centre);
}
