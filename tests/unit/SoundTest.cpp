#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "presentation/sound/Sound.h"
#include "support/TestFiles.h"

namespace {

const char* const defsPath = "data/sounds/sounds.xml";
const char* const pistolPath = "data/sounds/weapons/pistol.wav";
const char* const loopPath = "data/sounds/weapons/lightning_loop.wav";

// Runs against the shipped run directory with the real mixer on SDL's dummy driver.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << "SDL audio could not start: " << SDL_GetError();
        copyGameDir(dir.path());
        workingDir = std::make_unique<ScopedWorkingDir>(dir.path());
        clearCommands();
        clearGameVars();
        loadGameVars("data/gamevars.xml");
        console = std::make_unique<Console>();
        sound = std::make_unique<Sound>();
    }

    void TearDown() override
    {
        if (sound)
            sound->shutdown();
        sound.reset();
        console.reset();
        clearCommands();
        clearGameVars();
        workingDir.reset();
        SDL_Quit();
        if (deviceLost)
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        deviceLost = false;
    }

    // No sound device at all: SDL's audio starts again, when the mixer opens, with a driver
    // that does not exist.
    void loseDevice()
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "nosuchdevice", 1);
        deviceLost = true;
    }

    void restoreDevice()
    {
        // SDL counts its audio as started after an open that found no driver.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        deviceLost = false;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    }

    void start()
    {
        ASSERT_TRUE(sound->init());
        sound->loadSoundDefs(defsPath);
    }

    std::vector<std::string> consoleTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& line : console->lines)
            texts.push_back(line->text);
        return texts;
    }

    int countConsole(const std::string& text) const
    {
        int n = 0;
        for (const std::string& t : consoleTexts())
            n += t == text;
        return n;
    }

    // Key 1 on a sample of its own, played looped so that it still plays at the next update.
    int loopedKey(int volume, bool positional)
    {
        EXPECT_TRUE(sound->registerKeyWith(1, -1, volume, positional, "data/sounds/ambient/machine_hum.wav"));
        return 1;
    }

    bool deviceLost = false;
    TempDir dir;
    std::unique_ptr<ScopedWorkingDir> workingDir;
    std::unique_ptr<Console> console;
    std::unique_ptr<Sound> sound;
};

TEST_F(SoundTest, ShippedDefinitionsLoadEveryKeyWithItsSettings)
{
    StdoutCapture out;
    start();
    std::string log = out.text();
    EXPECT_NE(log.find("Audio Format: 32784\n"), std::string::npos);
    EXPECT_EQ(log.find("Couldn't find sound"), std::string::npos) << log;
    EXPECT_EQ(log.find("Audio: Tried"), std::string::npos) << log;

    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(defsPath));
    int records = 0;
    for (const TiXmlElement* e = doc.FirstChildElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        ++records;
        int id = std::atoi(e->Attribute("id"));
        SCOPED_TRACE("key " + std::to_string(id));
        ASSERT_EQ(sound->keyMap.count(id), 1u);
        int index = sound->keyMap[id];
        ASSERT_GE(index, 0);
        ASSERT_LT(index, static_cast<int>(sound->samples.size()));
        const SoundSample* s = sound->samples[index];
        EXPECT_EQ(sound->findSample(e->Attribute("path")), index);
        EXPECT_EQ(s->key, id);
        EXPECT_EQ(s->channel, std::atoi(e->Attribute("channel")));
        EXPECT_EQ(s->volume, std::atoi(e->Attribute("volume")));
        EXPECT_EQ(s->positional, std::string(e->Attribute("positional")) == "true");
        EXPECT_NE(s->chunk, nullptr);
    }
    EXPECT_EQ(records, 43);
    EXPECT_EQ(sound->keyMap.size(), 43u);
    EXPECT_EQ(sound->samples.size(), 43u);
    // The channels the reserved-channel keys rely on.
    EXPECT_EQ(sound->samples[sound->keyMap[28]]->channel, 8);
    EXPECT_EQ(sound->samples[sound->keyMap[37]]->channel, 7);
}

TEST_F(SoundTest, DefinitionsShareSamplesReplaceKeysAndSkipIncompleteRecords)
{
    ASSERT_TRUE(sound->init());
    writeFile(dir.file("data/sounds/mine.xml"),
              "<defs>\n"
              "  <sound id=\"1\" path=\"data/sounds/world/bounce1.wav\" channel=\"3\" volume=\"50\" positional=\"true\"/>\n"
              "  <other id=\"2\" path=\"data/sounds/world/bounce1.wav\" channel=\"-1\" volume=\"100\" positional=\"false\"/>\n"
              "  <sound id=\"3\" path=\"data/sounds/world/bounce2.wav\" channel=\"-1\" volume=\"100\" positional=\"TRUE\"/>\n"
              "  <sound id=\"3\" path=\"data/sounds/world/switch.wav\" channel=\"-1\" volume=\"90\" positional=\"true\"/>\n"
              "  <sound id=\"4\" path=\"data/sounds/world/missing.wav\" channel=\"-1\" volume=\"100\" positional=\"true\"/>\n"
              "  <sound id=\"5\" channel=\"-1\" volume=\"100\" positional=\"true\"/>\n"
              "  <sound id=\"6\" path=\"data/sounds/world/teleport.wav\"/>\n"
              "</defs>\n");
    StdoutCapture out;
    sound->loadSoundDefs("data/sounds/mine.xml");
    std::string log = out.text();

    // Key 2 reuses the sample loaded for key 1, with key 1's settings.
    ASSERT_EQ(sound->keyMap.at(1), sound->keyMap.at(2));
    const SoundSample* shared = sound->sample("data/sounds/world/bounce1.wav");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->channel, 3);
    EXPECT_EQ(shared->volume, 50);
    EXPECT_TRUE(shared->positional);

    // The later record for key 3 wins; the earlier sample stays loaded, and "TRUE" is not "true".
    EXPECT_EQ(sound->keyMap.at(3), sound->findSample("data/sounds/world/switch.wav"));
    ASSERT_NE(sound->sample("data/sounds/world/bounce2.wav"), nullptr);
    EXPECT_FALSE(sound->sample("data/sounds/world/bounce2.wav")->positional);

    EXPECT_EQ(sound->keyMap.at(4), -1);
    EXPECT_NE(log.find("Couldn't find sound: data/sounds/world/missing.wav\n"), std::string::npos) << log;
    EXPECT_EQ(sound->playKey(4, 0), -1);
    EXPECT_EQ(sound->playKeyAt(4, Vector(), 0), -1);

    EXPECT_EQ(sound->keyMap.count(5), 0u);
    EXPECT_NE(log.find("Sound def without id or path skipped"), std::string::npos) << log;

    const SoundSample* defaulted = sound->sample("data/sounds/world/teleport.wav");
    ASSERT_NE(defaulted, nullptr);
    EXPECT_EQ(defaulted->channel, -1);
    EXPECT_EQ(defaulted->volume, 100);
    EXPECT_FALSE(defaulted->positional);

    EXPECT_EQ(sound->samples.size(), 4u);
}

