#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/app/Game.h"
#include "core/app/GameResourceBundle.h"
#include "core/console/CommandInterpreter.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/console/Console.h"
#include "core/input/InputManager.h"
#include "core/util/BasicTimer.h"
#include "core/world/Body.h"
#include "frontend/gui/GUIManager.h"
#include "gameplay/GameplayInput.h"
#include "gameplay/IGameplay.h"
#include "presentation/render/IRenderer.h"
#include "support/NullRenderer.h"
#include "support/TestFiles.h"

namespace {

std::vector<Body*> filedBodies(QuadTree* node)
{
    std::vector<Body*> all(node->bodies);
    for (QuadTree* child : node->children) {
        std::vector<Body*> more = filedBodies(child);
        all.insert(all.end(), more.begin(), more.end());
    }
    return all;
}

// A body that runs a test's code from the hooks the world step calls, and reports its deletion.
class ProbeBody : public Body {
public:
    explicit ProbeBody(std::set<const Body*>* deletedBodies = nullptr) : deleted(deletedBodies) {}
    ~ProbeBody() override
    {
        if (deleted)
            deleted->insert(this);
    }

    void update(float) override
    {
        if (onUpdate)
            onUpdate();
    }
    void think(float) override
    {
        ++thinkCount;
        if (onThink)
            onThink();
    }
    void onTouch(TouchInfo*) override
    {
        ++touchCount;
        if (onTouchHook)
            onTouchHook();
    }

    std::set<const Body*>* deleted;
    std::function<void()> onUpdate;
    std::function<void()> onThink;
    std::function<void()> onTouchHook;
    int thinkCount = 0;
    int touchCount = 0;
};

// Game rules reduced to what the world step relies on: a step counter, Body::update and
// Body::think of every body, and a hook after each step.
class StepRules : public IGameplay {
public:
    explicit StepRules(Game& g) : game(g) {}

    bool init(GameResourceBundle* resources) override
    {
        bundle.reset(resources);
        return true;
    }
    bool shutdown() override
    {
        bundle.reset();
        return true;
    }
    Body* createBody(const std::string&) override { return nullptr; }
    BodyFactory* getBodyFactory() override { return nullptr; }
    void preStep() override { ++preSteps; }
    void update(float dt) override
    {
        ++steps;
        for (Body* body : game.bodies) {
            body->update(dt);
            if (body->thinks)
                body->think(dt);
        }
    }
    void postStep() override
    {
        if (afterStep)
            afterStep();
    }
    void respawnPlayer(const std::string&, const std::string&) override {}
    void clearSpawnPoints() override {}
    void draw(IRenderer*, float) override {}
    void drawHud(IRenderer*, float) override { ++hudDraws; }
    SpawnPoint* findNearestSpawnPoint(Body*) override { return nullptr; }
    SpawnPoint* findActiveSpawnPoint() override { return nullptr; }
    GameInput* createInput() override { return nullptr; }
    void setScreenSize(int, int) override {}
    void writeState(TiXmlElement*) override {}
    void readState(TiXmlElement*) override {}
    void beforeSave() override {}
    void tickClock() override {}
    void pauseClocks() override { ++clockPauses; }
    void resumeClocks() override { ++clockResumes; }

    Game& game;
    std::unique_ptr<GameResourceBundle> bundle;
    std::function<void()> afterStep;
    int steps = 0;
    int preSteps = 0;
    int hudDraws = 0;
    int clockPauses = 0;
    int clockResumes = 0;
};

// The Game without a window: nothing is initialised, the clock is the test's, and the world is a
// square of 4096 units around the origin with the player at its centre.
class GameWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearGameVars();
        defineGameVar("frustumcull", "0", "");
        defineGameVar("gravity", "0", "");
        setTickSource([this] { return ticks; });
        game.lookUpVariables();
        game.quadTree.build(Vector(0, 0, 0), 4096.0f, 2);
        rules = new StepRules(game);
        game.setGameplay(rules);

        player = makeBox(0, 0, 16, 16, 100);
        player->bodyKind = 1;
        game.setPlayer(player);
        addToWorld(player);
    }

    void TearDown() override
    {
        game.deleteGameplay();
        game.deleteAllBodies();
        game.bodies.clear();
        game.activeBodies.clear();
        game.deleteSubsystems();
        setTickSource(nullptr);
        clearGameVars();
    }

    ProbeBody* makeBox(float x, float y, float w, float h, float mass)
    {
        ProbeBody* body = new ProbeBody(&deleted);
        body->makeRectangleWhite(w, h);
        body->setPosition(Vector(x, y, 0));
        Body::updateWorldVertices(body);
        body->mass = mass;
        body->invMass = mass > 0 ? 1.0f / mass : 0.0f;
        body->calculateBounds();
        return body;
    }

    void addToWorld(Body* body)
    {
        game.addBody(body, body != player);
        game.addActiveBody(body);
        game.quadTree.insert(body);
    }

    // One frame of the given length, as the main loop's running frame advances the world.
    void frame(float milliseconds)
    {
        ticks += milliseconds;
        game.updateTicks();
        game.updateWorld();
    }

    bool isListed(const Body* body) const
    {
        for (const Body* b : game.bodies)
            if (b == body)
                return true;
        for (const Body* b : game.activeBodies)
            if (b == body)
                return true;
        return false;
    }

    float ticks = 0.0f;
    std::set<const Body*> deleted;
    Game game;
    StepRules* rules = nullptr;
    ProbeBody* player = nullptr;
};

