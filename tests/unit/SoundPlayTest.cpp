#include <gtest/gtest.h>

#include <SDL/SDL_mixer.h>

#include <string>
#include <vector>

#include "gameplay/weapons/LightningWeapon.h"
#include "objects/SoundBody.h"
#include "unit/LevelFixtureTest.h"
#include "unit/LevelObjectFixture.h"

// Sound as a player hears it in the running game: real level files, the real rules, real
// SDL_mixer on the dummy driver.

namespace {

const char* const humPath = "data/sounds/ambient/machine_hum.wav";
const char* const dripPath = "data/sounds/ambient/drip.wav";

class SoundPlayTest : public LevelFixtureTest {
protected:
    std::string levelName() const override { return "soundroom"; }
    std::string levelText() const override
    {
        std::vector<FixtureObject> objects = fixtureGround();
        objects.push_back(FixtureObject{"soundbody", "hum", 100, 0, 116, 16, {{"sound", humPath}}});
        // Plays once when the player comes near; far beyond the hum's reach.
        objects.push_back(
            FixtureObject{"soundbody", "drip", 1300, 0, 1316, 16, {{"sound", dripPath}, {"loops", "0"}}});
        // The same file further on, dripping a while.
        objects.push_back(
            FixtureObject{"soundbody", "fardrip", 2000, 0, 2016, 16, {{"sound", dripPath}, {"loops", "5"}}});
        return fixtureLevel(objects);
    }

    SoundBody* hum() { return find<SoundBody>("hum"); }

    // Heard: on a mixer channel and not held.
    static bool heard(int channel) { return channel >= 0 && Mix_Playing(channel) && !Mix_Paused(channel); }
    static bool held(int channel) { return channel >= 0 && Mix_Playing(channel) && Mix_Paused(channel); }

    // Channels playing the hum's sample now.
    int playingHums()
    {
        auto* mixer = dynamic_cast<Sound*>(gameInstance.sound);
        const int sample = mixer ? mixer->findSample(humPath) : -1;
        int n = 0;
        for (int i = 0; mixer && i < Sound::channelCount; ++i)
            n += Mix_Playing(i) && mixer->channels[i]->sampleIndex == sample;
        return n;
    }

    LightningWeapon* lightning() { return dynamic_cast<LightningWeapon*>(player->inventory.weaponAt(9)); }
};

} // namespace

TEST_F(SoundPlayTest, AmbientLoopsHoldWhileTheWorldStandsStillAndGoOnAfter)
{
    ASSERT_TRUE(playUntil(1000, [&] { return hum()->playing; }));
    const int channel = hum()->channel;
    ASSERT_TRUE(heard(channel));

    // The pause and the menu each stand the world still and let it go with the same key.
    for (const char* how : {"pause", "menu"}) {
        SCOPED_TRACE(how);
        const bool menu = std::string(how) == "menu";
        auto toggle = [&] {
            if (menu)
                pressEscape();
            else
                run("pause");
        };
        toggle();
        play(100);
        EXPECT_TRUE(held(channel)) << "the ambient loop played on while the world stood still";
        // The menu's own sounds still play over the held world.
        const int click = gameInstance.sound->playFile("data/sounds/gui/MouseTick.wav", 0, 100);
        EXPECT_TRUE(heard(click));
        // New settings from the menu do not bring the loop back behind it.
        run("soundrestart");
        EXPECT_TRUE(held(channel)) << "a restart in the pause woke the loop";

        toggle();
        play(100);
        EXPECT_TRUE(heard(channel)) << "the loop did not come back when play went on";
        EXPECT_EQ(hum()->channel, channel);
    }

    // A loop the world left before it stood still stays stopped.
    placePlayer(1200, 1);
    play(400);
    ASSERT_EQ(playingHums(), 0);
    run("pause");
    play(50);
    run("pause");
    play(50);
    EXPECT_EQ(playingHums(), 0);
}

TEST_F(SoundPlayTest, TheLightningHumGoesWithTheGunOfAFlyingPlayer)
{
    play(300);
    run("give all");
    run("god");
    run("useitem lightninggun");
    run("+attack");
    play(200);
    ASSERT_NE(lightning(), nullptr);
    const int channel = lightning()->loopChannel;
    ASSERT_TRUE(heard(channel));
    const int nearby = Mix_Volume(channel, -1);
    ASSERT_GT(nearby, 0);

    // 600 units on while the trigger stays held: the gun is with the player, so is its hum.
    for (float x = 100; x <= 600; x += 100) {
        placePlayer(x, 1);
        play(100);
        EXPECT_EQ(lightning()->loopChannel, channel);
        EXPECT_GE(Mix_Volume(channel, -1), nearby - 8) << "the hum stayed where firing began, x " << x;
    }
    run("-attack");
    play(50);
    EXPECT_FALSE(Mix_Playing(channel));
}

TEST_F(SoundPlayTest, ASoundThatEndedLeavesTheNextSoundOnItsChannelAlone)
{
    run("give all");
    run("god");
    placePlayer(1250, 1);
    SoundBody* drip = find<SoundBody>("drip");
    ASSERT_TRUE(playUntil(1000, [&] { return drip->playing; }));
    const int channel = drip->channel;
    // The drop falls once; its channel is free again while the body still counts as playing.
    ASSERT_TRUE(waitForMixer([&] { return !Mix_Playing(channel); }));
    ASSERT_TRUE(drip->playing);

    // The gun's hum takes the first free channel: the drip's.
    run("useitem lightninggun");
    // The switch has its own click; the hum comes after it.
    ASSERT_TRUE(waitForMixer([&] { return !Mix_Playing(channel); }));
    run("+attack");
    play(100);
    ASSERT_EQ(lightning()->loopChannel, channel);
    ASSERT_TRUE(heard(channel));

    // Flying away from the drip while firing.
    for (float x = 1200; x >= 700; x -= 100) {
        placePlayer(x, 1);
        play(50);
    }
    // The drip's next think sees the player gone.
    play(300);
    EXPECT_FALSE(drip->playing);
    EXPECT_TRUE(heard(channel)) << "leaving the drip behind silenced the gun";
    run("-attack");
}

// Two bodies of one file: the first one's drop had ended and the second got its channel, so
// leaving the first halted the second, which then stayed silent while the player stood by it.
TEST_F(SoundPlayTest, LeavingOneOfTwoBodiesOfOneFileLeavesTheOtherPlaying)
{
    run("gravity 0");
    SoundBody* drip = find<SoundBody>("drip");
    SoundBody* farDrip = find<SoundBody>("fardrip");
    ASSERT_TRUE(drip && farDrip);
    placePlayer(1250, 1);
    ASSERT_TRUE(playUntil(1000, [&] { return drip->playing; }));
    const int channel = drip->channel;
    ASSERT_TRUE(waitForMixer([&] { return !Mix_Playing(channel); }));
    ASSERT_TRUE(drip->playing);

    // Within reach of both: the second starts, on the channel the first left free.
    placePlayer(1650, 1);
    ASSERT_TRUE(playUntil(1000, [&] { return farDrip->playing; }));
    ASSERT_EQ(farDrip->channel, channel);

    // Beyond the first one's reach, beside the second.
    placePlayer(2000, 1);
    play(300);
    EXPECT_FALSE(drip->playing);
    EXPECT_TRUE(heard(farDrip->channel)) << "leaving the first drip silenced the second";
}