TEST_F(SoundTest, BadDefinitionsAreReportedWithTheFileTheLineAndTheSound)
{
    ASSERT_TRUE(sound->init());
    struct Case {
        const char* element;
        const char* message; // expected on standard output, "" for none
    };
    const Case cases[] = {
        {"<sound id=\"1\" path=\"data/sounds/world/nothere.wav\" channel=\"-1\" volume=\"100\" positional=\"true\"/>",
         "data/sounds/bad.xml line 2: <sound id=\"1\"> names a sound file that could not be loaded: "
         "data/sounds/world/nothere.wav"},
        {"<sound id=\"2\" path=\"data/sounds/world/bounce1.wav\" volum=\"50\"/>",
         "data/sounds/bad.xml line 3: <sound id=\"2\"> unknown attribute \"volum\" ignored"},
        {"<sound id=\"seven\" path=\"data/sounds/world/bounce2.wav\"/>",
         "data/sounds/bad.xml line 4: <sound id=\"seven\"> \"id\" is not a whole number, sound skipped"},
        {"<sound id=\"3\" path=\"data/sounds/world/switch.wav\" channel=\"any\" volume=\"loud\"/>",
         "data/sounds/bad.xml line 5: <sound id=\"3\"> \"channel\" \"any\" is not a whole number, using -1"},
        {"<sound id=\"4\" path=\"data/sounds/world/teleport.wav\" positional=\"yes\"/>",
         "data/sounds/bad.xml line 6: <sound id=\"4\"> \"positional\" \"yes\" is neither true nor false, using false"},
        {"<sound id=\"5\" path=\"data/sounds/world/jumppad.wav\" volume=\"-40\"/>",
         "data/sounds/bad.xml: <sound> \"volume\" -40 is out of range 0..1000, using 0"},
        {"<sound id=\"6\" path=\"data/sounds/world/grid_on.wav\" volume=\"99999999999\" channel=\"900\"/>",
         "data/sounds/bad.xml: <sound> \"channel\" 900 is out of range -1..255, using 255"},
        {"<sound id=\"7\" path=\"data/sounds/world/grid_off.wav\" channel=\" 2 \" volume=\"+80\" positional=\"false\"/>", ""},
    };
    std::string xml = "<defs>\n";
    for (const Case& c : cases)
        xml += std::string(c.element) + "\n";
    writeFile(dir.file("data/sounds/bad.xml"), xml + "</defs>\n");
    StdoutCapture out;
    sound->loadSoundDefs("data/sounds/bad.xml");
    const std::string log = out.text();
    for (const Case& c : cases) {
        if (*c.message) {
            EXPECT_NE(log.find(std::string(c.message) + "\n"), std::string::npos) << c.element << "\n" << log;
        }
    }
    EXPECT_NE(log.find("<sound id=\"3\"> \"volume\" \"loud\" is not a whole number, using 100\n"), std::string::npos);
    EXPECT_EQ(log.find("id=\"7\""), std::string::npos) << "a good sound was reported\n" << log;

    // What the game makes of them: a slip in an id leaves the explosion key alone, the rest play.
    EXPECT_EQ(sound->keyMap.count(0), 0u);
    EXPECT_EQ(sound->keyMap.at(1), -1);
    const SoundSample* words = sound->sample("data/sounds/world/switch.wav");
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->channel, -1);
    EXPECT_EQ(words->volume, 100);
    EXPECT_EQ(sound->sample("data/sounds/world/jumppad.wav")->volume, 0);
    EXPECT_EQ(sound->sample("data/sounds/world/grid_on.wav")->volume, 1000);
    const SoundSample* spaced = sound->sample("data/sounds/world/grid_off.wav");
    EXPECT_EQ(spaced->channel, 2);
    EXPECT_EQ(spaced->volume, 80);
    for (int key = 2; key <= 7; ++key)
        EXPECT_GE(sound->keyMap.at(key), 0) << key;
}

TEST_F(SoundTest, MissingFilesAreReportedAndRetried)
{
    ASSERT_TRUE(sound->init());
    {
        StdoutCapture out;
        sound->loadSoundDefs("data/sounds/nothere.xml");
        EXPECT_NE(out.text().find("Could not load sound defs file: data/sounds/nothere.xml\n"), std::string::npos);
    }
    EXPECT_TRUE(sound->keyMap.empty());
    EXPECT_EQ(sound->playKey(0, 0), -1);

    StdoutCapture out;
    EXPECT_EQ(sound->playFile("data/sounds/gone.wav", 0, 100), -1);
    EXPECT_EQ(sound->playFileOnChannelAt(-1, Vector(), "data/sounds/gone.wav", 0, 100), -1);
    EXPECT_TRUE(sound->registerKey(9, "data/sounds/gone.wav"));
    std::string log = out.text();
    std::size_t first = log.find("Couldn't find sound: data/sounds/gone.wav\n");
    ASSERT_NE(first, std::string::npos);
    // Reported once, however often it is asked for.
    EXPECT_EQ(log.find("Couldn't find sound: data/sounds/gone.wav\n", first + 1), std::string::npos) << log;
    EXPECT_TRUE(sound->pathMap.empty());
    EXPECT_EQ(sound->keyMap.at(9), -1);
    EXPECT_EQ(sound->playKey(9, 0), -1);

    // Nothing was recorded, so the next call tries the file again and finds it once it is there.
    writeFile("data/sounds/gone.wav", readFile(pistolPath));
    EXPECT_GE(sound->playFile("data/sounds/gone.wav", 0, 100), 0);
    EXPECT_EQ(sound->pathMap.count("data/sounds/gone.wav"), 1u);
}

TEST_F(SoundTest, ChannelsFollowTheSampleOrTheCaller)
{
    start();
    // Any free channel means one outside the reserved block 0 to 9.
    int any = sound->playKeyAt(0, Vector(), -1);
    EXPECT_GE(any, Sound::reservedChannels);
    EXPECT_LT(any, Sound::channelCount);
    int plain = sound->playKey(9, -1);
    EXPECT_GE(plain, Sound::reservedChannels);
    EXPECT_NE(plain, any);

    // Key 28 names channel 8; a second touch restarts it there.
    EXPECT_EQ(sound->playKeyAt(28, Vector(), -1), 8);
    EXPECT_EQ(sound->playKeyAt(28, Vector(), -1), 8);
    EXPECT_EQ(sound->playKeyOnChannelAt(5, 2, Vector(10, 20, 0), -1), 2);
    EXPECT_EQ(sound->playFileOnChannelAt(3, Vector(), "data/sounds/ambient/wind.wav", -1, 80), 3);
    EXPECT_TRUE(sound->sample("data/sounds/ambient/wind.wav")->positional);
    EXPECT_EQ(sound->sample("data/sounds/ambient/wind.wav")->channel, 3);
    EXPECT_EQ(sound->playKeyOnChannelAt(5, 40, Vector(), 0), -1);
    EXPECT_EQ(sound->playKeyAt(99, Vector(), 0), -1);

    const SoundChannelInfo* r = sound->channels[2];
    EXPECT_TRUE(r->active);
    EXPECT_EQ(r->sampleIndex, sound->keyMap[5]);
    EXPECT_FLOAT_EQ(r->position.x, 10);
    EXPECT_FLOAT_EQ(r->position.y, 20);
    EXPECT_TRUE(r->positional);

    sound->update(Vector());
    EXPECT_EQ(sound->playingCount, 5);
    EXPECT_NE(Mix_Playing(8), 0);
    sound->stopChannel(8);
    EXPECT_FALSE(sound->channels[8]->active);
    EXPECT_EQ(Mix_Playing(8), 0);
    sound->stopChannel(32);
    sound->stopChannel(-1);
    sound->update(Vector());
    EXPECT_EQ(sound->playingCount, 4);
}

