#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "objects/GameBodyFactory.h"
#include "objects/JumpPad.h"
#include "objects/Teleporter.h"
#include "objects/TeleporterVisual.h"
#include "support/TestFiles.h"
#include "LevelFixtureTest.h"
#include "LevelObjectChecks.h"
#include "LevelObjectFixture.h"

namespace {

const int kTeleportSound = 19;

TEST(TeleporterKinds, FactoryMakesTeleportersAndVisualsThatShotsPass)
{
    for (const char* name : {"teleporter", "teleportervisual"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<GameBody> body = madeByFactory(name);
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->hitFlags.has(kHitFlagShotsPass));
        EXPECT_FALSE(body->showdamage);
    }
    std::unique_ptr<GameBody> visual = madeByFactory("teleportervisual");
    EXPECT_EQ(visual->bodyKind, kTeleporterVisualBodyKind) << "from the constructor on";
    Teleporter teleporter;
    EXPECT_EQ(teleporter.bodyKind, 0) << "set by init";
    teleporter.setParams({{"ChangeVelocity", "true"}, {"EXITVELOCITY", "1,-2,3"}});
    EXPECT_TRUE(teleporter.changevelocity);
    EXPECT_FLOAT_EQ(teleporter.exitvelocity.y, -2.0f);
    EXPECT_FLOAT_EQ(teleporter.exitvelocity.z, 3.0f);
}

std::string teleporterLevel()
{
    std::vector<FixtureObject> objects = fixtureGround();
    // The first name exists nowhere, so the second is the destination.
    objects.push_back({"teleporter", "gate", 200, 0, 240, 60, {}, "nowhere,arrival"});
    objects.push_back({"teleportervisual", "arrival", 892, 300, 908, 316});
    objects.push_back({"teleporter", "lift", 400, 0, 440, 60,
                       {{"changevelocity", "true"}, {"exitvelocity", "0,300,0"}}, "top"});
    objects.push_back({"namedpoint", "top", -400, 200, -384, 216});
    objects.push_back({"teleporter", "broken", 600, 0, 640, 60, {}, "ghost"});
    objects.push_back({"teleporter", "bare", 700, 0, 740, 60});
    // Its destination is killed before anyone steps in.
    objects.push_back({"teleporter", "doomed", 1000, 0, 1040, 60, {}, "victim"});
    // A two-way pair that names each other: each sends the traveller into the other.
    objects.push_back({"teleporter", "west", -300, 0, -260, 60, {}, "east"});
    objects.push_back({"teleporter", "east", 1300, 0, 1340, 60, {}, "west"});
    FixtureObject victim{"debugmoveable", "victim", 1200, 200, 1216, 216};
    victim.mass = 0.0f;
    objects.push_back(victim);
    return fixtureLevel(objects);
}

class TeleporterLevelTest : public LevelFixtureTest {
protected:
    std::string levelName() const override { return "teleporters"; }
    std::string levelText() const override { return teleporterLevel(); }

    // The player walks right from just before the teleporter until it is moved away.
    Vector walkInto(Body* teleporter)
    {
        player->setPosition(Vector(teleporter->pos.x - 40, 9, 0));
        player->vel = Vector(0, 0, 0);
        Body::updateWorldVertices(player);
        for (int i = 0; i < 60; ++i) {
            const Vector before = player->pos;
            player->vel.x = 200.0f;
            frame(25);
            if (distance2D(before, player->pos) > 100.0f)
                return before;
        }
        return player->pos;
    }