struct FrameCase {
    const char* name;
    std::vector<float> frameMs;
    std::vector<int> stepsAfterEach;
};

void PrintTo(const FrameCase& c, std::ostream* os)
{
    *os << c.name;
}

class GameStepCountTest : public GameWorldTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(GameStepCountTest, FixedStepsFollowTheFrameTime)
{
    const FrameCase& c = GetParam();
    for (std::size_t i = 0; i < c.frameMs.size(); ++i) {
        frame(c.frameMs[i]);
        EXPECT_EQ(rules->steps, c.stepsAfterEach[i]) << "after frame " << i;
    }
    EXPECT_EQ(rules->preSteps, rules->steps);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, GameStepCountTest,
    ::testing::Values(FrameCase{"ThreeTenthsIsTenSteps", {300}, {10}},
                      FrameCase{"OneStepFrame", {25, 25, 25}, {1, 2, 3}},
                      FrameCase{"ShortFramesGather", {10, 10, 10}, {0, 0, 1}},
                      FrameCase{"QuarterSecondIsTenSteps", {250}, {10}},
                      // Time beyond the cap is lost, not carried into the next frame.
                      FrameCase{"CapDropsTheRest", {1000, 10, 10}, {10, 10, 10}},
                      FrameCase{"LeftoverCarriesOver", {30, 30}, {1, 2}},
                      FrameCase{"NoTimeNoStep", {0}, {0}}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST_F(GameWorldTest, ClockGoingBackwardsLosesNoGatheredTime)
{
    frame(20);
    ticks -= 500;
    game.updateTicks();
    game.updateWorld();
    EXPECT_EQ(rules->steps, 0);
    frame(5);
    EXPECT_EQ(rules->steps, 1);
}

TEST_F(GameWorldTest, RenderPositionsAreInterpolatedBetweenTheLastTwoSteps)
{
    ProbeBody* mover = makeBox(100, 0, 4, 4, 1);
    mover->vel.setXYZ(40, 0, 0);
    addToWorld(mover);
    ProbeBody* nonMass = makeBox(-100, 0, 4, 4, 0);
    nonMass->nonmassmover = true;
    nonMass->constantvelocity.setXYZ(0, 80, 0);
    addToWorld(nonMass);
    ProbeBody* wall = makeBox(300, 0, 4, 4, 0);
    wall->renderpos.setXYZ(7, 7, 7);
    addToWorld(wall);

    frame(35); // one step, 0.4 of a step left over
    EXPECT_FLOAT_EQ(mover->oldpos.x, 100.0f);
    EXPECT_FLOAT_EQ(mover->pos.x, 101.0f);
    EXPECT_NEAR(mover->renderpos.x, 100.4f, 1e-4);
    EXPECT_NEAR(nonMass->renderpos.y, 0.8f, 1e-4);
    // Immovable bodies keep whatever render position they had.
    EXPECT_FLOAT_EQ(wall->renderpos.x, 7.0f);

    frame(10); // no step: drawn further between the same two positions
    EXPECT_EQ(rules->steps, 1);
    EXPECT_NEAR(mover->renderpos.x, 100.8f, 1e-4);
}

// The rules may change the active list after the last step of a frame: the render positions
// are then worked out for the list as the frame leaves it, not as the step found it.
struct ListChangeCase {
    const char* name;
    bool removeOne;
    bool spawnOne;
};

class GameRenderListTest : public GameWorldTest, public ::testing::WithParamInterface<ListChangeCase> {};

TEST_P(GameRenderListTest, RenderPositionsCoverTheListAsTheFrameLeavesIt)
{
    const ListChangeCase& c = GetParam();
    ProbeBody* mover = makeBox(100, 0, 4, 4, 1);
    mover->vel.setXYZ(40, 0, 0);
    addToWorld(mover);
    ProbeBody* leaving = makeBox(200, 0, 4, 4, 1);
    addToWorld(leaving);
    ProbeBody* joining = makeBox(50, 0, 4, 4, 1);
    joining->oldpos.setXYZ(40, 0, 0);
    bool spawned = false;
    rules->afterStep = [&] {
        if (c.removeOne && leaving) {
            // Gone for good: the sanitizer build reports any later look at it.
            game.removeBodyNow(leaving);
            delete leaving;
            leaving = nullptr;
        }
        if (c.spawnOne && !spawned) {
            game.spawnBody(joining);
            spawned = true;
        }
    };

    frame(35); // one step, 0.4 of a step left over
    EXPECT_EQ(rules->steps, 1);
    EXPECT_NEAR(mover->renderpos.x, 100.4f, 1e-4);
    if (c.spawnOne) {
        EXPECT_NEAR(joining->renderpos.x, 44.0f, 1e-4);
    } else {
        EXPECT_FLOAT_EQ(joining->renderpos.x, 50.0f);
        delete joining;
    }
}

INSTANTIATE_TEST_SUITE_P(
    AfterTheLastStep, GameRenderListTest,
    ::testing::Values(ListChangeCase{"BodyRemoved", true, false}, ListChangeCase{"BodySpawned", false, true},
                      ListChangeCase{"OneRemovedOneSpawned", true, true}),
    [](const ::testing::TestParamInfo<ListChangeCase>& info) { return std::string(info.param.name); });

TEST_F(GameWorldTest, GravityPullsEveryActiveBodyWithMassByItsMultiplier)
{
    defineGameVar("gravity", "-100", "");
    ProbeBody* light = makeBox(100, 0, 4, 4, 2);
    ProbeBody* floating = makeBox(200, 0, 4, 4, 2);
    floating->gravitymultiplier = 0.5f;
    ProbeBody* wall = makeBox(300, 0, 4, 4, 0);
    for (Body* b : {static_cast<Body*>(light), static_cast<Body*>(floating), static_cast<Body*>(wall)})
        addToWorld(b);

    frame(25);
    EXPECT_FLOAT_EQ(light->vel.y, -2.5f);
    EXPECT_FLOAT_EQ(floating->vel.y, -1.25f);
    EXPECT_FLOAT_EQ(wall->vel.y, 0.0f);
    EXPECT_FLOAT_EQ(player->vel.y, -2.5f);
}

TEST_F(GameWorldTest, BodiesFarFromThePlayerNeitherMoveNorCollide)
{
    defineGameVar("gravity", "-100", "");
    ProbeBody* farAway = makeBox(800, 0, 16, 16, 1);
    farAway->alwaysActive = false;
    farAway->vel.setXYZ(-40, 0, 0);
    ProbeBody* farOther = makeBox(805, 0, 16, 16, 1);
    farOther->alwaysActive = false;
    ProbeBody* near = makeBox(0, 700, 4, 4, 1);
    near->alwaysActive = false;
    near->vel.setXYZ(40, 0, 0);
    for (Body* b : {static_cast<Body*>(farAway), static_cast<Body*>(farOther), static_cast<Body*>(near)})
        addToWorld(b);

    frame(100);
    EXPECT_EQ(rules->steps, 4);
    // At 800 units it is out of range: it keeps gathering velocity but stands still and, with its
    // overlapping neighbour also out of range, nothing tests the pair.
    EXPECT_FLOAT_EQ(farAway->pos.x, 800.0f);
    EXPECT_FLOAT_EQ(farAway->vel.x, -40.0f);
    EXPECT_FLOAT_EQ(farAway->vel.y, -10.0f);
    EXPECT_EQ(farAway->touchCount, 0);
    EXPECT_EQ(farOther->touchCount, 0);
    EXPECT_GT(near->pos.x, 0.0f);

    // Once the player comes within range the stored velocity is applied.
    player->setPosition(Vector(1, 0, 0));
    player->mass = 0; // the player stays put from here on
    frame(25);
    EXPECT_LT(farAway->pos.x, 800.0f);
    EXPECT_GT(farAway->touchCount, 0);
}

TEST_F(GameWorldTest, WithoutAPlayerOnlyAlwaysActiveBodiesMove)
{
    ProbeBody* enemy = makeBox(100, 0, 4, 4, 1);
    enemy->alwaysActive = false;
    enemy->vel.setXYZ(40, 0, 0);
    ProbeBody* crate = makeBox(-100, 0, 4, 4, 1);
    crate->vel.setXYZ(40, 0, 0);
    addToWorld(enemy);
    addToWorld(crate);
    game.setPlayer(nullptr);

    frame(25);
    EXPECT_FLOAT_EQ(enemy->pos.x, 100.0f);
    EXPECT_FLOAT_EQ(crate->pos.x, -99.0f);
    game.setPlayer(player);
}

TEST_F(GameWorldTest, BodiesKilledDuringAStepAreDeletedByThatStep)
{
    ProbeBody* selfKiller = makeBox(100, 0, 4, 4, 1);
    ProbeBody* victim = makeBox(200, 0, 4, 4, 1);
    ProbeBody* thinker = makeBox(300, 0, 4, 4, 1);
    // Two bodies that overlap, so they touch in the first step; one ends itself on contact.
    ProbeBody* mine = makeBox(400, 0, 8, 8, 0);
    ProbeBody* walker = makeBox(407, 0, 8, 8, 1);
    walker->vel.setXYZ(-200, 0, 0);
    for (Body* b : {static_cast<Body*>(selfKiller), static_cast<Body*>(victim), static_cast<Body*>(thinker),
                    static_cast<Body*>(mine), static_cast<Body*>(walker)})
        addToWorld(b);

    // A body later in the list kills one that comes before it, and another ends itself.
    selfKiller->onUpdate = [this, selfKiller] { game.killBody(selfKiller); };
    thinker->thinks = true;
    thinker->onThink = [this, victim] { game.killBody(victim); };
    mine->onTouchHook = [this, mine] { game.killBody(mine); };

    frame(25);
    EXPECT_EQ(rules->steps, 1);
    for (const Body* b : {static_cast<const Body*>(selfKiller), static_cast<const Body*>(victim),
                          static_cast<const Body*>(mine)}) {
        EXPECT_EQ(deleted.count(b), 1u);
        EXPECT_FALSE(isListed(b));
    }
    EXPECT_EQ(deleted.count(thinker), 0u);
    EXPECT_EQ(deleted.count(walker), 0u);
    EXPECT_GE(walker->touchCount, 1);
    for (Body* b : filedBodies(&game.quadTree)) {
        EXPECT_NE(b, static_cast<Body*>(victim));
        EXPECT_NE(b, static_cast<Body*>(mine));
    }
}

// Thousands of movers, so that the passes look ahead in the active list, while touch handlers
// take bodies just ahead of the mover out of the world at once (and delete them) or kill them
// for the update pass: every pass must drop what it saw ahead. (Under the sanitizer build a
// look at a deleted body is a fault.)
TEST_F(GameWorldTest, CrowdsLosingBodiesInTheMiddleOfAPassStepSafely)
{
    constexpr int kPairs = 2200;
    std::vector<ProbeBody*> firsts, seconds;
    for (int i = 0; i < kPairs; ++i) {
        // Two overlapping boxes per place, well away from the player.
        const float x = -1900.0f + 40.0f * static_cast<float>(i % 47);
        const float y = 100.0f + 40.0f * static_cast<float>(i / 47);
        ProbeBody* a = makeBox(x, y, 8, 8, 1);
        ProbeBody* b = makeBox(x + 6, y, 8, 8, 1);
        addToWorld(a);
        addToWorld(b);
        firsts.push_back(a);
        seconds.push_back(b);
    }
    ASSERT_GT(game.activeBodies.size(), 4096u);
    std::set<const Body*> gone, killed;
    for (int i = 0; i + 1 < kPairs; ++i) {
        ProbeBody* a = firsts[static_cast<std::size_t>(i)];
        ProbeBody* nextFirst = firsts[static_cast<std::size_t>(i + 1)];
        ProbeBody* nextSecond = seconds[static_cast<std::size_t>(i + 1)];
        // A touch of a takes the body out of the world and deletes it at once.
        auto removeNow = [this, &gone](ProbeBody* victim) {
            return [this, victim, &gone] {
                if (gone.count(victim) || deleted.count(victim))
                    return;
                gone.insert(victim);
                game.removeBodyNow(victim);
                delete victim;
            };
        };
        if (i % 3 == 0) {
            // The next pair's first body, two places after a in the list, or its second, three
            // places after.
            a->onTouchHook = removeNow(i % 6 == 0 ? nextFirst : nextSecond);
        } else if (i % 3 == 2) {
            // The update pass deletes the next pair's second body in its turn.
            a->onTouchHook = [this, nextSecond, &gone, &killed] {
                if (!gone.count(nextSecond) && !killed.count(nextSecond) && !deleted.count(nextSecond)) {
                    killed.insert(nextSecond);
                    game.killBody(nextSecond);
                }
            };
        }
    }

    for (int i = 0; i < 3; ++i)
        frame(25);
    EXPECT_EQ(rules->steps, 3);
    EXPECT_GT(gone.size(), 600u);
    EXPECT_GT(killed.size(), 600u);
    std::size_t listed = 0;
    for (const Body* b : game.activeBodies) {
        EXPECT_EQ(deleted.count(b), 0u);
        ++listed;
    }
    EXPECT_EQ(listed, 1u + 2u * kPairs - gone.size() - killed.size());
    for (const Body* b : killed)
        EXPECT_EQ(deleted.count(b), 1u);
}

// The world step as it tests pairs in a small world, whatever the size of its crowd.
class PairByPairGame : public Game {
public:
    void collideBody(Body* mover, float dt) override
    {
        candidateBodies.clear();
        QuadTree::queryCandidates(&quadTree, mover, candidateBodies, dt);
        for (std::size_t i = 0; i < candidateBodies.size(); ++i)
            ::collideBodies(candidateBodies[i], mover, dt);
    }
};

// A crowd's collision pass goes its own way for speed (it looks ahead in the list, the pair
// tests keep no shape records, and whatever it keeps of the bodies it has read must not go
// stale): with piles of plain crates, whose contacts change them for the movers after them,
// and handlers that push crates of other piles, it ends bit for bit where the plain
// pair-by-pair pass ends.
TEST_F(GameWorldTest, CrowdsCollideAsPairByPair)
{
    auto run = [this](Game& world) {
        ticks = 0.0f;
        world.lookUpVariables();
        world.quadTree.build(Vector(0, 0, 0), 4096.0f, 2);
        std::vector<Body*> all;
        auto add = [&](Body* body) {
            world.addBody(body, true);
            world.addActiveBody(body);
            world.quadTree.insert(body);
            all.push_back(body);
        };
        constexpr int kPiles = 1100;
        std::vector<Body*> firstOfPile;
        for (int pile = 0; pile < kPiles; ++pile) {
            const float x = -1900.0f + 30.0f * static_cast<float>(pile % 120);
            const float y = -1900.0f + 30.0f * static_cast<float>(pile / 120);
            for (int k = 0; k < 4; ++k) {
                // Overlapping, moving into each other, and some deep enough to be pushed apart.
                Body* crate = k == 3 && pile % 4 == 0 ? makeBox(0, 0, 6, 6, 2) : new Body();
                if (crate->localVertices.empty())
                    crate->makeRectangleWhite(6, 6);
                crate->setPosition(Vector(x + 2.5f * static_cast<float>(k % 2), y + 4.0f * static_cast<float>(k / 2), 0));
                Body::updateWorldVertices(crate);
                crate->setLevelMass(1.0f + static_cast<float>(k));
                crate->vel.setXY(static_cast<float>((pile * 7 + k * 13) % 41 - 20), static_cast<float>(k % 3) * -15.0f);
                crate->calculateBounds();
                add(crate);
                if (k == 0)
                    firstOfPile.push_back(crate);
            }
        }
        // A touched probe shoves the first crate of a pile far down the list, and of one just
        // after it: crates whose copies an earlier mover of this pass may have taken.
        for (std::size_t i = 0; i < all.size(); ++i) {
            ProbeBody* probe = dynamic_cast<ProbeBody*>(all[i]);
            if (!probe)
                continue;
            const std::size_t pile = i / 4;
            Body* far = firstOfPile[(pile + 37) % firstOfPile.size()];
            Body* near = firstOfPile[(pile + 1) % firstOfPile.size()];
            probe->onTouchHook = [far, near] {
                far->vel.x += 3.0f;
                near->pos.y -= 0.5f;
            };
        }
        EXPECT_GT(world.activeBodies.size(), 4096u);
        for (int i = 0; i < 4; ++i) {
            ticks += 25.0f;
            world.updateTicks();
            world.updateWorld();
        }
        std::vector<std::uint32_t> bits;
        for (const Body* body : all) {
            for (float v : {body->pos.x, body->pos.y, body->vel.x, body->vel.y}) {
                std::uint32_t b;
                std::memcpy(&b, &v, sizeof b);
                bits.push_back(b);
            }
        }
        world.deleteAllBodies();
        world.bodies.clear();
        world.activeBodies.clear();
        world.deleteSubsystems();
        return bits;
    };
    Game crowd;
    PairByPairGame reference;
    const std::vector<std::uint32_t> got = run(crowd);
    const std::vector<std::uint32_t> expected = run(reference);
    ASSERT_EQ(got.size(), expected.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        differing += got[i] != expected[i];
    EXPECT_EQ(differing, 0u) << "of " << got.size() << " figures";
}

TEST_F(GameWorldTest, BodiesKilledBetweenStepsWaitForTheNextStep)
{
    ProbeBody* late = makeBox(100, 0, 4, 4, 1);
    addToWorld(late);
    rules->afterStep = [this, late] { game.killBody(late); };

    frame(25);
    EXPECT_EQ(deleted.count(late), 0u);
    EXPECT_TRUE(late->cancleanup);
    EXPECT_TRUE(isListed(late));

    rules->afterStep = nullptr;
    frame(25);
    EXPECT_EQ(deleted.count(late), 1u);
    EXPECT_FALSE(isListed(late));
}

TEST_F(GameWorldTest, DeletedBodyLeavesNoPointerBehind)
{
    ProbeBody* door = makeBox(100, 0, 4, 4, 1);
    ProbeBody* switchBody = makeBox(200, 0, 4, 4, 1);
    ProbeBody* relay = makeBox(300, 0, 4, 4, 1);
    for (Body* b : {static_cast<Body*>(door), static_cast<Body*>(switchBody), static_cast<Body*>(relay)})
        addToWorld(b);
    switchBody->addTarget(door);
    relay->addTarget(door);
    relay->addTarget(switchBody);
    game.visibleBodies.push_back(door);

    game.killBody(door);
    frame(25);
    ASSERT_EQ(deleted.count(door), 1u);
    EXPECT_TRUE(switchBody->targetBodies.empty());
    ASSERT_EQ(relay->targetBodies.size(), 1u);
    EXPECT_EQ(relay->targetBodies[0], switchBody);
    EXPECT_TRUE(game.visibleBodies.empty());
    for (Body* b : game.candidateBodies)
        EXPECT_NE(b, static_cast<Body*>(door));
}

TEST_F(GameWorldTest, ThePlayerSurvivesTheCleanUpWhateverItsFlags)
{
    player->cancleanup = true;
    frame(25);
    EXPECT_EQ(deleted.count(player), 0u);
    EXPECT_TRUE(isListed(player));
    EXPECT_FALSE(player->cancleanup);

    // Also a player of another kind, as a plain body from a factory would be.
    player->bodyKind = 0;
    player->cancleanup = true;
    frame(25);
    EXPECT_EQ(deleted.count(player), 0u);
    game.deleteAllBodies();
    EXPECT_EQ(deleted.count(player), 0u);
    EXPECT_TRUE(isListed(player));
}

TEST_F(GameWorldTest, DeleteAllBodiesKeepsOnlyThePlayer)
{
    ProbeBody* a = makeBox(100, 0, 4, 4, 1);
    ProbeBody* wall = makeBox(200, 0, 4, 4, 0);
    addToWorld(a);
    game.addBody(wall, true); // level geometry that is never stepped
    game.quadTree.insert(wall);
    wall->addTarget(a);

    game.deleteAllBodies();
    EXPECT_EQ(deleted.size(), 2u);
    ASSERT_EQ(game.bodies.size(), 1u);
    EXPECT_EQ(game.bodies.front(), player);
    ASSERT_EQ(game.activeBodies.size(), 1u);
    EXPECT_EQ(game.activeBodies.front(), player);
    EXPECT_EQ(filedBodies(&game.quadTree), std::vector<Body*>{player});
}

TEST_F(GameWorldTest, SpawnAndRemoveNow)
{
    ProbeBody* first = makeBox(100, 0, 4, 4, 1);
    ProbeBody* second = makeBox(200, 0, 4, 4, 1);
    game.spawnBody(first);
    game.spawnBody(second);
    EXPECT_EQ(first->autoid, 2);
    EXPECT_EQ(second->autoid, 3);
    EXPECT_EQ(game.nextBodyId, 4);
    EXPECT_TRUE(isListed(first));
    ASSERT_NE(first->quadTreeNode, nullptr);

    game.visibleBodies.push_back(first);
    game.candidateBodies.push_back(first);
    game.removeBodyNow(first);
    EXPECT_FALSE(isListed(first));
    EXPECT_EQ(first->quadTreeNode, nullptr);
    EXPECT_TRUE(game.visibleBodies.empty());
    EXPECT_TRUE(game.candidateBodies.empty());
    EXPECT_EQ(deleted.count(first), 0u);
    delete first; // detached bodies belong to the caller

    // Removing a body that is not there changes nothing.
    std::size_t before = game.activeBodies.size();
    ProbeBody stranger;
    game.removeBodyNow(&stranger);
    EXPECT_EQ(game.activeBodies.size(), before);
}

// The same small scene, with falling crates landing on a floor and on each other.
struct SceneState {
    std::uint64_t hash = 1469598103934665603ull;
    int steps = 0;
    float heroY = 0.0f;
};

void mixFloat(std::uint64_t& hash, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        hash ^= (bits >> (8 * i)) & 0xffu;
        hash *= 1099511628211ull;
    }
}

class DeterminismTest : public GameWorldTest {
protected:
    SceneState runScene(float frameMs, int steps)
    {
        Game sceneGame;
        sceneGame.lookUpVariables();
        defineGameVar("gravity", "-100", "");
        StepRules* sceneRules = new StepRules(sceneGame);
        sceneGame.setGameplay(sceneRules);

        std::vector<Body*> scene;
        auto box = [&](float x, float y, float w, float h, float mass, float vx) {
            Body* b = makeBox(x, y, w, h, mass);
            b->vel.setXYZ(vx, 0, 0);
            scene.push_back(b);
            return b;
        };
        Body* hero = box(0, 40, 16, 16, 100, 0);
        hero->bodyKind = 1;
        sceneGame.setPlayer(hero);
        box(0, -20, 400, 20, 0, 0); // the floor
        box(-60, 10, 12, 12, 5, 30);
        box(-40, 60, 12, 12, 5, -10);
        box(40, 30, 20, 10, 20, 0);
        box(42, 80, 8, 8, 1, -25);
        sceneGame.quadTree.buildAround(scene, 2);
        for (Body* b : scene) {
            sceneGame.addBody(b, b != hero);
            sceneGame.addActiveBody(b);
            sceneGame.quadTree.insert(b);
        }

        float sceneTicks = ticks;
        setTickSource([&sceneTicks] { return sceneTicks; });
        sceneGame.updateTicks();
        sceneGame.updateTicks();
        while (sceneRules->steps < steps) {
            sceneTicks += frameMs;
            sceneGame.updateTicks();
            sceneGame.updateWorld();
        }

        SceneState state;
        state.steps = sceneRules->steps;
        state.heroY = hero->pos.y;
        for (Body* b : sceneGame.bodies) {
            for (float v : {b->pos.x, b->pos.y, b->vel.x, b->vel.y})
                mixFloat(state.hash, v);
        }
        setTickSource([this] { return ticks; });
        sceneGame.deleteGameplay();
        sceneGame.deleteAllBodies();
        sceneGame.bodies.clear();
        sceneGame.activeBodies.clear();
        sceneGame.deleteSubsystems(); // deletes the hero as the player
        return state;
    }
};

TEST_F(DeterminismTest, TheSameSceneStepsToBitIdenticalState)
{
    SceneState first = runScene(25, 80);
    SceneState second = runScene(25, 80);
    ASSERT_EQ(first.steps, 80);
    // The hero has fallen onto the floor and rests there, so contacts took part.
    EXPECT_LT(first.heroY, 20.0f);
    EXPECT_GT(first.heroY, -10.0f);
    EXPECT_EQ(first.hash, second.hash);

    // Frames of another length give the same states after the same number of steps: the step
    // never reads the frame time.
    SceneState sliced = runScene(7, 80);
    ASSERT_EQ(sliced.steps, 80);
    EXPECT_EQ(first.hash, sliced.hash);

    // And the scene does move: after more steps the state differs.
    SceneState longer = runScene(25, 81);
    EXPECT_NE(first.hash, longer.hash);
}

TEST_F(GameWorldTest, PausedTimeNeverReachesTheWorld)
{
    frame(20);
    game.pause();
    EXPECT_TRUE(game.paused);
    EXPECT_EQ(rules->clockPauses, 1);
    ticks += 5000; // paused frames do not advance the timer
    game.unpause();
    EXPECT_FALSE(game.paused);
    EXPECT_EQ(rules->clockResumes, 1);
    // The first running frame after the pause sees only its own time.
    frame(20);
    EXPECT_EQ(rules->steps, 1);
    EXPECT_NEAR(game.frameSeconds(), 0.02, 1e-9);
}

struct CommandCase {
    const char* name;
    std::vector<std::string> commands;
    bool paused;
    bool mapView;
};

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

class GamePauseCommandTest : public GameWorldTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(GamePauseCommandTest, PauseAndMapCommands)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    clearCommands();
    game.registerCommands();
    for (const std::string& command : GetParam().commands) {
        commandBuffer += command;
        executeCommandBuffer();
    }
    EXPECT_EQ(game.paused, GetParam().paused);
    EXPECT_EQ(game.mapView, GetParam().mapView);
    clearCommands();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, GamePauseCommandTest,
    ::testing::Values(CommandCase{"PauseTwiceResumes", {"pause", "pause"}, false, false},
                      CommandCase{"ShowMapPauses", {"+showmap"}, true, true},
                      CommandCase{"ReleaseShowMapResumes", {"+showmap", "-showmap"}, false, false},
                      CommandCase{"PauseWhileMapShownKeepsTheMap", {"+showmap", "pause"}, false, true},
                      CommandCase{"ShowMapWhilePausedStaysPaused", {"pause", "+showmap"}, true, true},
                      // Letting go of the map resumes only the pause the map made: a player who
                      // paused and glanced at the map finds his game still paused.
                      CommandCase{"AGlanceAtTheMapKeepsThePlayersPause", {"pause", "+showmap", "-showmap"}, true, false},
                      CommandCase{"ReleaseWithoutPressKeepsAPause", {"pause", "-showmap"}, true, false},
                      CommandCase{"PausedAgainWhileTheMapIsShown", {"+showmap", "pause", "pause", "-showmap"}, true, false},
                      CommandCase{"ReleaseAfterTheMapsPauseEnded", {"+showmap", "pause", "-showmap"}, false, false}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// The map key held down while the menu or the console takes the keys: its release goes there,
// yet the game comes back neither paused nor in the map view.
class MapHeldAwayTest : public GameWorldTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MapHeldAwayTest, TheMapIsLetGoWhenPlayLosesTheKeys)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    clearCommands();
    game.registerCommands();
    // Wired as the game's start-up wires it.
    InputManager& input = game.inputManager;
    input.keymap = {{9, "TAB"}, {27, "ESCAPE"}, {96, "`"}};
    input.setGUITarget(game.guiManager);
    input.setConsoleTarget(game.console);
    input.registerTarget("gui", game.guiManager);
    input.registerTarget("console", game.console);
    input.setGUIShownFlag(&game.guiManager->shown);
    input.setLevelFlags(&game.levelActive, &game.levelLoaded);
    game.gameplayInput = new GameplayInput();
    game.gameplayInput->registerCommands();
    game.gameplayInput->binds["tab"] = "+showmap";
    input.setGameTarget(game.gameplayInput);
    input.registerTarget("game", game.gameplayInput);
    game.levelLoaded = true;
    game.levelActive = true;
    game.guiManager->shown = false;
    input.setCurrentTarget("game");

    const int away = std::string(GetParam()) == "menu" ? 27 : 96;
    input.onKeyDown(true, 9, 9);
    ASSERT_TRUE(game.paused);
    ASSERT_TRUE(game.mapView);
    input.onKeyDown(true, away, 0);
    input.onKeyUp(away, away);
    input.onKeyUp(9, 9);
    if (away == 27)
        input.hideGUI();
    else
        input.onKeyDown(true, 96, '`');
    EXPECT_EQ(input.currentTarget, "game");
    EXPECT_FALSE(game.paused);
    EXPECT_FALSE(game.mapView);
    clearCommands();
}

INSTANTIATE_TEST_SUITE_P(Away, MapHeldAwayTest, ::testing::Values("menu", "console"));

// Records the frame's renderer calls; draws nothing.
class FrameRenderer : public NullRenderer {
public:
    FrameRenderer()
    {
        windowWidth = 1000;
        windowHeight = 700;
    }