TEST_F(SoundTest, LoopingFlagOfPlainPlays)
{
    start();
    int index = sound->keyMap[9];
    struct Case { int loops; bool looping; };
    for (const Case& c : {Case{0, false}, Case{-1, true}, Case{3, true}, Case{0, false}}) {
        int ch = sound->play(index, c.loops);
        ASSERT_GE(ch, 0);
        EXPECT_EQ(sound->channels[ch]->looping, c.looping) << "loops " << c.loops;
        sound->stopChannel(ch);
    }
}

TEST_F(SoundTest, BusyMixerRefusesPlacedPlaysBeforePlainOnes)
{
    start();
    int index = sound->findSample(loopPath);
    ASSERT_GE(index, 0);
    for (int i = 0; i < 6; ++i)
        ASSERT_GE(sound->play(index, -1), 0);
    sound->update(Vector());
    ASSERT_EQ(sound->playingCount, 6);
    EXPECT_EQ(sound->playKeyAt(0, Vector(), 0), -1);
    EXPECT_EQ(sound->playAt(Vector(), index, 0), -1);
    int ch = sound->playKey(9, -1);
    EXPECT_GE(ch, 0);

    for (int i = 0; i < 4; ++i)
        ASSERT_GE(sound->play(index, -1), 0);
    sound->update(Vector());
    ASSERT_EQ(sound->playingCount, 11);
    EXPECT_EQ(sound->playKey(9, 0), -1);
    EXPECT_EQ(sound->playFile(pistolPath, 0, 100), -1);

    // The count is the one of the last update.
    for (int c = 0; c < Sound::channelCount; ++c)
        sound->stopChannel(c);
    EXPECT_EQ(sound->playKey(9, 0), -1);
    sound->update(Vector());
    EXPECT_EQ(sound->playingCount, 0);
    EXPECT_GE(sound->playKeyAt(0, Vector(), 0), 0);
}

TEST_F(SoundTest, AHeldWorldsChannelsLeaveTheMenusClicksFree)
{
    start();
    const int index = sound->findSample(loopPath);
    ASSERT_GE(index, 0);
    std::vector<int> loops;
    for (int i = 0; i < 12; ++i)
        loops.push_back(sound->play(index, -1));
    sound->update(Vector());
    ASSERT_EQ(sound->playingCount, 12);
    ASSERT_EQ(sound->playFile(pistolPath, 0, 100), -1);

    // The pause runs no update: holding the world is what frees the clicks.
    sound->holdChannels(true);
    for (int ch : loops)
        EXPECT_TRUE(Mix_Paused(ch)) << ch;
    const int click = sound->playFile(pistolPath, 0, 100);
    ASSERT_GE(click, 0);
    EXPECT_FALSE(Mix_Paused(click));
    // The menu's own updates count only what is heard.
    sound->update(Vector());
    EXPECT_LE(sound->playingCount, 1);
    EXPECT_GE(sound->playFile("data/sounds/gui/MouseTick.wav", 0, 100), 0);

    sound->holdChannels(false);
    for (int ch : loops)
        EXPECT_TRUE(Mix_Playing(ch) && !Mix_Paused(ch)) << ch;
    sound->update(Vector());
    EXPECT_GE(sound->playingCount, 12);
    EXPECT_EQ(sound->playFile(pistolPath, 0, 100), -1);
}

TEST_F(SoundTest, LoopsOutOfEarshotDoNotSilenceTheGame)
{
    start();
    const int far = loopedKey(100, true);
    // Six ambient loops left running far away, as bodies the player teleported from leave them.
    for (int i = 0; i < 6; ++i)
        ASSERT_GE(sound->playKeyAt(far, Vector(2000.0f + 10.0f * i, 0, 0), -1), 0);
    sound->update(Vector());
    EXPECT_EQ(sound->playingCount, 0);
    EXPECT_GE(sound->playKeyAt(0, Vector(), 0), 0) << "an explosion beside the player was refused";
    // Heard again once the player is back: they count again.
    sound->update(Vector(2000, 0, 0));
    EXPECT_GE(sound->playingCount, 6);
    EXPECT_EQ(sound->playKeyAt(0, Vector(2000, 0, 0), 0), -1);
}

struct AttenuationCase {
    const char* name;
    Vector listener;
    Vector source;
    int master;
    int sampleVolume;
    bool positional;
    int expected;
};

