#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/Switch.h"
#include "objects/TargetGroup.h"
#include "objects/Trigger.h"
#include "objects/WaveController.h"
#include "LevelObjectsTestGame.h"

namespace {

// Bodies that leave the level are never reached by what pointed at them: the sanitizer build
// turns any such call into a failure.
class TriggerRemovalTest : public LevelObjectsTest {
protected:
    std::vector<FixtureObject> objects() const override
    {
        return {fixture("trigger", "trap", 1000, 0, "victim,witness"),
                fixture("switch", "button", 1000, 40, "victim,witness"),
                fixture("targetgroup", "relay", 1000, 80, "victim,witness"),
                fixture("wavecontroller", "waves", 1000, 120, "", {{"wavefile", "data/waves/removal.xml"}}),
                fixture("recorder", "victim", 1100, 0),
                fixture("recorder", "witness", 1100, 40),
                // Listed after its targets, so unloading deletes them first.
                fixture("wavecontroller", "after", 1000, 160, "", {{"wavefile", "data/waves/removal.xml"}})};
    }

    void prepareFiles() override
    {
        writeFile("data/waves/removal.xml", "<wave><event time=\"100\" target=\"victim\"/>"
                                            "<event time=\"300\" target=\"victim\"/>"
                                            "<event time=\"300\" target=\"witness\"/></wave>");
    }

    // The victim dies for good; the world deletes it at the end of the next step.
    void killVictim()
    {
        GameBody* victim = find<GameBody>("victim");
        ASSERT_NE(victim, nullptr);
        victim->numlives = 1;
        victim->showdamage = false;
        victim->die();
        ASSERT_TRUE(victim->cancleanup);
    }
};

TEST_F(TriggerRemovalTest, TargetListsForgetABodyOnceItIsGone)
{
    killVictim();
    frame();
    ASSERT_EQ(findByIdName("victim"), nullptr) << "removed by the world step";

    touchByPlayer(find<Trigger>("trap"));
    touchByPlayer(find<Switch>("button"));
    find<TargetGroup>("relay")->trigger(player);
    EXPECT_EQ(hitNames(), (std::vector<std::string>{"witness", "witness", "witness"}));
    EXPECT_EQ(find<Trigger>("trap")->targetBodies.size(), 1u);
}

TEST_F(TriggerRemovalTest, AKilledBodyIsPassedOverBeforeTheWorldRemovesIt)
{
    killVictim();
    touchByPlayer(find<Trigger>("trap"));
    find<TargetGroup>("relay")->trigger(player);
    EXPECT_EQ(hitNames(), (std::vector<std::string>{"witness", "witness"}));
}

TEST_F(TriggerRemovalTest, WaveEventsForgetABodyOnceItIsGone)
{
    WaveController* waves = find<WaveController>("waves");
    ASSERT_NE(waves, nullptr);
    ASSERT_EQ(waves->events.size(), 3u);
    waves->trigger(nullptr);
    killVictim();
    frame();
    EXPECT_EQ(waves->events.size(), 1u) << "the victim's two events went with it";
    play(600);
    EXPECT_EQ(hitNames(), (std::vector<std::string>{"witness"}));
}

TEST_F(TriggerRemovalTest, UnloadingTheLevelWithEventsPendingReachesNothing)
{
    find<WaveController>("waves")->trigger(nullptr);
    find<WaveController>("after")->trigger(nullptr);
    play(50);
    // Bodies are deleted in list order: one controller goes before its targets, one after.
    run("map fixture");
    ASSERT_TRUE(gameInstance.levelLoaded);
    play(600);
    EXPECT_TRUE(TriggerRecorder::hits().empty()) << "the new level's controller was never triggered";
}

} // namespace