    std::vector<std::string> calls;
    int screenshots = 0;
    void note(const std::string& call) { calls.push_back(call); }

    bool beginFrame() override
    {
        note("beginFrame");
        return true;
    }
    bool endFrame() override
    {
        note("endFrame");
        return true;
    }
    void begin2D() override { note("begin2D"); }
    void end2D() override { note("end2D"); }
    void colour4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override
    {
        note("colour " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + "," +
             std::to_string(a));
    }
    void drawImage(float x, float y, float z, float w, float h, const std::string& path, bool, bool) override
    {
        drawImageSimple(x, y, z, w, h, path);
    }
    void drawImageSimple(float x, float y, float, float w, float h, const std::string& path) override
    {
        note("image " + path + " " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) +
             " " + std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)));
    }
    void drawFps() override { note("drawFps"); }
    void takeScreenshot() override
    {
        note("takeScreenshot");
        ++screenshots;
    }
    void takePicture(bool movieFrame) override { note(movieFrame ? "takePicture movie" : "takePicture screenshot"); }
};

class GameFrameTest : public GameWorldTest {
protected:
    void SetUp() override
    {
        GameWorldTest::SetUp();
        delete game.renderer;
        recorder = new FrameRenderer();
        game.renderer = recorder;
        game.guiManager->shown = false;
        game.levelLoaded = true;
        game.levelActive = true;
    }