void PrintTo(const AttenuationCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoundAttenuationTest : public SoundTest, public ::testing::WithParamInterface<AttenuationCase> {};

TEST_P(SoundAttenuationTest, ChannelVolumeFollowsTheListener)
{
    const AttenuationCase& c = GetParam();
    ASSERT_TRUE(sound->init());
    sound->setVolume(c.master);
    ASSERT_EQ(sound->volume(), c.master);
    int key = loopedKey(c.sampleVolume, c.positional);
    int ch = sound->playKeyAt(key, c.source, -1);
    ASSERT_GE(ch, 0);
    sound->update(c.listener);
    if (c.positional) {
        EXPECT_EQ(Sound::positionalVolume(distance2D(c.listener, c.source), c.master, c.sampleVolume), c.expected);
    }
    EXPECT_EQ(Mix_Volume(ch, -1), c.expected);
    EXPECT_TRUE(sound->channels[ch]->active);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundAttenuationTest,
    ::testing::Values(
        AttenuationCase{"AtTheListener", Vector(50, 60, 0), Vector(50, 60, 0), 128, 100, true, 128},
        AttenuationCase{"HalfWay", Vector(), Vector(240, 0, 0), 128, 100, true, 64},
        AttenuationCase{"HalfWayDiagonally", Vector(1000, 1000, 0), Vector(1144, 808, 0), 128, 100, true, 64},
        AttenuationCase{"DepthIsIgnored", Vector(0, 0, 0), Vector(0, 0, 300), 128, 100, true, 128},
        AttenuationCase{"QuarterWayWithSampleVolume", Vector(), Vector(0, -120, 0), 100, 60, true, 45},
        AttenuationCase{"NearTheEdge", Vector(), Vector(470, 0, 0), 128, 100, true, 2},
        AttenuationCase{"AtTheEdge", Vector(), Vector(480, 0, 0), 128, 100, true, 0},
        AttenuationCase{"Beyond", Vector(), Vector(-600, 100, 0), 128, 200, true, 0},
        AttenuationCase{"LoudSampleIsClamped", Vector(), Vector(), 128, 200, true, 128},
        AttenuationCase{"LouderThanMaster", Vector(), Vector(), 100, 120, true, 120},
        AttenuationCase{"SilentMaster", Vector(), Vector(), 0, 100, true, 0},
        AttenuationCase{"NotPositionalFarAway", Vector(), Vector(5000, 0, 0), 90, 50, false, 90}),
    [](const ::testing::TestParamInfo<AttenuationCase>& info) { return std::string(info.param.name); });

TEST_F(SoundTest, PlainPlayOfAPositionalSampleIsNotFadedFromTheOrigin)
{
    start();
    ASSERT_TRUE(sound->samples[sound->keyMap[22]]->positional);
    int ch = sound->playKey(22, -1);
    ASSERT_GE(ch, 0);
    sound->update(Vector(2000, 0, 0));
    EXPECT_FALSE(sound->channels[ch]->positional);
    EXPECT_EQ(Mix_Volume(ch, -1), 100);

    // The same sample placed at the origin fades as usual.
    int placed = sound->playKeyAt(22, Vector(), -1);
    ASSERT_GE(placed, 0);
    sound->update(Vector(2000, 0, 0));
    EXPECT_EQ(Mix_Volume(placed, -1), 0);
    EXPECT_EQ(Mix_Volume(ch, -1), 100);
}

// Behind the menu and in the pause no listener update runs, so a sound must start at its own
// loudness rather than at whatever its channel was left with.
TEST_F(SoundTest, ASoundStartsAtItsLoudnessWithoutWaitingForAnUpdate)
{
    start();
    sound->setVolume(90);
    const int hum = loopedKey(100, true);
    // A loop out of earshot leaves its channel silent.
    const int far = sound->playKeyAt(hum, Vector(1000, 0, 0), -1);
    ASSERT_GE(far, 0);
    sound->update(Vector());
    ASSERT_EQ(Mix_Volume(far, -1), 0);
    sound->stopChannel(far);

    const int click = sound->playFile("data/sounds/gui/MouseTick.wav", 0, 100);
    ASSERT_EQ(click, far) << "the click should take the first free channel";
    EXPECT_EQ(Mix_Volume(click, -1), 90) << "a click behind the menu played at the last sound's volume";
    sound->stopChannel(click);

    // A placed sound starts faded by its distance from where the listener last was.
    const int near = sound->playKeyAt(hum, Vector(240, 0, 0), -1);
    ASSERT_EQ(near, far);
    EXPECT_EQ(Mix_Volume(near, -1), 45);
}

// A reopened mixer starts every channel at full volume.
TEST_F(SoundTest, ARestartedMixerKeepsThePlayersVolume)
{
    start();
    const struct {
        const char* how;
        std::function<void()> restart;
    } restarts[] = {
        {"the sound panel's Apply", [this] { ASSERT_TRUE(sound->reopen(22050, 2, 2048)); }},
        {"soundrestart", [] { executeCommandLine("soundrestart"); }},
    };
    for (const auto& r : restarts) {
        SCOPED_TRACE(r.how);
        sound->setVolume(20);
        r.restart();
        for (int ch = 0; ch < Sound::channelCount; ++ch)
            ASSERT_EQ(Mix_Volume(ch, -1), 20) << "channel " << ch;
        const int click = sound->playFile("data/sounds/gui/MouseTick.wav", 0, 100);
        ASSERT_GE(click, 0);
        EXPECT_EQ(Mix_Volume(click, -1), 20);
    }
}

TEST_F(SoundTest, FilesPlayedAtAPlaceKeepHowTheyWereFirstLoaded)
{
    start();
    Vector far(400, 0, 0);
    int once = sound->playFileAt(far, "data/sounds/ambient/drip.wav", -1, 50);
    int looped = sound->playFileOnChannelAt(-1, far, "data/sounds/ambient/wind.wav", -1, 50);
    ASSERT_GE(once, 0);
    ASSERT_GE(looped, 0);
    // Already loaded as not positional, so the second call does not make it positional.
    int again = sound->playFileOnChannelAt(-1, far, "data/sounds/ambient/drip.wav", -1, 128);
    ASSERT_GE(again, 0);
    sound->update(Vector());
    EXPECT_EQ(Mix_Volume(once, -1), 100);
    EXPECT_EQ(Mix_Volume(again, -1), 100);
    // trunc(100 * 80 / 480) = 16, times 50 %.
    EXPECT_EQ(Mix_Volume(looped, -1), 8);
}

TEST_F(SoundTest, VolumeCommandsAndVariable)
{
    start();
    EXPECT_EQ(sound->volume(), 100);
    for (int c = 0; c < Sound::channelCount; ++c)
        ASSERT_EQ(Mix_Volume(c, -1), 100) << "channel " << c;

    struct Case { const char* line; int expected; int rangeMessages; };
    const Case cases[] = {
        {"setvolume 129", 100, 1}, {"setvolume -1", 100, 1},  {"setvolume", 100, 0},
        {"setvolume 128", 128, 0}, {"volumeup", 128, 0},      {"volumedown", 127, 0},
        {"volumedown 27", 100, 0}, {"volumeup 200", 128, 0},  {"setvolume 0", 0, 0},
        {"volumedown", 0, 0},      {"volumedown 500", 0, 0},  {"volumeup 3", 3, 0},
        {"VOLUMEUP 2", 5, 0},      {"volume 40", 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int before = countConsole("Volume must be between 0 and 128");
        executeCommandLine(c.line);
        EXPECT_EQ(sound->volume(), c.expected);
        EXPECT_EQ(getGameVar("volume")->intValue, c.expected);
        EXPECT_EQ(countConsole("Volume must be between 0 and 128") - before, c.rangeMessages);
        // The variable's change callback sets every channel at once.
        EXPECT_EQ(Mix_Volume(0, -1), c.expected);
        EXPECT_EQ(Mix_Volume(Sound::channelCount - 1, -1), c.expected);
    }

    sound->setVolume(200);
    EXPECT_EQ(sound->volume(), 40);
    EXPECT_EQ(consoleTexts().back(), "Volume must be between 0 and 128");

    ASSERT_NE(findCommand("soundrestart"), nullptr);
    EXPECT_EQ(findCommand("playsound")->description, "play a sound");
    EXPECT_EQ(findCommand("setvolume")->description, "sets the volume");
    EXPECT_EQ(findCommand("volumeup")->description, "increase the volume");
    EXPECT_EQ(findCommand("volumedown")->description, "decrease the volume");
    EXPECT_EQ(findCommand("soundrestart")->description, "restart the sound system");
}

TEST_F(SoundTest, VolumeAndBufferOutsideWhatTheMixerTakesAreHeldToItAndSaidSo)
{
    // As a hand-edited config leaves them before the sound starts.
    setGameVar("volume", "500");
    setGameVar("soundbuffer", "0");
    {
        StdoutCapture out;
        start();
        const std::string log = out.text();
        EXPECT_NE(log.find("volume 500 is out of range 0..128, using 128\n"), std::string::npos) << log;
        EXPECT_NE(log.find("soundbuffer 0 is out of range 256..32768, using 256\n"), std::string::npos) << log;
    }
    EXPECT_EQ(getGameVar("volume")->intValue, 128);
    EXPECT_EQ(countConsole("Volume must be between 0 and 128"), 0) << "the start-up refused the config's volume";

    struct Case {
        const char* line;
        int volume;
        int buffer;
    };
    const Case cases[] = {
        {"volume 300", 128, 256},   {"volume -5", 0, 256},           {"volume 64", 64, 256},
        {"soundbuffer 70000", 64, 70000}, {"soundrestart", 64, 32768}, {"soundbuffer 2048", 64, 2048},
        {"soundrestart", 64, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        executeCommandLine(c.line);
        // The next frame's update, as the game makes it.
        sound->update(Vector());
        EXPECT_EQ(getGameVar("volume")->intValue, c.volume);
        EXPECT_EQ(sound->volume(), c.volume);
        EXPECT_EQ(Mix_Volume(0, -1), c.volume);
        EXPECT_EQ(getGameVar("soundbuffer")->intValue, c.buffer);
    }
    // The sound menu's buffer slider starts at 0.
    ASSERT_TRUE(sound->reopen(22050, 2, 0));
    EXPECT_EQ(getGameVar("soundbuffer")->intValue, 256);
}

TEST_F(SoundTest, BrokenSoundFilesAreReportedAsBrokenAndTheGameGoesOn)
{
    start();
    const std::string wav = readFile(pistolPath);
    const std::string ogg = readFile("data/sounds/test/test.ogg");
    std::string scrambled = ogg;
    for (std::size_t i = 200; i < scrambled.size(); i += 7)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x55);
    struct Case {
        const char* path;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut.wav", wav.substr(0, 30)}, {"empty.wav", ""},       {"noise.wav", std::string(5000, '\x7f')},
        {"cut.ogg", ogg.substr(0, ogg.size() / 3)}, {"scrambled.ogg", scrambled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        writeFile(c.path, c.bytes);
        StdoutCapture out;
        EXPECT_EQ(sound->playFile(c.path, 0, 100), -1);
        const std::string log = out.text();
        EXPECT_NE(log.find(std::string("Couldn't find sound: ") + c.path + "\n"), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("Sound file ") + c.path + " could not be read: "), std::string::npos) << log;
    }
    // A chunk claiming more than the file holds (4 GB in a damaged header) is refused before the
    // mixer takes that much memory for it, and the reason names the chunk.
    std::string liar = wav.substr(0, 12) + "fmt " + std::string("\xff\xff\xff\xff", 4) + wav.substr(20);
    writeFile("liar.wav", liar);
    {
        StdoutCapture out;
        EXPECT_EQ(sound->playFile("liar.wav", 0, 100), -1);
        EXPECT_NE(out.text().find("Sound file liar.wav could not be read: a chunk of the wave file at byte 12 claims "
                                  "4294967295 bytes, past the end of the file (" +
                                  std::to_string(liar.size()) + " bytes)"),
                  std::string::npos)
            << out.text();
    }
    // A file that is not there is only missing.
    StdoutCapture out;
    EXPECT_EQ(sound->playFile("gone.wav", 0, 100), -1);
    EXPECT_EQ(out.text().find("could not be read"), std::string::npos) << out.text();
    EXPECT_GE(sound->playFile(pistolPath, 0, 100), 0);
}

// Little- and big-endian fields and chunks of the sound files below.
std::string le(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xff);
    return out;
}

std::string be(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>(value >> (8 * i) & 0xff);
    return out;
}

std::string riff(const std::string& chunks)
{
    return "RIFF" + le(static_cast<std::uint32_t>(chunks.size() + 4), 4) + "WAVE" + chunks;
}

std::string waveChunk(const std::string& tag, const std::string& body)
{
    return tag + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

std::string pcmWave(std::uint32_t rate, std::uint32_t channels, const std::string& samples)
{
    return riff(waveChunk("fmt ", le(1, 2) + le(channels, 2) + le(rate, 4) + le(rate * 2, 4) + le(2, 2) + le(16, 2)) +
                waveChunk("data", samples));
}

// Mono ADPCM of 1024 bytes of silence in blocks of align bytes.
std::string imaWave(std::uint32_t align)
{
    return riff(waveChunk("fmt ", le(0x11, 2) + le(1, 2) + le(22050, 4) + le(11100, 4) + le(align, 2) + le(4, 2) +
                                      le(2, 2) + le(505, 2)) +
                waveChunk("data", std::string(1024, '\0')));
}

std::string msWave(std::uint32_t align, std::uint32_t samplesPerBlock)
{
    std::string fmt = le(2, 2) + le(1, 2) + le(22050, 4) + le(11100, 4) + le(align, 2) + le(4, 2) + le(32, 2) +
                      le(samplesPerBlock, 2) + le(7, 2);
    for (int c : {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232})
        fmt += le(static_cast<std::uint32_t>(c), 2);
    return riff(waveChunk("fmt ", fmt) + waveChunk("data", std::string(1024, '\0')));
}

std::string form(const std::string& kind, const std::string& chunks)
{
    return "FORM" + be(static_cast<std::uint32_t>(chunks.size() + 4), 4) + kind + chunks;
}

std::string formChunk(const std::string& tag, const std::string& body)
{
    return tag + be(static_cast<std::uint32_t>(body.size()), 4) + body + std::string(body.size() & 1, '\0');
}

// An AIFF of 16-bit mono frames at a rate given by its exponent and the top of its mantissa.
std::string aiff(std::uint32_t frames, int exponent, int mantissa, const std::string& samples)
{
    const std::string rate = be(static_cast<std::uint32_t>(exponent), 2) + be(static_cast<std::uint32_t>(mantissa), 2) +
                             std::string(6, '\0');
    return form("AIFF", formChunk("COMM", be(1, 2) + be(frames, 4) + be(16, 2) + rate) +
                            formChunk("SSND", be(0, 4) + be(0, 4) + samples));
}

std::string svx(std::uint32_t rate, const std::string& samples)
{
    return form("8SVX", formChunk("VHDR", be(static_cast<std::uint32_t>(samples.size()), 4) + be(0, 4) + be(0, 4) +
                                              be(rate, 2) + be(1, 1) + be(0, 1) + be(65536, 4)) +
                            formChunk("BODY", samples));
}

std::string vocBlock(int type, const std::string& body)
{
    return static_cast<char>(type) + le(static_cast<std::uint32_t>(body.size()), 3) + body;
}

// A Creative Voice file of one block and its end block.
std::string voc(int type, const std::string& body)
{
    return std::string("Creative Voice File\x1a", 20) + le(26, 2) + le(0x010a, 2) + le(0x1129, 2) +
           vocBlock(type, body) + std::string(1, '\0');
}

// The checksum of an Ogg page (polynomial 0x04c11db7, nothing reflected), its own field zero.
std::uint32_t oggChecksum(const std::string& page)
{
    std::uint32_t crc = 0;
    for (unsigned char byte : page) {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

std::string voc16(std::uint32_t rate, std::uint32_t channels, const std::string& samples)
{
    return voc(9, le(rate, 4) + le(16, 1) + le(channels, 1) + std::string(6, '\0') + samples);
}

// A short 8-bit sound at 22222 Hz followed by silence blocks of 65535 samples each.
std::string vocWithSilence(int blocks)
{
    std::string file = voc(1, std::string("\xd3\0", 2) + std::string(100, '\x80'));
    file.pop_back();
    for (int i = 0; i < blocks; ++i)
        file += vocBlock(3, le(0xffff, 2) + "\xd3");
    return file + std::string(1, '\0');
}

// SDL's loaders take a sound file's header on trust; what the mixer cannot convert, a size past
// the file or an ADPCM block that cannot hold its samples crashed the game (a wave file at 1 Hz
// jumped to an address made of the converter's step count, one of no channels ran off the
// stack, ADPCM blocks of no bytes divided by zero) or took gigabytes for a few bytes. Each is
// refused with the reason before the mixer reads it, and the same kinds of file that are whole
// still play.
TEST_F(SoundTest, SoundFilesThatLieInTheirHeadersAreRefusedBeforeTheMixerReadsThem)
{
    start();
    const std::string pcm(400, '\0');
    // The test sound at 1 Hz, its first page's checksum made anew so that the decoder reads it.
    std::string slowOgg = readFile("data/sounds/test/test.ogg");
    slowOgg.replace(slowOgg.find("\x01vorbis") + 12, 4, le(1, 4));
    const std::size_t firstPage = 27 + static_cast<unsigned char>(slowOgg[26]);
    std::size_t pageEnd = firstPage;
    for (std::size_t i = 27; i < firstPage; ++i)
        pageEnd += static_cast<unsigned char>(slowOgg[i]);
    slowOgg.replace(22, 4, le(0, 4));
    slowOgg.replace(22, 4, le(oggChecksum(slowOgg.substr(0, pageEnd)), 4));
    struct Case {
        const char* path;
        std::string bytes;
        const char* reason; // null: the file plays
    };
    const Case cases[] = {
        {"slow.wav", pcmWave(1, 1, pcm),
         "converting its 1 channel at 1 Hz to the mixer's 2 channels at 22050 Hz takes more steps than SDL can make"},
        {"nochannels.wav", pcmWave(22050, 0, pcm), "the sound claims 0 channels"},
        {"norate.wav", pcmWave(0, 1, pcm), "the sound claims a sample rate of 0 Hz"},
        {"eightk.wav", pcmWave(8000, 1, pcm), nullptr},
        // 4 MB at 100 Hz: SDL took a gigabyte for it, its size past an int once converted.
        {"long.wav", pcmWave(100, 1, std::string(4 << 20, '\0')),
         "its 4194304 bytes of sound at 100 Hz would take 2147483648 bytes once converted for the mixer, more than "
         "SDL can hold"},
        {"stereo.wav", pcmWave(44100, 2, pcm), nullptr},
        // A length field that reads "WAVE", which SDL takes for a header without a length.
        {"nolength.wav", "RIFFWAVEfmt " + le(0xfffffff0, 4) + pcm,
         "a chunk of the wave file at byte 8 claims 4294967280 bytes, past the end of the file (416 bytes)"},
        {"shortformat.wav", riff(waveChunk("fmt ", le(1, 2) + le(1, 2) + le(22050, 4)) + waveChunk("data", pcm)),
         "the format chunk of the wave file at byte 12 holds 8 bytes, fewer than the 16 of a format"},
        {"ima.wav", imaWave(256), nullptr},
        {"ima_noblock.wav", imaWave(0),
         "its ADPCM blocks of 0 bytes cannot hold the 505 samples a block of 1 channel it claims"},
        {"ms.wav", msWave(512, 1012), nullptr},
        {"ms_noblock.wav", msWave(0, 1012),
         "its ADPCM blocks of 0 bytes cannot hold the 1012 samples a block of 1 channel it claims"},
        {"tick.aiff", aiff(200, 0x400d, 0xac44, pcm), nullptr},
        {"liar.aiff", aiff(0x7fffffff, 0x400d, 0xac44, pcm),
         "its AIFF sound claims 2147483647 samples of 1 channel (4294967294 bytes), more than the file holds after "
         "byte 54"},
        {"slow.aiff", aiff(200, 0x4000, 0x8000, pcm),
         "converting its 1 channel at 2 Hz to the mixer's 2 channels at 22050 Hz takes more steps than SDL can make"},
        {"tick.8svx", svx(22050, pcm), nullptr},
        {"norate.8svx", svx(0, pcm), "the sound claims a sample rate of 0 Hz"},
        {"tick.voc", voc16(22050, 1, pcm), nullptr},
        {"slow.voc", voc16(1, 1, pcm),
         "converting its 1 channel at 1 Hz to the mixer's 2 channels at 22050 Hz takes more steps than SDL can make"},
        {"nochannels.voc", voc16(22050, 0, pcm), "the sound claims 0 channels"},
        // SDL reads on past the end block, and past a block of no sound, into the end of the
        // memory it set aside for the sound before.
        {"pastend.voc", voc(1, std::string("\xd3\0", 2) + std::string(100, '\x80')) + vocBlock(2, std::string(4000, '\x80')),
         "the VOC file goes on after its end block at byte 132, which SDL reads into memory it has not set aside"},
        // A marker's two bytes SDL reads besides its length, which hides an end block here.
        {"marker.voc",
         voc(1, std::string("\xd3\0", 2) + std::string(100, '\x80')).substr(0, 132) + vocBlock(4, std::string(2, '\0')) +
             std::string(3, '\0') + vocBlock(2, std::string(4000, '\x80')),
         "the VOC file goes on after its end block at byte 140, which SDL reads into memory it has not set aside"},
        {"emptyblock.voc",
         voc(1, std::string("\xd3\0", 2)).substr(0, 32) + vocBlock(2, std::string(4000, '\x80')) + std::string(1, '\0'),
         "the VOC file goes on after a block of no sound before byte 32, which SDL reads into memory it has not set "
         "aside"},
        // Each silence block of seven bytes made SDL write 65535 bytes and convert them: this
        // file of 8 kB took 288 MB and a second to load, one of 56 kB two gigabytes.
        {"pauses.voc", vocWithSilence(20), nullptr},
        {"silence.voc", vocWithSilence(1100),
         "its silence blocks come to 72088500 bytes of sound, 288354000 once converted for the mixer, more than the "
         "268435456 bytes of silence the game takes from a VOC file"},
        {"slow.ogg", slowOgg,
         "converting its 1 channel at 1 Hz to the mixer's 2 channels at 22050 Hz takes more steps than SDL can make"},
        {"test.ogg", readFile("data/sounds/test/test.ogg"), nullptr},
        {"noinfo.flac", "fLaC" + std::string(1, '\x85') + be(4, 3) + "\x5e\x5e\x5e\x5e",
         "the FLAC file does not start with its stream information"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        writeFile(c.path, c.bytes);
        StdoutCapture out;
        const int channel = sound->playFile(c.path, 0, 100);
        if (!c.reason) {
            EXPECT_GE(channel, 0) << out.text();
            sound->stopChannel(channel);
            continue;
        }
        EXPECT_EQ(channel, -1);
        EXPECT_NE(out.text().find(std::string("Sound file ") + c.path + " could not be read: " + c.reason + "\n"),
                  std::string::npos)
            << out.text();
    }
    // The check reads a file whole only for a kind it knows, and only as far as its size: a
    // path without an end (typed at "playsound") is left to the mixer, which refuses it.
    {
        StdoutCapture out;
        EXPECT_EQ(sound->playFile("/dev/zero", 0, 100), -1);
    }
    // A mixer that runs at 8000 Hz takes the 8000 Hz file as it is; at 96000 Hz its rate takes
    // more steps than at 22050.
    ASSERT_TRUE(sound->reopen(96000, 1, 1024));
    EXPECT_GE(sound->playFile("eightk.wav", 0, 100), 0);
    writeFile("slow16.wav", pcmWave(100, 1, pcm));
    StdoutCapture out;
    EXPECT_EQ(sound->playFile("slow16.wav", 0, 100), -1);
    EXPECT_NE(out.text().find("converting its 1 channel at 100 Hz to the mixer's 1 channel at 96000 Hz takes more "
                              "steps than SDL can make"),
              std::string::npos)
        << out.text();
}

TEST_F(SoundTest, PlaysoundLoadsTheNamedOrTheTestSample)
{
    start();
    executeCommandLine("playsound");
    EXPECT_GE(sound->findSample("data/sounds/test/test.ogg"), 0);
    executeCommandLine("playsound data/sounds/gui/MouseTick.wav");
    const SoundSample* tick = sound->sample("data/sounds/gui/MouseTick.wav");
    ASSERT_NE(tick, nullptr);
    EXPECT_FALSE(tick->positional);
    EXPECT_EQ(tick->channel, -1);

    std::size_t before = sound->samples.size();
    sound->playTestSound();
    sound->playTestSound();
    EXPECT_EQ(sound->samples.size(), before);
}

TEST_F(SoundTest, SettingsAndReopening)
{
    start();
    int volume = -1, music = -1, frequency = -1, outputs = -1, buffer = -1;
    sound->getSettings(volume, music, frequency, outputs, buffer);
    EXPECT_EQ(volume, 100);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(frequency, 22050);
    EXPECT_EQ(outputs, 2);
    EXPECT_EQ(buffer, 1024);

    int pistol = sound->findSample(pistolPath);
    Uint32 before = sound->samples[pistol]->chunk->alen;
    ASSERT_TRUE(sound->applySettings(70, 0, 44100, 2, 512));
    sound->getSettings(volume, music, frequency, outputs, buffer);
    EXPECT_EQ(volume, 70);
    EXPECT_EQ(frequency, 44100);
    EXPECT_EQ(outputs, 2);
    EXPECT_EQ(buffer, 512);
    int f = 0, ch = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&f, &format, &ch), 0);
    EXPECT_EQ(f, 44100);
    EXPECT_EQ(format, AUDIO_S16LSB);
    // Decoded again at twice the rate, under the same index.
    EXPECT_EQ(sound->samples[pistol]->chunk->alen, before * 2);
    EXPECT_EQ(sound->findSample(pistolPath), pistol);
    EXPECT_GE(sound->playKeyAt(5, Vector(), 0), 0);
    EXPECT_EQ(Mix_Volume(Sound::reservedChannels, -1), 70);

    StdoutCapture out;
    EXPECT_TRUE(sound->reopen(22050, 3, 1024));
    std::string log = out.text();
    EXPECT_NE(log.find("Sound init Failed: "), std::string::npos) << log;
    EXPECT_NE(log.find("Couldnt init sound with: Freq: 22050 : Channels: 3 : Buffser Size: 1024\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Falling back to last known safe: Freq44100 : Channels: 2 : Buffser Size: 512\n"),
              std::string::npos)
        << log;
    sound->getSettings(volume, music, frequency, outputs, buffer);
    EXPECT_EQ(frequency, 44100);
    EXPECT_EQ(outputs, 2);
    EXPECT_EQ(buffer, 512);
    EXPECT_TRUE(sound->enabled);
    EXPECT_GE(sound->playKey(5, 0), 0);
}

TEST_F(SoundTest, SamplesFollowTheOpenedFormat)
{
    start();
    int pistol = sound->findSample(pistolPath);
    Uint32 stereo = sound->samples[pistol]->chunk->alen;
    ASSERT_TRUE(sound->reopen(22050, 1, 1024));
    EXPECT_EQ(sound->samples[pistol]->chunk->alen, stereo / 2);
    EXPECT_GE(sound->playKey(5, 0), 0);
    // Opening with the same format again keeps the chunks.
    Mix_Chunk* chunk = sound->samples[pistol]->chunk;
    executeCommandLine("soundrestart");
    EXPECT_EQ(sound->samples[pistol]->chunk, chunk);
    EXPECT_GE(sound->playKey(5, 0), 0);
}

TEST_F(SoundTest, MixerThatCannotOpenLeavesTheGameSilent)
{
    setGameVar("soundchannels", "3");
    loseDevice();
    StdoutCapture out;
    EXPECT_FALSE(sound->init());
    EXPECT_NE(out.text().find("Sound init Failed: "), std::string::npos);
    EXPECT_FALSE(sound->enabled);
    sound->loadSoundDefs(defsPath);
    EXPECT_TRUE(sound->keyMap.empty());
    EXPECT_EQ(sound->volume(), 0);
    EXPECT_EQ(sound->playKey(0, 0), -1);
    EXPECT_EQ(sound->playFile(pistolPath, 0, 100), -1);
    EXPECT_EQ(sound->playFileOnChannelAt(-1, Vector(), pistolPath, 0, 100), -1);
    EXPECT_EQ(sound->loadSample(pistolPath), -1);
    EXPECT_FALSE(sound->registerKey(1, pistolPath));
    EXPECT_EQ(sound->findSample(pistolPath), -1);
    EXPECT_EQ(sound->sample(pistolPath), nullptr);
    sound->update(Vector());
    sound->stopChannel(3);
    executeCommandLine("setvolume 50");
    EXPECT_EQ(getGameVar("volume")->intValue, 100);

    // Both the new and the old settings fail.
    EXPECT_FALSE(sound->reopen(22050, 5, 1024));
    EXPECT_FALSE(sound->enabled);
    EXPECT_EQ(getGameVar("soundchannels")->intValue, 3);
    restoreDevice();
    EXPECT_TRUE(sound->reopen(22050, 2, 1024));
    EXPECT_TRUE(sound->enabled);
    EXPECT_GE(sound->playFile(pistolPath, 0, 100), 0);
}

// Settings the mixer refuses in the configuration (typed at the console and written at exit
// without a restart, or brought from another machine) started every run silent: the game starts
// with the shipped settings instead, says so, and keeps them for the configuration it writes.
TEST_F(SoundTest, AStartWithSettingsTheMixerRefusesFallsBackToTheShippedOnes)
{
    setGameVar("soundfrequency", "44100");
    setGameVar("soundchannels", "3");
    setGameVar("soundbuffer", "2048");
    setGameVar("volume", "70");
    {
        StdoutCapture out;
        ASSERT_TRUE(sound->init());
        EXPECT_NE(out.text().find("Sound init Failed: "), std::string::npos) << out.text();
    }
    const std::string told = consoleTexts().back();
    EXPECT_EQ(told.find("Sound could not start with frequency 44100, channels 3, buffer 2048: "), 0u) << told;
    EXPECT_NE(told.find("; it started with frequency 22050, channels 2, buffer 1024"), std::string::npos) << told;
    EXPECT_EQ(getGameVar("soundfrequency")->intValue, 22050);
    EXPECT_EQ(getGameVar("soundchannels")->intValue, 2);
    EXPECT_EQ(getGameVar("soundbuffer")->intValue, 1024);
    sound->loadSoundDefs(defsPath);
    const int channel = sound->playKey(5, 0);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Mix_Volume(channel, -1), 70);

    // The shipped settings refused as well (no device at all): the player's stay.
    TearDown();
    SetUp();
    setGameVar("soundchannels", "3");
    loseDevice();
    {
        StdoutCapture quiet;
        EXPECT_FALSE(sound->init());
    }
    EXPECT_EQ(getGameVar("soundchannels")->intValue, 3);
}

// Settings the mixer refuses, typed before "soundrestart": the console says so with the
// mixer's reason, and the settings that worked come back, in the variables too, so that the
// configuration written at exit does not start the next run silent.
TEST_F(SoundTest, AFailedRestartSaysWhyAndGoesBackToTheSettingsThatWorked)
{
    start();
    const int hum = sound->playKey(9, -1);
    ASSERT_GE(hum, 0);
    executeCommandLine("setvolume 60");
    setGameVar("soundchannels", "3");
    {
        StdoutCapture out;
        executeCommandLine("soundrestart");
        EXPECT_NE(out.text().find("Sound restart failed with frequency 22050, channels 3, buffer 1024: "),
                  std::string::npos)
            << out.text();
    }
    const std::vector<std::string> lines = consoleTexts();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].find("Sound restart failed with frequency 22050, channels 3, buffer 1024: "), 0u)
        << lines[lines.size() - 2];
    EXPECT_EQ(lines.back(), "Sound is back with the last settings that worked: frequency 22050, channels 2, buffer 1024");
    EXPECT_EQ(getGameVar("soundchannels")->intValue, 2);
    EXPECT_TRUE(sound->enabled);
    EXPECT_TRUE(sound->mixerOpen);
    EXPECT_TRUE(Mix_Playing(hum)) << "the endless loop came back with the old settings";
    EXPECT_GE(sound->playKey(5, 0), 0);
    EXPECT_EQ(Mix_Volume(Sound::reservedChannels, -1), 60);
}

