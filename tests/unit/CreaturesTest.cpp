#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "objects/enemies/Bacteria.h"
#include "objects/enemies/ChaingunGrunt.h"
#include "objects/enemies/Egg.h"
#include "objects/enemies/EggLayer.h"
#include "objects/enemies/SpawningEnemy.h"
#include "objects/enemies/Swarmer.h"
#include "unit/EnemyWorldFixture.h"

namespace {

using enemytest::EnemyWorldTest;

float distanceBetween(const Body* a, const Body* b)
{
    Vector d = a->pos - b->pos;
    d.w = 0;
    return d.normalise();
}

class Germs : public EnemyWorldTest {};

TEST_F(Germs, ASightedGermSplitsThreeSecondsLaterIntoTwoOfTheNextLevel)
{
    holdPlayerAt(8);
    Bacteria* germ = spawn<Bacteria>("bacteria", 208, 60, 1);
    germ->thinks = false;
    germ->think(0.1f);
    ASSERT_TRUE(germ->splitPending);
    const float splitAt = germ->splitTime;
    EXPECT_NEAR(splitAt - gameTime(), 3000.0f, 1.0f);
    play(2900);
    germ->think(0.1f);
    EXPECT_EQ(all<Bacteria>().size(), 1u);
    play(200);
    holdPlayerAt(8);
    const Vector before = germ->renderpos;
    germ->think(0.1f);
    std::vector<Bacteria*> germs = all<Bacteria>();
    ASSERT_EQ(germs.size(), 2u);
    for (Bacteria* g : germs) {
        EXPECT_EQ(g->level, 2);
        EXPECT_EQ(g->health, 145);
        EXPECT_EQ(g->touchDamage, 6);
        EXPECT_EQ(g->texture, "data/images/bacteria2.png");
    }
    Bacteria* child = germs[0] == germ ? germs[1] : germs[0];
    Vector offset = child->pos - before;
    const float d = offset.normalise();
    EXPECT_GE(d, 16.0f);
    EXPECT_LE(d, 20.0f);
    EXPECT_FALSE(child->splitPending);
}

// One germ kept in sight ends as eight of level 4 and no more; germs of level 0 or below,
// which would never reach the top level, do not split at all.
TEST_F(Germs, SplittingStopsAtLevelFourAndAtTheBudget)
{
    holdPlayerAt(8);
    spawn<Bacteria>("bacteria", 150, 80, 1);
    for (int i = 0; i < 14 * 10; ++i) {
        holdPlayerAt(8);
        for (Bacteria* g : all<Bacteria>()) {
            g->setPosition(Vector(150, 80, 0));
            g->nextTouchDamage = 1e12f;
        }
        frame(100);
    }
    std::vector<Bacteria*> germs = all<Bacteria>();
    EXPECT_EQ(germs.size(), 8u);
    for (Bacteria* g : germs)
        EXPECT_EQ(g->level, 4);
    for (Bacteria* g : germs)
        gameInstance.killBody(g);
    play(50);

    for (int level : {0, -7}) {
        SCOPED_TRACE(level);
        Bacteria* odd = spawn<Bacteria>("bacteria", 150, 80, level);
        play(8000);
        EXPECT_EQ(all<Bacteria>().size(), 1u);
        EXPECT_EQ(odd->level, level);
        gameInstance.killBody(odd);
        play(50);
    }

    // A crowd just under the budget grows to the budget and no further.
    for (int i = 0; i < Bacteria::kMaxGerms - 2; ++i)
        spawn<Bacteria>("bacteria", 100 + (i % 8) * 20, 60 + (i / 8) * 20, 1);
    play(4000);
    EXPECT_EQ(all<Bacteria>().size(), static_cast<size_t>(Bacteria::kMaxGerms));
    for (Bacteria* g : all<Bacteria>())
        g->split();
    EXPECT_EQ(all<Bacteria>().size(), static_cast<size_t>(Bacteria::kMaxGerms)) << "a full level splits no more";
}

TEST_F(Germs, BitesEveryHalfSecondStopsAtEachBiteAndLetsThePlayerThrough)
{
    holdPlayerAt(8);
    Bacteria* germ = spawn<Bacteria>("bacteria", 8, 8, 4);
    germ->thinks = false;
    germ->vel.setXYZ(30, 0, 0);
    int bites = 0;
    int last = player->health;
    float pushed = 0;
    for (int i = 0; i < 80; ++i) {
        holdPlayerAt(8);
        germ->setPosition(Vector(8, 8, 0));
        frame();
        pushed = std::max(pushed, std::fabs(player->pos.x - 8));
        if (player->health < last) {
            ++bites;
            EXPECT_EQ(last - player->health, 10) << "level 4 bites for 10";
            EXPECT_TRUE(germ->vel.isZero()) << "stops dead at a bite";
            germ->vel.setXYZ(30, 0, 0);
        }
        last = player->health;
    }
    // 2 s in contact: a bite at once and one after each further 500 ms.
    EXPECT_GE(bites, 4);
    EXPECT_LE(bites, 5);
    EXPECT_FALSE(germ->canCollideWith(player));
    EXPECT_LT(pushed, 0.01f) << "the player passes through germs";

    // A germ behind another enemy still sees the player.
    Bacteria* hunter = spawn<Bacteria>("bacteria", 208, 12, 4);
    ChaingunGrunt* shield = spawn<ChaingunGrunt>("chaingungrunt", 108, 12, 2);
    shield->thinks = false;
    hunter->thinks = false;
    hunter->vel.setXYZ(0, 0, 0);
    hunter->think(0.1f);
    EXPECT_LT(hunter->vel.x, 0) << "steers at the player";
}

class Eggs : public EnemyWorldTest {};

TEST_F(Eggs, ALayerLaysAtOnceThenEveryDelayUpToThreeAndReplacesTheLost)
{
    holdPlayerAt(8);
    EggLayer* layer = spawn<EggLayer>("egglayer", 1200, 300, 1);
    EXPECT_EQ(layer->health, 250);
    play(50);
    ASSERT_EQ(layer->children.size(), 1u);
    // 400 units from the player: it simply drops, 8 units from the centre.
    Egg* first = dynamic_cast<Egg*>(layer->children.front());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->owner, layer);
    play(2400);
    EXPECT_EQ(layer->children.size(), 1u);
    play(200);
    EXPECT_EQ(layer->children.size(), 2u);
    play(5000);
    EXPECT_EQ(layer->children.size(), 3u);
    EXPECT_NEAR(first->pos.y, 8, 1) << "eggs fall to the ground even far from the player";
    EXPECT_FALSE(layer->canCollideWith(first));

