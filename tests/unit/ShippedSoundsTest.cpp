#include <gtest/gtest.h>

#include <SDL/SDL_mixer.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/world/Body.h"
#include "frontend/gui/GUIManager.h"
#include "gameplay/GameBody.h"
#include "gameplay/weapons/FireableWeapon.h"
#include "objects/GameBodyFactory.h"
#include "unit/GameRulesTestGame.h"
#include "unit/LevelObjectFixture.h"

// Every sound the shipped game asks for exists: the real game plays every shipped level and
// every kind of the factory through the real mixer, and each key or file it asked for must
// have a sample from the shipped data.

extern ISound* guiSound;

namespace {

// The real sound, noting what the game asks of it.
class NotingSound : public Sound {
public:
    int playKeyAt(int key, const Vector& pos, int loops) override
    {
        keys[key] += 1;
        return Sound::playKeyAt(key, pos, loops);
    }
    int playKeyOnChannelAt(int key, int channel, const Vector& pos, int loops) override
    {
        keys[key] += 1;
        return Sound::playKeyOnChannelAt(key, channel, pos, loops);
    }
    int playKey(int key, int loops) override
    {
        keys[key] += 1;
        return Sound::playKey(key, loops);
    }
    int playFile(const std::string& path, int loops, int volume) override
    {
        files.insert(path);
        return Sound::playFile(path, loops, volume);
    }
    int playFileAt(const Vector& pos, const std::string& path, int loops, int volume) override
    {
        files.insert(path);
        return Sound::playFileAt(pos, path, loops, volume);
    }
    int playFileOnChannelAt(int channel, const Vector& pos, const std::string& path, int loops, int volume) override
    {
        files.insert(path);
        return Sound::playFileOnChannelAt(channel, pos, path, loops, volume);
    }

    // Key -> how often it was asked for.
    std::map<int, int> keys;
    std::set<std::string> files;
};

class ShippedSoundsTest : public RunningGameTest {
protected:
    void prepare() override
    {
        // The sound the game starts with, replaced before start-up; the menus play through it too.
        delete gameInstance.sound;
        noting = new NotingSound();
        gameInstance.sound = noting;
        guiSound = noting;
        writeFile("maps/kinds.xml", fixtureLevel(fixtureGround()));
    }

    // What was asked for since the last call that has no shipped sample, each with `who`.
    void expectEverySoundShipped(const std::string& who)
    {
        for (const auto& key : noting->keys) {
            auto found = noting->keyMap.find(key.first);
            EXPECT_TRUE(found != noting->keyMap.end() && found->second >= 0)
                << who << " plays sound key " << key.first << ", which data/sounds/sounds.xml does not give a file";
            heardKeys.insert(key.first);
        }
        // A sound body without a file asks for "" and plays nothing, as the level says.
        noting->files.erase("");
        for (const std::string& file : noting->files)
            EXPECT_GE(noting->findSample(file), 0) << who << " plays " << file << ", which is not shipped";
        noting->keys.clear();
        noting->files.clear();
    }

    // Every weapon the player holds, fired once to the right.
    void fireEveryWeapon()
    {
        for (const auto& slot : player->inventory.weapons) {
            if (slot.second) {
                slot.second->resetDelay();
                slot.second->fire(player, player->pos, Vector(1, 0, 0), gameTime());
            }
        }
    }

    // Still in the world (some kinds remove themselves).
    static bool isLive(Body* body)
    {
        for (Body* b : gameInstance.bodies) {
            if (b == body)
                return true;
        }
        return false;
    }

    NotingSound* noting = nullptr;
    std::set<int> heardKeys;
};

} // namespace

TEST_F(ShippedSoundsTest, EveryShippedLevelAndEveryKindPlaysOnlyShippedSounds)
{
    ASSERT_TRUE(noting->enabled) << "the mixer did not open on the dummy driver";
    expectEverySoundShipped("the start-up");

    for (const std::string& file : filesIn("maps")) {
        if (file == "kinds.xml" || file.size() < 5 || file.compare(file.size() - 4, 4, ".xml") != 0)
            continue;
        SCOPED_TRACE(file);
        run("map " + file.substr(0, file.size() - 4));
        ASSERT_TRUE(gameInstance.levelLoaded) << file;
        run("god");
        run("give all");
        // Two volleys, each followed by what they hit.
        for (int t = 0; t < 6; ++t) {
            if (t % 3 == 0)
                fireEveryWeapon();
            frame(100);
        }
        expectEverySoundShipped("maps/" + file);
    }

    // The kinds a few at a time on the player, so that what is touched is touched and what
    // watches sees him; then each one still there is killed.
    run("map kinds");
    ASSERT_TRUE(gameInstance.levelLoaded);
    run("god");
    GameBodyFactory factory;
    factory.registerPrototypes();
    const std::vector<GameBodyFactory::TypeEntry>& table = GameBodyFactory::typeTable();
    const std::size_t group = 10;
    for (std::size_t first = 0; first < table.size(); first += group) {
        std::string names;
        std::vector<Body*> placed;
        for (std::size_t i = first; i < table.size() && i < first + group; ++i) {
            // The player is there already; a second one would belong to the Game for good.
            if (!table[i].make || std::string(table[i].name) == "player")
                continue;
            auto* body = dynamic_cast<GameBody*>(factory.create(table[i].name));
            ASSERT_NE(body, nullptr) << table[i].name;
            names += std::string(" ") + table[i].name;
            body->makeRectangleWhite(24, 24);
            body->setPosition(Vector(player->pos.x + 4.0f * static_cast<float>(i - first), player->pos.y, 0));
            Body::updateWorldVertices(body);
            body->calculateBounds();
            gameInstance.spawnBody(body);
            placed.push_back(body);
        }
        for (int t = 0; t < 5; ++t) {
            frame(100);
            if (t == 2) {
                for (Body* body : placed) {
                    if (isLive(body))
                        dynamic_cast<GameBody*>(body)->trigger(player);
                }
            }
        }
        for (Body* body : placed) {
            auto* living = isLive(body) ? dynamic_cast<GameBody*>(body) : nullptr;
            if (living && living->takedamage)
                living->takeDamage(100000, -1);
        }
        for (int t = 0; t < 5; ++t)
            frame(100);
        expectEverySoundShipped("one of the kinds" + names);
        run("map kinds");
        run("god");
    }

    // The walk reached the sounds it is meant to check.
    for (int key : {0, 1, 2, 4, 5, 16, 17, 19, 21, 22, 23, 37})
        EXPECT_EQ(heardKeys.count(key), 1u) << "sound key " << key << " was never asked for";
}