// A game that never had sound and a restart that fails as well: it runs on silently, nothing
// reaches the closed mixer, and the console says what to do.
TEST_F(SoundTest, ARestartThatFailsWithNothingToGoBackToKeepsTheGameRunningSilently)
{
    setGameVar("soundchannels", "3");
    loseDevice();
    {
        StdoutCapture quiet;
        EXPECT_FALSE(sound->init());
    }
    sound->loadSoundDefs(defsPath);
    setGameVar("soundchannels", "5");
    {
        StdoutCapture quiet;
        executeCommandLine("soundrestart");
    }
    EXPECT_EQ(consoleTexts().back(),
              "Sound is off; set soundfrequency, soundchannels or soundbuffer and run soundrestart again");
    EXPECT_FALSE(sound->mixerOpen);
    // None of these may reach the closed mixer.
    sound->update(Vector());
    sound->stopChannel(12);
    EXPECT_EQ(sound->playKey(9, 0), -1);
    EXPECT_EQ(sound->playKeyAt(0, Vector(), 0), -1);
    EXPECT_EQ(sound->playFile("data/sounds/gui/MouseTick.wav", 0, 100), -1);
    sound->playTestSound();

    restoreDevice();
    setGameVar("soundchannels", "2");
    executeCommandLine("soundrestart");
    EXPECT_TRUE(sound->mixerOpen);
    EXPECT_GE(sound->playKey(9, 0), 0);
}