    bool touchWith(Teleporter* teleporter, Body* toucher)
    {
        const Vector before = toucher->pos;
        TouchInfo info;
        info.other = toucher;
        info.self = teleporter;
        teleporter->onTouch(&info);
        return !(toucher->pos.x == before.x && toucher->pos.y == before.y);
    }
};

TEST_F(TeleporterLevelTest, PlayerIsMovedToTheFirstExistingTargetWithEffectsAtBothEnds)
{
    Teleporter* gate = find<Teleporter>("gate");
    TeleporterVisual* arrival = find<TeleporterVisual>("arrival");
    ASSERT_TRUE(gate && arrival);
    EXPECT_EQ(gate->bodyKind, kLauncherBodyKind);
    const Vector exit = arrival->pos;
    EXPECT_EQ(effectsAt("teleporter", Vector(exit.x, exit.y, exit.z + 0.2f)), 1) << "the visual's swirl";

    const Vector entry = walkInto(gate);
    ASSERT_TRUE(nearPoint(player->pos, exit, 15.0f)) << "the player is at " << player->pos.toString();
    EXPECT_NEAR(player->pos.x, exit.x, 6.0f) << "sent to the visual, not left at the entry";
    EXPECT_GT(player->vel.x, 100.0f) << "the walk goes on from the destination";
    // Not drawn flying across the level: the drawn place is where the body is.
    EXPECT_TRUE(nearPoint(player->renderpos, player->pos, 6.0f));

    EXPECT_GE(effectsAt("itemrespawn2", Vector(exit.x, exit.y, exit.z + 0.2f)), 1) << "no effect at the exit";
    int entryEffects = 0;
    for (ParticleSystem* system : particleManager.systems) {
        if (system->params && system->params->id == "itemrespawn2" && system->origin.x < 260.0f &&
            system->origin.x > entry.x - 10.0f && std::fabs(system->origin.z - 0.2f) < 1e-4f)
            ++entryEffects;
    }
    EXPECT_GE(entryEffects, 1) << "no effect at the entry";
    EXPECT_GE(soundsAt(kTeleportSound, gate->renderpos), 1);
    EXPECT_GE(soundsAt(kTeleportSound, exit), 1);
}

// A traveller put inside the other teleporter of a pair was sent straight back by it, and back
// again, at every contact: the player was held between the two for good (two effects and two
// sounds at each contact). Now he arrives and walks on; stepping in again takes him back.
TEST_F(TeleporterLevelTest, APairThatNamesEachOtherTakesThePlayerAcrossAndBack)
{
    Teleporter* west = find<Teleporter>("west");
    Teleporter* east = find<Teleporter>("east");
    ASSERT_TRUE(west && east);
    walkInto(west);
    ASSERT_NEAR(player->pos.x, east->pos.x, 15.0f) << "not taken across: " << player->pos.toString();
    for (int i = 0; i < 20; ++i) {
        player->vel.x = 200.0f;
        frame(25);
    }
    EXPECT_GT(player->pos.x, east->pos.x + 40.0f) << "held in the pair at " << player->pos.toString();

    // Back into the east one from its right: over to the west one, and on out of it.
    player->setPosition(Vector(east->pos.x + 50, 9, 0));
    Body::updateWorldVertices(player);
    int sentBack = 0;
    for (int i = 0; i < 40; ++i) {
        const Vector before = player->pos;
        player->vel.x = -200.0f;
        frame(25);
        if (distance2D(before, player->pos) > 100.0f)
            ++sentBack;
    }
    EXPECT_EQ(sentBack, 1);
    EXPECT_LT(player->pos.x, west->pos.x - 40.0f) << "held in the pair at " << player->pos.toString();
}

// On a slow machine the game clock leaps between frames while the world steps on: a player
// standing where the pair put him was sent back at the next frame, and back again.
TEST_F(TeleporterLevelTest, APlayerStandingWhereThePairPutHimStaysThereOnSlowFrames)
{
    Teleporter* west = find<Teleporter>("west");
    Teleporter* east = find<Teleporter>("east");
    ASSERT_TRUE(west && east);
    walkInto(west);
    ASSERT_NEAR(player->pos.x, east->pos.x, 15.0f) << "not taken across: " << player->pos.toString();
    for (int i = 0; i < 8; ++i) {
        player->vel.x = 0.0f;
        frame(400);
        ASSERT_NEAR(player->pos.x, east->pos.x, 15.0f) << "sent on after frame " << i << ": " << player->pos.toString();
    }
    // Stepping out and in again still takes him across.
    player->setPosition(Vector(east->pos.x + 50, 9, 0));
    Body::updateWorldVertices(player);
    for (int i = 0; i < 40 && player->pos.x > 0.0f; ++i) {
        player->vel.x = -200.0f;
        frame(25);
    }
    EXPECT_NEAR(player->pos.x, west->pos.x, 40.0f) << "not taken back: " << player->pos.toString();
}

// The traveller's box and place in the world's tree move with him at once: the contacts and
// queries left in the step found him at the entry, not where he now stands.
TEST_F(TeleporterLevelTest, ATravellerIsFoundWhereHeWasSentInTheSameStep)
{
    Teleporter* gate = find<Teleporter>("gate");
    TeleporterVisual* arrival = find<TeleporterVisual>("arrival");
    ASSERT_TRUE(gate && arrival);
    const auto foundNear = [&](const Vector& at) {
        std::vector<Body*> near;
        gameInstance.quadTree.queryRadius(at, 4.0f, near);
        return std::find(near.begin(), near.end(), player) != near.end();
    };
    player->setPosition(Vector(gate->pos.x - 30, 9, 0));
    player->vel = Vector(150, 0, 0);
    Body::updateWorldVertices(player);
    player->sweepBounds(0.025f);
    gameInstance.quadTree.reinsert(player);
    ASSERT_TRUE(foundNear(player->pos));
    ASSERT_TRUE(touchWith(gate, player));
    EXPECT_TRUE(foundNear(arrival->pos)) << "the player at " << player->pos.toString() << " is not found there";
    EXPECT_FALSE(foundNear(Vector(gate->pos.x - 30, 9, 0))) << "still found at the entry";
}

TEST_F(TeleporterLevelTest, ExitVelocityReplacesTheTravellersSpeed)
{
    Teleporter* lift = find<Teleporter>("lift");
    Body* top = findByIdName("top");
    ASSERT_TRUE(lift && top);
    player->vel = Vector(120, -80, 0);
    ASSERT_TRUE(touchWith(lift, player));
    EXPECT_FLOAT_EQ(player->pos.x, top->pos.x);
    EXPECT_FLOAT_EQ(player->pos.y, top->pos.y);
    EXPECT_FLOAT_EQ(player->oldpos.x, top->pos.x);
    EXPECT_FLOAT_EQ(player->vel.x, 0.0f);
    EXPECT_FLOAT_EQ(player->vel.y, 300.0f);

    // Without "changevelocity" the speed goes along (a moment later: a traveller just put
    // somewhere is not taken on by a teleporter it touches there at once).
    Teleporter* gate = find<Teleporter>("gate");
    play(100);
    player->vel = Vector(0, -250, 0);
    ASSERT_TRUE(touchWith(gate, player));
    EXPECT_FLOAT_EQ(player->vel.y, -250.0f);

    // Triggering a teleporter, as a switch would, does nothing.
    const Vector at = player->pos;
    gate->trigger(nullptr);
    EXPECT_TRUE(nearPoint(player->pos, at, 0.0f));
}

TEST_F(TeleporterLevelTest, WithoutAnExistingDestinationTheTravellerStaysPut)
{
    Teleporter* broken = find<Teleporter>("broken");
    Teleporter* bare = find<Teleporter>("bare");
    Teleporter* doomed = find<Teleporter>("doomed");
    Body* victim = findByIdName("victim");
    ASSERT_TRUE(broken && bare && doomed && victim);
    EXPECT_TRUE(broken->targetBodies.empty());
    EXPECT_FALSE(touchWith(broken, player));
    EXPECT_FALSE(touchWith(bare, player));

    // Killed: marked first, then gone from the level at the end of the step.
    ASSERT_EQ(doomed->targetBodies.size(), 1u);
    gameInstance.killBody(victim);
    EXPECT_FALSE(touchWith(doomed, player)) << "sent to a body on its way out";
    frame(25);
    ASSERT_EQ(findByIdName("victim"), nullptr);
    EXPECT_TRUE(doomed->targetBodies.empty());
    EXPECT_FALSE(touchWith(doomed, player));

    // Walking in through the real world step leaves the player where it walked.
    player->setPosition(Vector(560, 9, 0));
    Body::updateWorldVertices(player);
    for (int i = 0; i < 20; ++i) {
        player->vel.x = 200.0f;
        frame(25);
    }
    EXPECT_GT(player->pos.x, 600.0f);
    EXPECT_LT(player->pos.x, 700.0f);
}

} // namespace