    void runFrame(float milliseconds)
    {
        ticks += milliseconds;
        game.runFrame();
    }

    FrameRenderer* recorder = nullptr;
};

TEST_F(GameFrameTest, RunningFrameSwapsBeforeItSteps)
{
    runFrame(25);
    // After the step the scene is drawn; the crosshair's 2-D pass is all this recorder sees of it.
    std::vector<std::string> expected = {"begin2D",    "end2D",   "drawFps", "endFrame",
                                         "beginFrame", "begin2D", "colour 255,255,255,255", "end2D"};
    EXPECT_EQ(recorder->calls, expected);
    EXPECT_EQ(game.frameCount, 1);
    EXPECT_EQ(rules->steps, 1);
    EXPECT_EQ(rules->hudDraws, 1);

    // An inactive level is neither stepped nor given frame time beyond the timer.
    game.levelActive = false;
    runFrame(25);
    EXPECT_EQ(rules->steps, 1);
    EXPECT_EQ(rules->hudDraws, 2);
}

TEST_F(GameFrameTest, PausedFrameDrawsThePausedPictureAndHoldsTheTimer)
{
    runFrame(25);
    game.pause();
    recorder->calls.clear();
    float now = game.timer.now;
    runFrame(1000);
    EXPECT_EQ(game.timer.now, now);
    EXPECT_EQ(rules->steps, 1);
    // The world is drawn where it stands (the crosshair pass), then the paused picture over it.
    std::vector<std::string> expected = {"begin2D",
                                         "end2D",
                                         "drawFps",
                                         "endFrame",
                                         "beginFrame",
                                         "begin2D",
                                         "colour 255,255,255,255",
                                         "end2D",
                                         "begin2D",
                                         "colour 255,255,255,150",
                                         "image data/images/paused.png 372,318 256x64",
                                         "end2D"};
    EXPECT_EQ(recorder->calls, expected);
    EXPECT_EQ(rules->hudDraws, 2);
}