TEST_F(SoundTest, NothingPlaysBeforeInit)
{
    EXPECT_FALSE(sound->enabled);
    EXPECT_EQ(sound->volume(), 0);
    EXPECT_EQ(sound->playFile(pistolPath, 0, 100), -1);
    EXPECT_EQ(sound->loadSample(pistolPath), -1);
    sound->update(Vector());
    int volume = -1, music = -1, frequency = -1, outputs = -1, buffer = -1;
    sound->getSettings(volume, music, frequency, outputs, buffer);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(frequency, 0);
}

TEST_F(SoundTest, CommandsOutliveTheirSound)
{
    start();
    sound->shutdown();
    sound.reset();
    executeCommandLine("setvolume 10");
    executeCommandLine("volume 20");
    executeCommandLine("playsound");

    // A new sound takes the commands over.
    sound = std::make_unique<Sound>();
    ASSERT_TRUE(sound->init());
    executeCommandLine("setvolume 10");
    EXPECT_EQ(sound->volume(), 10);
    EXPECT_EQ(Mix_Volume(0, -1), 10);
}

TEST_F(SoundTest, UndeclaredVariablesGetDefaults)
{
    clearGameVars();
    StdoutCapture out;
    ASSERT_TRUE(sound->init());
    EXPECT_NE(out.text().find("soundfrequency is not declared, using 22050"), std::string::npos);
    int volume = -1, music = -1, frequency = -1, outputs = -1, buffer = -1;
    sound->getSettings(volume, music, frequency, outputs, buffer);
    EXPECT_EQ(volume, 100);
    EXPECT_EQ(frequency, 22050);
    EXPECT_EQ(outputs, 2);
    EXPECT_EQ(buffer, 1024);
}

} // namespace

