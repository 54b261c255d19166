#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gameplay/GameBody.h"
#include "unit/EnemyWorldFixture.h"

// Doors push what they meet and nothing stops them, but a body caught between a door and the
// level's fixed ground stays on the ground's side: the door passes over it.

namespace {

using enemytest::attribute;

std::string door(const std::string& idname, float x, float y, float w, float h, const std::string& offset)
{
    return enemytest::levelObject("door", idname, x, y, w, h, true,
                                  attribute("openoffset", offset) + attribute("speed", "100") +
                                      attribute("timeopen", "100000"));
}

// A floor; a door coming down onto a 10-unit ledge; a door sliding towards a 20-unit pillar;
// a door sliding along open floor.
std::string doorwayLevel()
{
    return "<Level><Objects>" + enemytest::levelObject("default", "floor", -400, -40, 3000, 40) +
           enemytest::levelObject("spawnpoint", "start", -300, 0, 16, 16, false, attribute("startpoint", "true")) +
           enemytest::levelObject("default", "ledge", 1000, 100, 100, 10) + door("crusher", 1030, 150, 40, 50, "0,-100") +
           enemytest::levelObject("default", "pillar", 1500, 0, 20, 100) + door("slider", 1400, 0, 40, 60, "200,0") +
           door("sweeper", 2000, 0, 40, 60, "200,0") + enemytest::levelObject("default", "shelf", 700, 100, 100, 10) +
           enemytest::levelObject("alphadoor", "shutter", 730, 112, 40, 60, true,
                                  attribute("startopen", "true") + attribute("timeopen", "100000")) +
           "</Objects></Level>";
}

class DoorPushTest : public RunningGameTest {
protected:
    void prepare() override { writeFile("maps/doorway.xml", doorwayLevel()); }
    void SetUp() override
    {
        RunningGameTest::SetUp();
        if (HasFatalFailure())
            return;
        run("map doorway");
        ASSERT_TRUE(gameInstance.levelLoaded);
        run("god");
    }
};

TEST_F(DoorPushTest, ABodyCaughtAgainstTheGroundStaysAndTheDoorPassesOver)
{
    struct Case {
        const char* door;
        float x, y;                 // where the player stands
        float lowest, rightmost;    // how far the ground lets him go
        float doorX, doorY;         // where the door arrives
    } cases[] = {
        {"crusher", 1050, 118, 117.5f, 1e9f, 1050, 75},
        {"slider", 1480, 8, 7.5f, 1500.5f - 8, 1620, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.door);
        player->setPosition(Vector(c.x, c.y, 0));
        player->vel = Vector(0, 0, 0);
        Body::updateWorldVertices(player);
        play(300);
        auto* moving = dynamic_cast<GameBody*>(findByIdName(c.door));
        ASSERT_NE(moving, nullptr);
        moving->trigger(nullptr);
        float lowest = 1e9f, rightmost = -1e9f;
        for (int i = 0; i < 120; ++i) {
            frame();
            lowest = std::min(lowest, player->pos.y);
            rightmost = std::max(rightmost, player->pos.x);
        }
        EXPECT_GE(lowest, c.lowest) << "pushed into the ground";
        EXPECT_LE(rightmost, c.rightmost) << "pushed through the pillar";
        EXPECT_NEAR(moving->pos.x, c.doorX, 0.01f) << "nothing stops the door";
        EXPECT_NEAR(moving->pos.y, c.doorY, 0.01f);
    }
}

TEST_F(DoorPushTest, ADoorShuttingRoundABodyOnALedgeDoesNotPushItThrough)
{
    // The shut door reaches down to 2 units above the shelf: its nearest way out for the player
    // standing there is down, through the 10-unit shelf.
    player->setPosition(Vector(750, 118, 0));
    player->vel = Vector(0, 0, 0);
    Body::updateWorldVertices(player);
    play(300);
    ASSERT_NEAR(player->pos.y, 118, 0.5f);
    auto* shutter = dynamic_cast<GameBody*>(findByIdName("shutter"));
    ASSERT_NE(shutter, nullptr);
    ASSERT_FALSE(shutter->solid);
    shutter->trigger(nullptr);
    ASSERT_TRUE(shutter->solid);
    float lowest = 1e9f;
    for (int i = 0; i < 120; ++i) {
        frame();
        lowest = std::min(lowest, player->pos.y);
    }
    EXPECT_GE(lowest, 117.5f) << "pushed into the shelf";
}

TEST_F(DoorPushTest, OnOpenGroundTheDoorStillPushesTheBodyAhead)
{
    player->setPosition(Vector(2050, 8, 0));
    player->vel = Vector(0, 0, 0);
    Body::updateWorldVertices(player);
    play(300);
    auto* sweeper = dynamic_cast<GameBody*>(findByIdName("sweeper"));
    ASSERT_NE(sweeper, nullptr);
    sweeper->trigger(nullptr);
    play(3000);
    EXPECT_GE(player->pos.x, 2200.0f + 20 + 8 - 0.5f) << "swept along ahead of the door";
    EXPECT_GE(player->pos.y, 7.5f);
}

} // namespace