    first->takeDamage(100000, DamageType::railgun);
    EXPECT_EQ(layer->numalive, 2);
    play(2600);
    EXPECT_EQ(layer->numalive, 3);
    EXPECT_EQ(all<Swarmer>().size(), 0u) << "a destroyed egg releases nothing";
}

TEST_F(Eggs, AnEggThrownAtASeenPlayerStartsOutsideTheLayerAndFliesAtHim)
{
    holdPlayerAt(8);
    EggLayer* layer = spawn<EggLayer>("egglayer", 208, 40, 1);
    layer->thinks = false;
    layer->think(0.1f);
    ASSERT_EQ(layer->children.size(), 1u);
    Egg* egg = dynamic_cast<Egg*>(layer->children.front());
    // Clear of the 32 by 32 layer, on the player's side, moving at him at 300.
    EXPECT_LT(egg->pos.x + 8, layer->pos.x - 16);
    Vector towards = player->pos - egg->pos;
    towards.normalise();
    Vector heading = egg->vel;
    EXPECT_NEAR(heading.normalise(), 300.0f, 0.5f);
    EXPECT_GT(heading.dot(towards), 0.99f);
}

TEST_F(Eggs, ASeenEggCracksAndHatchesFiveSwarmersThatChaseAndDieOfAge)
{
    holdPlayerAt(8);
    Egg* egg = spawn<Egg>("egg", 158, 8, 2);
    egg->thinks = false;
    egg->think(0.05f);
    EXPECT_TRUE(egg->cracked);
    EXPECT_EQ(egg->texture, "data/images/eggcracked2.png");
    holdPlayerAt(-400);
    frame(500);
    egg->think(0.05f);
    EXPECT_TRUE(all<Swarmer>().empty());
    frame(600);
    egg->think(0.05f);
    EXPECT_TRUE(egg->cancleanup) << "hatched, even with the player gone";
    std::vector<Swarmer*> swarmers = all<Swarmer>();
    ASSERT_EQ(swarmers.size(), 5u);
    for (Swarmer* s : swarmers) {
        EXPECT_EQ(s->level, 2);
        EXPECT_EQ(s->touchDamage, 15);
        EXPECT_EQ(s->owner, nullptr);
        const float d = distanceBetween(s, egg);
        EXPECT_GE(d, 1.9f);
        EXPECT_LE(d, 8.1f);
    }

    // They chase the player while they see him, pass through each other, and die after 7 s.
    holdPlayerAt(8);
    const float start = swarmers[0]->pos.x;
    play(600);
    EXPECT_LT(swarmers[0]->pos.x, start) << "closing in";
    EXPECT_FALSE(swarmers[0]->canCollideWith(swarmers[1]));
    play(7000);
    EXPECT_TRUE(all<Swarmer>().empty());
}