TEST_F(GameFrameTest, MovieFramesKeepTheirPaceAndDropTheRemainder)
{
    defineGameVar("movierecord", "25", "");
    std::vector<int> shots;
    for (int i = 0; i < 6; ++i) {
        runFrame(30);
        shots.push_back(recorder->screenshots);
    }
    // 30 ms frames against a 40 ms period: a frame once 60 ms have gathered, then from zero again.
    // The movie clock runs on the frame time measured before this frame's tick.
    EXPECT_EQ(shots, (std::vector<int>{0, 0, 1, 1, 2, 2}));
    EXPECT_FALSE(game.screenshotPending);

    // While paused the timer stands still and each frame adds the last running frame's time.
    game.pause();
    for (int i = 0; i < 4; ++i)
        runFrame(1000);
    EXPECT_EQ(recorder->screenshots, 4);
}

TEST_F(GameFrameTest, ScreenshotCommandShootsBeforeTheNextSwap)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    clearCommands();
    game.registerCommands();
    commandBuffer += "screenshot";
    executeCommandBuffer();
    EXPECT_TRUE(game.screenshotPending);
    runFrame(25);
    EXPECT_FALSE(game.screenshotPending);
    std::vector<std::string> expected = {"begin2D",    "end2D",   "drawFps", "takePicture screenshot", "endFrame",
                                         "beginFrame", "begin2D", "colour 255,255,255,255", "end2D"};
    EXPECT_EQ(recorder->calls, expected);
    clearCommands();
}

// F12 while a movie is recorded: the player asked for a screenshot and gets one, with its
// line, while the movie keeps its own frames, both from the same picture when they fall together.
TEST_F(GameFrameTest, AScreenshotDuringARecordingIsAScreenshot)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.path());
    clearCommands();
    game.registerCommands();
    defineGameVar("movierecord", "25", "");
    runFrame(30);
    runFrame(30);
    recorder->calls.clear();
    commandBuffer += "screenshot";
    executeCommandBuffer();
    runFrame(30);
    auto count = [this](const std::string& call) {
        return std::count(recorder->calls.begin(), recorder->calls.end(), call);
    };
    EXPECT_EQ(count("takePicture screenshot"), 1);
    EXPECT_EQ(count("takeScreenshot"), 1) << "the movie frame due in the same frame";
    EXPECT_EQ(recorder->screenshots, 1);

    recorder->calls.clear();
    commandBuffer += "screenshot";
    executeCommandBuffer();
    runFrame(30);
    EXPECT_EQ(count("takePicture screenshot"), 1);
    EXPECT_EQ(count("takeScreenshot"), 0) << "no movie frame is due yet";
    clearCommands();
}

} // namespace
