#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gameplay/Player.h"
#include "objects/ElectroGrid.h"
#include "objects/Trigger.h"
#include "HazardLevelTest.h"
#include "support/RenderTestSupport.h"

namespace {

// Volumes four units thin, across the path of a player falling at the world's top speed: a step
// of 23.75 units carries the 16-unit player over one in some phases without its being inside at
// the end of any step.
class ThinVolumesTest : public HazardLevelTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        const std::map<std::string, std::string> grid = {
            {"on", "true"}, {"timeon", "1000000"}, {"timeoff", "1000"}, {"pain", "20"}};
        FixtureObject shelf = fixtureObject("default", "shelf", 1000, 208, 100, 2);
        shelf.solid = true;
        return {fixtureObject("water", "water", 100, 200, 100, 4),
                fixtureObject("lava", "lava", 300, 200, 100, 4),
                fixtureObject("electrogrid", "grid", 500, 200, 100, 4, grid),
                fixtureObject("trigger", "wire", 900, 200, 100, 4, {{"untriggertimer", "1000000"}}),
                // Lava under a shelf: a fall stopped on the shelf never reaches it.
                fixtureObject("lava", "underlava", 1000, 200, 100, 4),
                shelf};
    }

    void SetUp() override
    {
        HazardLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        grid = find<ElectroGrid>("grid");
        ASSERT_NE(grid, nullptr);
    }

    // Drops the player at x from 400 + phase at 950 units/s for 400 ms.
    void fall(float x, float phase)
    {
        grid->on = true;
        grid->inverttime = 1e9f;
        standPlayerAt(x, 400 + phase);
        player->health = 50;
        player->nextpaintime = 0;
        sound.plays.clear();
        for (int i = 0; i < 16; ++i) {
            player->vel = Vector(0, -950, 0);
            frame();
        }
    }

    ElectroGrid* grid = nullptr;
};

TEST_F(ThinVolumesTest, AFastFallThroughAThinVolumeTouchesIt)
{
    Trigger* wire = find<Trigger>("wire");
    ASSERT_NE(wire, nullptr);
    // Hundreds of frames: the glow pass is most of a frame's drawing and nothing here looks at it.
    ScopedGameVar bloom("drawbloom", "0");
    struct Case {
        const char* what;
        float x;
        std::function<bool()> touched;
    } cases[] = {
        {"water splashes", 150, [&] { return sound.count(11) == 1; }},
        {"lava burns", 350, [&] { return player->health == 40; }},
        {"the grid shocks", 550, [&] { return player->health == 30; }},
        {"the trigger fires", 950, [&] { return wire->triggered; }},
    };
    for (const Case& c : cases) {
        // Every phase of the fall against the thin volume, 3 units apart over one step's length.
        for (float phase = 0; phase < 24; phase += 3) {
            SCOPED_TRACE(std::string(c.what) + " at phase " + std::to_string(phase));
            wire->triggered = false;
            fall(c.x, phase);
            EXPECT_TRUE(c.touched());
            EXPECT_LT(player->pos.y, 100.0f) << "it fell on through";
        }
    }
}

TEST_F(ThinVolumesTest, AFallStoppedShortOrPassingBesideTouchesNothing)
{
    ScopedGameVar bloom("drawbloom", "0");
    for (float phase = 0; phase < 24; phase += 3) {
        SCOPED_TRACE(phase);
        // Stopped on the shelf two units above the lava.
        fall(1050, phase);
        EXPECT_EQ(player->health, 50);
        EXPECT_GT(player->pos.y, 210.0f);
        // Past the pool's side with a unit to spare.
        fall(91, phase);
        EXPECT_EQ(sound.count(11), 0);
    }
}

} // namespace