// A cracked egg hatches whatever the player does; a save game taken while it was cracked
// brought it back whole, to lie there until he came back.
TEST_F(Eggs, ACrackedEggSavedAndLoadedStillHatchesOnTime)
{
    holdPlayerAt(8);
    Egg* egg = spawn<Egg>("egg", 158, 8, 2);
    egg->idname = "cracking";
    play(100);
    ASSERT_TRUE(egg->cracked);
    const float hatchTime = egg->hatchTime;
    ASSERT_NO_FATAL_FAILURE(saveAndReload("cracked"));
    egg = dynamic_cast<Egg*>(findByIdName("cracking"));
    ASSERT_NE(egg, nullptr);
    EXPECT_TRUE(egg->cracked);
    EXPECT_FLOAT_EQ(egg->hatchTime, hatchTime);
    EXPECT_EQ(egg->texture, "data/images/eggcracked2.png");
    // The player gone out of its sight: it hatches all the same.
    player->notarget = true;
    play(1200);
    EXPECT_EQ(all<Swarmer>().size(), 5u);
    EXPECT_EQ(all<Egg>().size(), 0u);
}

// A save that counts the layer's eggs wrong (less than none), one whose egg did not come back,
// or one with a limit past any level's: the layer lays up to its limit of eggs really there.
TEST_F(Eggs, ALoadedLayerCountsTheEggsThatCameBack)
{
    struct Case {
        const char* name;
        const char* numalive;
        const char* maxalive;
        bool dropAnEgg;
        int limit;
    };
    const Case cases[] = {{"fewer than none counted", "-5", "3", false, 3},
                          {"an egg that did not come back", "3", "3", true, 3},
                          // It goes on laying, one egg a think, up to the limit of the game.
                          {"a limit past any level's", "3", "2147483647", false, SpawningEnemy::kMaxAliveLimit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        holdPlayerAt(8);
        EggLayer* layer = spawn<EggLayer>("egglayer", 700, 100, 1);
        layer->idname = "layer";
        layer->params = {{"spawndelay", "0"}};
        layer->setParams(layer->params);
        play(600);
        ASSERT_EQ(all<Egg>().size(), 3u);
        saveAs("counted");
        std::string text = readFile("saves/counted.xml");
        std::smatch counts;
        ASSERT_TRUE(std::regex_search(text, counts, std::regex("<P idname=\"layer\"[^]*? (numalive=\"3\" maxalive=\"3\")")));
        text.replace(counts.position(1), counts.length(1),
                     std::string("numalive=\"") + c.numalive + "\" maxalive=\"" + c.maxalive + "\"");
        if (c.dropAnEgg)
            text = std::regex_replace(text, std::regex("<P idname=\"[^\"]*\" type=\"egg\">[^]*?</P>"), "",
                                      std::regex_constants::format_first_only);
        writeFile("saves/counted.xml", text);
        run("loadgame counted");
        ASSERT_TRUE(gameInstance.levelLoaded);
        layer = dynamic_cast<EggLayer*>(findByIdName("layer"));
        ASSERT_NE(layer, nullptr);
        holdPlayerAt(8);
        play(800);
        const int eggs = static_cast<int>(all<Egg>().size());
        EXPECT_EQ(layer->numalive, eggs);
        EXPECT_EQ(layer->maxalive, c.limit);
        if (c.limit == 3) {
            EXPECT_EQ(eggs, 3);
        }
        // The next case starts in a fresh arena.
        run("map arena");
        play(100);
    }
}

// A save whose swarmer has no death time (written before it was saved) or one far beyond a
// swarmer's life: either way it lives at most one whole life from its first think after the load.
TEST_F(Eggs, ALoadedSwarmerLivesAtMostOneWholeLife)
{
    struct Case {
        const char* name;
        const char* deathTime;
    };
    const Case cases[] = {{"no death time", nullptr}, {"a death time past any life", "1e30"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        holdPlayerAt(-300);
        Swarmer* swarmer = spawn<Swarmer>("swarmer", 600, 100, 1);
        swarmer->idname = "old";
        play(300);
        saveAs("aged");
        std::string text = readFile("saves/aged.xml");
        const std::regex saved(" lifeend=\"[^\"]*\"");
        ASSERT_TRUE(std::regex_search(text, saved));
        text = std::regex_replace(text, saved, c.deathTime ? std::string(" lifeend=\"") + c.deathTime + "\"" : "");
        writeFile("saves/aged.xml", text);
        run("loadgame aged");
        ASSERT_TRUE(gameInstance.levelLoaded);
        swarmer = dynamic_cast<Swarmer*>(findByIdName("old"));
        ASSERT_NE(swarmer, nullptr);
        holdPlayerAt(-300);
        play(300);
        // Its life runs from its first think after the load.
        EXPECT_LE(swarmer->deathTime - gameTime(), Swarmer::kLifetime);
        EXPECT_GT(swarmer->deathTime - gameTime(), Swarmer::kLifetime - 300.0f);
    }
}

TEST_F(Eggs, AnEggFarOrHiddenStaysWholeAndSwarmersBumpOnlyIntoTheLevel)
{
    holdPlayerAt(8);
    Egg* far = spawn<Egg>("egg", 258, 8, 1);
    play(300);
    EXPECT_FALSE(far->cracked) << "250 units is too far";
    Body* wall = block(100, 40, 16, 120, true);
    Egg* hidden = spawn<Egg>("egg", 150, 8, 1);
    play(500);
    EXPECT_FALSE(hidden->cracked) << "behind a wall";
    gameInstance.killBody(wall);

    Swarmer* swarmer = spawn<Swarmer>("swarmer", 600, 200, 1);
    struct Case {
        Body* other;
        bool collides;
    };
    Body plain;
    const Case cases[] = {{&plain, true}, {far, false}, {player, false}, {swarmer, false}};
    for (const Case& c : cases)
        EXPECT_EQ(swarmer->canCollideWith(c.other), c.collides) << c.other->type;
}

} // namespace