namespace {

// Restarting or re-configuring the mixer halts every channel; an endless loop (an ambient
// sound, the lightning gun's hum) is started once by its object and must not fall silent for
// good, while a sound that played once is not heard again.
TEST_F(SoundTest, EndlessLoopsPlayOnAfterARestartOrNewSettings)
{
    start();
    const int hum = sound->playFileOnChannelAt(-1, Vector(), "data/sounds/ambient/machine_hum.wav", -1, 100);
    const int once = sound->playFile(pistolPath, 0, 100);
    const int stopped = sound->playFile(loopPath, -1, 100);
    // A loop count below -1 (a sound body's "loops" of -5) loops for ever in the mixer too.
    const int below = sound->playFileOnChannelAt(-1, Vector(), "data/sounds/ambient/drip.wav", -5, 100);
    const int belowPlain = sound->playFile("data/sounds/ambient/wind.wav", -2, 100);
    ASSERT_GE(below, 0);
    ASSERT_GE(belowPlain, 0);
    EXPECT_TRUE(sound->channels[belowPlain]->looping);
    ASSERT_GE(hum, 0);
    ASSERT_GE(once, 0);
    ASSERT_GE(stopped, 0);
    sound->stopChannel(stopped);
    executeCommandLine("soundrestart");
    EXPECT_TRUE(Mix_Playing(hum)) << "the loop stopped for good after soundrestart";
    EXPECT_FALSE(Mix_Playing(once));
    EXPECT_FALSE(Mix_Playing(stopped)) << "a loop its owner stopped came back";
    EXPECT_TRUE(Mix_Playing(below)) << "a loop of -5 stopped for good after soundrestart";
    EXPECT_TRUE(Mix_Playing(belowPlain)) << "a loop of -2 stopped for good after soundrestart";

    // Decoded anew for another rate, and still on the channel its owner knows.
    ASSERT_TRUE(sound->applySettings(100, 0, 44100, 2, 512));
    EXPECT_TRUE(Mix_Playing(hum));
    // Settings the mixer refuses fall back to the old ones: the loop survives that as well.
    {
        StdoutCapture quiet;
        ASSERT_TRUE(sound->reopen(44100, 3, 512));
    }
    EXPECT_TRUE(Mix_Playing(hum));
    sound->stopChannel(hum);
    EXPECT_FALSE(Mix_Playing(hum));
}

// A game that started while the sound device was unusable gets its sounds once the mixer
// opens: through "soundrestart" or new settings from the sound menu.
TEST_F(SoundTest, AMixerThatOpensLaterBringsEverySoundBack)
{
    for (const bool fromMenu : {false, true}) {
        SCOPED_TRACE(fromMenu ? "new settings" : "soundrestart");
        TearDown();
        SetUp();
        setGameVar("soundchannels", "3");
        loseDevice();
        {
            StdoutCapture out;
            EXPECT_FALSE(sound->init());
        }
        sound->loadSoundDefs(defsPath);
        EXPECT_EQ(sound->playKey(5, 0), -1);
        restoreDevice();
        if (fromMenu) {
            EXPECT_TRUE(sound->applySettings(90, 0, 22050, 2, 1024));
        } else {
            setGameVar("soundchannels", "2");
            executeCommandLine("soundrestart");
        }
        EXPECT_TRUE(sound->enabled);
        EXPECT_GE(sound->playKey(5, 0), 0) << "the definitions asked for at start-up were never loaded";
        EXPECT_GE(sound->findSample(pistolPath), 0);
        EXPECT_EQ(sound->volume(), fromMenu ? 90 : 100);
    }
}

} // namespace
