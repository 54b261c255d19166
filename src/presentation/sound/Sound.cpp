#include "presentation/sound/Sound.h"
#include "presentation/sound/SoundFileCheck.h"

#include <SDL/SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include <tinyxml.h>

#include "core/console/CommandInterpreter.h"
#include "core/console/Console.h"
#include "core/console/GameCommand.h"
#include "core/console/GameVar.h"
#include "core/resources/FileOps.h"
#include "core/resources/ResourceManager.h"
#include "core/util/Bounds.h"
#include "core/util/StringUtil.h"

namespace {

// The sound that registered the commands and the volume callback; they reach it through this,
// so a registration outliving its Sound never touches a dead object.
Sound* liveSound = nullptr;

const char* const testSoundPath = "data/sounds/test/test.ogg";
// Highest channel a definition may name; SDL_mixer refuses channels it has not allocated.
const int kMaxSoundChannel = 255;
// Positional loudness is capped by the mixer anyway; far above it a percentage means nothing.
const int kMaxSoundPercent = 1000;
const char* const volumeRangeMessage = "Volume must be between 0 and 128";
// Mixing frequencies SDL converts sounds for without trouble: at 1 Hz or two billion the
// conversion of every loaded sound overflows its size or writes out of bounds. (An output count
// other than 1 or 2 the mixer refuses by itself, and a failed open falls back.)
const int kMinFrequency = 8000;
const int kMaxFrequency = 96000;
// Mixer chunk sizes in samples: SDL keeps the size in 16 bits (65536 would wrap to 0), and a
// real device fed a few samples at a time (the sound menu's slider starts at 0) stutters.
const int kMinBuffer = 256;
const int kMaxBuffer = 32768;

// The variable's value held to lo..hi; a value outside is told and replaced, so the written
// configuration holds what the mixer was opened with.
int boundedSetting(GameVar* var, int lo, int hi)
{
    const int value = clampInt(var->intValue, lo, hi);
    if (value != var->intValue) {
        const std::string message = var->name + " " + intToString(var->intValue) + " is out of range " +
                                    intToString(lo) + ".." + intToString(hi) + ", using " + intToString(value);
        std::cout << message << std::endl;
        consolePrint(message);
        var->setInt(value);
    }
    return value;
}

// Why the last decodeFile came back without a chunk. SDL's own error text holds only 128
// characters, too few for the checks' reasons.
std::string decodeFailure;

Mix_Chunk* decodeFile(const std::string& path)
{
    // Checked against the format the mixer converts to; a closed mixer refuses every file itself.
    MixerFormat mixer;
    const bool open = Mix_QuerySpec(&mixer.frequency, &mixer.format, &mixer.channels) != 0;
    decodeFailure = open ? soundFileDamage(path, mixer) : "";
    if (!decodeFailure.empty())
        return nullptr;
    SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
    Mix_Chunk* chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
    if (!chunk)
        decodeFailure = Mix_GetError();
    return chunk;
}

// Optional spaces and sign, digits, optional trailing spaces: what a definition's number must be.
bool isWholeNumber(const char* text)
{
    while (*text == ' ')
        ++text;
    if (*text == '-' || *text == '+')
        ++text;
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    while (std::isdigit(static_cast<unsigned char>(*text)))
        ++text;
    while (*text == ' ')
        ++text;
    return *text == '\0';
}

// The mixer loops any negative count for ever; as -1 it is also known for endless here, and
// comes back after a restart like every other endless loop.
int endlessIfNegative(int loops)
{
    return loops < -1 ? -1 : loops;
}

int clampVolume(int v)
{
    return std::max(0, std::min(MIX_MAX_VOLUME, v));
}

} // namespace

Sound::Sound()
{
    for (int i = 0; i < channelCount; ++i)
        channels.push_back(new SoundChannelInfo());
}

// Chunks stay with the mixer library, which may already be closed here.
Sound::~Sound()
{
    // Each sample frees its decoded chunk.
    for (SoundSample* s : samples)
        delete s;
    if (testChunk)
        Mix_FreeChunk(testChunk);
    for (SoundChannelInfo* c : channels)
        delete c;
    if (liveSound == this)
        liveSound = nullptr;
}

void Sound::lookupVariables()
{
    // The declarations file should hold all four; a missing one gets the shipped default
    // rather than an empty value the mixer cannot open with.
    auto find = [](const char* name, const char* fallback, const char* description) {
        if (GameVar* var = findGameVar(name))
            return var;
        std::cout << name << " is not declared, using " << fallback << std::endl;
        GameVar* var = defineGameVar(name, fallback, description);
        var->setType("int");
        return var;
    };
    if (!volumeVar)
        volumeVar = find("volume", "100", "Master sound volume from 0 to 128");
    if (!soundfrequency)
        soundfrequency = find("soundfrequency", intToString(shippedFrequency).c_str(), "Sound mixing frequency in Hz");
    if (!soundbuffer)
        soundbuffer = find("soundbuffer", intToString(shippedBuffer).c_str(), "Sound mixer buffer size in samples");
    if (!soundchannels)
        soundchannels = find("soundchannels", intToString(shippedChannels).c_str(),
                             "Sound output channels: 1 mono, 2 stereo");
}

bool Sound::openAudio()
{
    lookupVariables();
    // Kept over a failed open (a reopen falls back to the old settings), for the open that works.
    if (mixerOpen)
        interruptedLoops = endlessLoops();
    Mix_CloseAudio();
    mixerOpen = false;

    std::cout << "Audio Format: " << AUDIO_S16LSB << std::endl;
    const int frequency = boundedSetting(soundfrequency, kMinFrequency, kMaxFrequency);
    const int buffer = boundedSetting(soundbuffer, kMinBuffer, kMaxBuffer);
    if (Mix_OpenAudio(frequency, AUDIO_S16LSB, soundchannels->intValue, buffer) != 0) {
        std::cout << "Sound init Failed: " << SDL_GetError() << std::endl;
        // Channel calls on a closed mixer dereference its freed channel table.
        return false;
    }
    mixerOpen = true;
    openedOnce = true;
    openedFrequency = frequency;
    openedChannels = soundchannels->intValue;
    openedBuffer = buffer;

    Mix_AllocateChannels(channelCount);
    int reserved = Mix_ReserveChannels(reservedChannels);
    if (reserved != reservedChannels)
        std::cout << "Audio: Tried to reserve 9 channels, but could only reserve " << reserved << std::endl;
    int grouped = Mix_GroupChannels(0, reservedChannels - 1, 0);
    if (grouped != reservedChannels)
        std::cout << "Audio: Tried to group channel 0-8 = 9 channels, but only grouped " << grouped << std::endl;

    redecodeSamples();
    resumeLoops(interruptedLoops);
    interruptedLoops.clear();
    // A fresh mixer starts every channel at full volume; behind the menu no update comes to
    // set them, so its clicks would ignore the player's volume.
    for (int i = 0; i < channelCount; ++i)
        Mix_Volume(i, heardVolume(*channels[i]));
    return true;
}

std::vector<std::pair<int, int>> Sound::endlessLoops() const
{
    std::vector<std::pair<int, int>> loops;
    for (int i = 0; i < channelCount; ++i) {
        const int sample = channels[i]->sampleIndex;
        if (channelLoops[i] == -1 && sample >= 0 && sample < static_cast<int>(samples.size()) && Mix_Playing(i))
            loops.emplace_back(i, sample);
    }
    return loops;
}

void Sound::resumeLoops(const std::vector<std::pair<int, int>>& loops)
{
    // On the same channel, so whoever started the loop can still stop it; unless it was stopped
    // while the mixer was closed.
    for (const auto& loop : loops) {
        if (channelLoops[loop.first] == -1) {
            Mix_PlayChannelTimed(loop.first, samples[loop.second]->chunk, -1, -1);
            // A restart from the menu must not bring the held world's loops back behind it.
            if (channelsHeld)
                Mix_Pause(loop.first);
        }
    }
}

void Sound::becomeEnabled()
{
    if (enabled || !mixerOpen)
        return;
    enabled = true;
    if (!pendingDefsPath.empty()) {
        const std::string path = pendingDefsPath;
        pendingDefsPath.clear();
        loadSoundDefs(path);
    }
    setVolume(volumeVar->intValue);
}

void Sound::redecodeSamples()
{
    int frequency = 0;
    Uint16 format = 0;
    int outputs = 0;
    if (Mix_QuerySpec(&frequency, &format, &outputs) == 0)
        return;
    bool sameFormat = frequency == decodedFrequency && format == decodedFormat && outputs == decodedChannels;
    decodedFrequency = frequency;
    decodedFormat = format;
    decodedChannels = outputs;
    if (sameFormat)
        return;
    // Closing the mixer halted every channel, so no old chunk is playing.
    for (const auto& entry : pathMap) {
        SoundSample* s = samples[entry.second];
        Mix_Chunk* fresh = decodeFile(entry.first);
        if (!fresh) {
            std::cout << "Couldn't find sound: " << entry.first << std::endl;
            continue;
        }
        Mix_FreeChunk(s->chunk);
        s->chunk = fresh;
    }
}

bool Sound::init()
{
    lookupVariables();
    liveSound = this;
    // "volume 500" typed or read from the config is held to the mixer's range here, so that the
    // commands, the sound menu and the written config all see the volume that is heard.
    volumeVar->onChange = [](GameVar* var) {
        if (var->intValue < 0 || var->intValue > MIX_MAX_VOLUME) {
            // Sets the bounded value, which calls this again.
            boundedSetting(var, 0, MIX_MAX_VOLUME);
            return;
        }
        if (liveSound)
            liveSound->applyVolume();
    };
    boundedSetting(volumeVar, 0, MIX_MAX_VOLUME);
    enabled = openAudio() || startWithShippedSettings();
    registerCommands();
    if (enabled)
        setVolume(volumeVar->intValue);
    return enabled;
}

void Sound::registerCommands()
{
    registerCommand("play a sound", "playsound", [] {
        if (!liveSound)
            return;
        std::string path = commandArgCount > 0 ? commandArgs[0] : toNativePath(testSoundPath);
        liveSound->playFile(path, 0, 100);
    });
    registerCommand("sets the volume", "setvolume", [] {
        if (!liveSound || commandArgCount < 1)
            return;
        int v = parseLeadingInt(commandArgs[0]);
        if (v >= 0 && v <= MIX_MAX_VOLUME)
            liveSound->setVolume(v);
        else
            consolePrint(volumeRangeMessage);
    });
    auto step = [](int direction) {
        if (!liveSound)
            return;
        int amount = commandArgCount > 0 ? parseLeadingInt(commandArgs[0]) : 1;
        liveSound->setVolume(clampVolume(saturatingAdd(liveSound->volume(), saturatingMul(direction, amount))));
    };
    registerCommand("increase the volume", "volumeup", [step] { step(1); });
    registerCommand("decrease the volume", "volumedown", [step] { step(-1); });
    registerCommand("restart the sound system", "soundrestart", [] {
        if (liveSound)
            liveSound->restart();
    });
}

namespace {

std::string settingsText(int frequency, int outputs, int buffer)
{
    return "frequency " + intToString(frequency) + ", channels " + intToString(outputs) + ", buffer " +
           intToString(buffer);
}

void tell(const std::string& message)
{
    std::cout << message << std::endl;
    consolePrint(message);
}

} // namespace

bool Sound::restart()
{
    // A restart that opens the mixer brings the sound back to a game that started without.
    if (openAudio()) {
        becomeEnabled();
        return true;
    }
    tell("Sound restart failed with " +
         settingsText(soundfrequency->intValue, soundchannels->intValue, soundbuffer->intValue) + ": " +
         SDL_GetError());
    const bool fallBack = openedOnce && (openedFrequency != soundfrequency->intValue ||
                                         openedChannels != soundchannels->intValue ||
                                         openedBuffer != soundbuffer->intValue);
    if (fallBack) {
        soundfrequency->setInt(openedFrequency);
        soundchannels->setInt(openedChannels);
        soundbuffer->setInt(openedBuffer);
        if (openAudio()) {
            becomeEnabled();
            tell("Sound is back with the last settings that worked: " +
                 settingsText(openedFrequency, openedChannels, openedBuffer));
            return false;
        }
    }
    tell("Sound is off; set soundfrequency, soundchannels or soundbuffer and run soundrestart again");
    return false;
}

bool Sound::startWithShippedSettings()
{
    const int frequency = soundfrequency->intValue;
    const int outputs = soundchannels->intValue;
    const int buffer = soundbuffer->intValue;
    if (frequency == shippedFrequency && outputs == shippedChannels && buffer == shippedBuffer)
        return false;
    const std::string reason = SDL_GetError();
    soundfrequency->setInt(shippedFrequency);
    soundchannels->setInt(shippedChannels);
    soundbuffer->setInt(shippedBuffer);
    if (openAudio()) {
        tell("Sound could not start with " + settingsText(frequency, outputs, buffer) + ": " + reason +
             "; it started with " + settingsText(shippedFrequency, shippedChannels, shippedBuffer));
        return true;
    }
    // No device takes even these: the player's own settings stay for when there is one.
    soundfrequency->setInt(frequency);
    soundchannels->setInt(outputs);
    soundbuffer->setInt(buffer);
    return false;
}

void Sound::shutdown()
{
    Mix_CloseAudio();
    mixerOpen = false;
}

void Sound::playTestSound()
{
    if (!enabled || !mixerOpen)
        return;
    // Decoded anew each time so that it is heard with the settings just applied.
    if (testChunk)
        Mix_FreeChunk(testChunk);
    testChunk = decodeFile(toNativePath(testSoundPath));
    if (!testChunk) {
        std::cout << "Couldn't find sound: " << toNativePath(testSoundPath) << std::endl;
        return;
    }
    Mix_PlayChannel(-1, testChunk, 0);
}

int Sound::play(int sample, int loops)
{
    if (!enabled || !mixerOpen || sample < 0 || sample >= static_cast<int>(samples.size()) ||
        playingCount > maxPlayingForPlain)
        return -1;
    loops = endlessIfNegative(loops);
    SoundSample* s = samples[sample];
    int ch = Mix_PlayChannelTimed(s->channel, s->chunk, loops, -1);
    // The mixer hands back a named channel it does not have without playing anything.
    if (ch < 0 || ch >= channelCount)
        return -1;
    SoundChannelInfo* r = channels[ch];
    r->active = true;
    // No position to fade from: heard at the master volume wherever the listener is.
    r->positional = false;
    r->volume = s->volume;
    r->sampleIndex = sample;
    r->position = Vector(0, 0, 0);
    r->looping = loops == -1 || loops >= 1;
    channelLoops[ch] = loops;
    // The channel still has the volume of whatever it played last (silence, for a sound that
    // was out of earshot); no update comes behind the menu to set it.
    Mix_Volume(ch, heardVolume(*r));
    return ch;
}

int Sound::playOnChannelAt(int channel, const Vector& pos, int sample, int loops)
{
    if (!enabled || !mixerOpen || sample < 0 || sample >= static_cast<int>(samples.size()) ||
        playingCount > maxPlayingForPlaced)
        return -1;
    loops = endlessIfNegative(loops);
    SoundSample* s = samples[sample];
    int ch = Mix_PlayChannelTimed(channel, s->chunk, loops, -1);
    // The mixer hands back a named channel it does not have without playing anything.
    if (ch < 0 || ch >= channelCount)
        return -1;
    SoundChannelInfo* r = channels[ch];
    r->active = true;
    r->positional = s->positional;
    r->volume = s->volume;
    r->sampleIndex = sample;
    r->position = pos;
    channelLoops[ch] = loops;
    Mix_Volume(ch, heardVolume(*r));
    return ch;
}

int Sound::playAt(const Vector& pos, int sample, int loops)
{
    if (!enabled)
        return -1;
    return playOnChannelAt(-1, pos, sample, loops);
}

int Sound::playFile(const std::string& path, int loops, int volume)
{
    if (!enabled)
        return -1;
    int index = findSample(path);
    if (index < 0)
        index = loadSampleWith(-1, -1, volume, false, path);
    return play(index, loops);
}

int Sound::playFileAt(const Vector& pos, const std::string& path, int loops, int volume)
{
    if (!enabled)
        return -1;
    int index = findSample(path);
    if (index < 0)
        index = loadSampleWith(-1, -1, volume, false, path);
    return playAt(pos, index, loops);
}

int Sound::playFileOnChannelAt(int channel, const Vector& pos, const std::string& path, int loops, int volume)
{
    if (!enabled)
        return -1;
    int index = findSample(path);
    if (index < 0)
        index = loadSampleWith(-1, channel, volume, true, path);
    return playOnChannelAt(channel, pos, index, loops);
}

namespace {

// The sample index of a key, or -1 when it has none that can play.
int keyedSample(const std::map<int, int>& keyMap, std::size_t sampleCount, int key)
{
    auto found = keyMap.find(key);
    if (found == keyMap.end() || found->second < 0 || found->second >= static_cast<int>(sampleCount))
        return -1;
    return found->second;
}

} // namespace

int Sound::playKey(int key, int loops)
{
    int index = enabled ? keyedSample(keyMap, samples.size(), key) : -1;
    if (index < 0)
        return -1;
    return play(index, loops);
}

int Sound::playKeyAt(int key, const Vector& pos, int loops)
{
    int index = enabled ? keyedSample(keyMap, samples.size(), key) : -1;
    if (index < 0)
        return -1;
    return playOnChannelAt(samples[index]->channel, pos, index, loops);
}

int Sound::playKeyOnChannelAt(int key, int channel, const Vector& pos, int loops)
{
    int index = enabled ? keyedSample(keyMap, samples.size(), key) : -1;
    if (index < 0)
        return -1;
    return playOnChannelAt(channel, pos, index, loops);
}

void Sound::setVolume(int v)
{
    if (!enabled)
        return;
    if (v < 0 || v > MIX_MAX_VOLUME) {
        consolePrint(volumeRangeMessage);
        return;
    }
    volumeVar->setInt(v);
}

void Sound::applyVolume()
{
    if (!enabled || !mixerOpen || !volumeVar)
        return;
    for (int i = 0; i < channelCount; ++i)
        Mix_Volume(i, volumeVar->intValue);
}

int Sound::volume()
{
    return enabled && volumeVar ? volumeVar->intValue : 0;
}

bool Sound::reopen(int frequency, int outputs, int buffer)
{
    lookupVariables();
    int oldFrequency = soundfrequency->intValue;
    int oldChannels = soundchannels->intValue;
    int oldBuffer = soundbuffer->intValue;
    soundfrequency->setInt(frequency);
    soundchannels->setInt(outputs);
    soundbuffer->setInt(buffer);
    bool ok = openAudio();
    if (!ok) {
        std::cout << "Couldnt init sound with: Freq: " << frequency << " : Channels: " << outputs
                  << " : Buffser Size: " << buffer << std::endl;
        std::cout << "Falling back to last known safe: Freq" << oldFrequency << " : Channels: " << oldChannels
                  << " : Buffser Size: " << oldBuffer << std::endl;
        soundfrequency->setInt(oldFrequency);
        soundchannels->setInt(oldChannels);
        soundbuffer->setInt(oldBuffer);
        ok = openAudio();
    }
    if (ok)
        becomeEnabled();
    enabled = ok;
    return ok;
}

bool Sound::applySettings(int volume, int music, int frequency, int outputs, int buffer)
{
    bool ok = reopen(frequency, outputs, buffer);
    if (ok)
        setVolume(volume);
    return ok;
}

void Sound::getSettings(int& volume, int& music, int& frequency, int& outputs, int& buffer)
{
    volume = volumeVar ? volumeVar->intValue : 0;
    music = 0;
    frequency = soundfrequency ? soundfrequency->intValue : 0;
    outputs = soundchannels ? soundchannels->intValue : 0;
    buffer = soundbuffer ? soundbuffer->intValue : 0;
}

int Sound::findSample(const std::string& path)
{
    if (!enabled)
        return -1;
    auto found = pathMap.find(path);
    return found == pathMap.end() ? -1 : found->second;
}

SoundSample* Sound::sample(const std::string& path)
{
    int index = findSample(path);
    if (index < 0 || index >= static_cast<int>(samples.size()))
        return nullptr;
    return samples[index];
}

int Sound::loadSample(const std::string& path)
{
    if (!enabled)
        return -1;
    return loadSampleWith(-1, -1, 100, false, path);
}

int Sound::loadSampleWith(int key, int channel, int volume, bool positional, const std::string& path)
{
    if (!enabled)
        return -1;
    Mix_Chunk* chunk = mixerOpen ? decodeFile(path) : nullptr;
    if (!chunk) {
        if (reportedMissing.insert(path).second) {
            std::cout << "Couldn't find sound: " << path << std::endl;
            // The file is there but not a sound the mixer can read: say why, so that the author
            // does not look for a missing file.
            if (mixerOpen && std::ifstream(path.c_str(), std::ios::binary).good())
                std::cout << "Sound file " << path << " could not be read: " << decodeFailure << std::endl;
        }
        return -1;
    }
    reportedMissing.erase(path);
    samples.push_back(new SoundSample(chunk, key, channel, volume, positional));
    int index = static_cast<int>(samples.size()) - 1;
    pathMap[path] = index;
    return index;
}

bool Sound::registerKey(int key, const std::string& path)
{
    return registerKeyWith(key, -1, 100, false, path);
}

bool Sound::registerKeyWith(int key, int channel, int volume, bool positional, const std::string& path)
{
    if (!enabled)
        return false;
    int index = findSample(path);
    if (index < 0)
        index = loadSampleWith(key, channel, volume, positional, path);
    keyMap[key] = index;
    return true;
}

void Sound::loadSoundDefs(const std::string& path)
{
    if (!enabled) {
        pendingDefsPath = path;
        return;
    }
    std::string nativePath = toNativePath(path);
    TiXmlDocument document;
    if (!loadXmlDocument(document, nativePath)) {
        std::cout << "Could not load sound defs file: " << path << std::endl;
        return;
    }
    TiXmlElement* root = document.FirstChildElement();
    if (!root)
        return;
    for (TiXmlElement* def = root->FirstChildElement(); def; def = def->NextSiblingElement()) {
        const char* id = def->Attribute("id");
        const char* file = def->Attribute("path");
        if (!id || !file) {
            std::cout << "Sound def without id or path skipped in " << path << " line " << def->Row() << std::endl;
            continue;
        }
        // Where an author finds the element a message is about.
        const std::string where =
            path + " line " + intToString(def->Row()) + ": <" + def->Value() + " id=\"" + id + "\"> ";
        // A typing slip in an id would otherwise read as 0 and take over the explosions' sound.
        if (!isWholeNumber(id)) {
            std::cout << where << "\"id\" is not a whole number, sound skipped" << std::endl;
            continue;
        }
        for (const TiXmlAttribute* a = def->FirstAttribute(); a; a = a->Next()) {
            const std::string name = a->Name();
            if (name != "id" && name != "path" && name != "channel" && name != "volume" && name != "positional")
                std::cout << where << "unknown attribute \"" << name << "\" ignored" << std::endl;
        }
        const char* channel = def->Attribute("channel");
        const char* volume = def->Attribute("volume");
        const char* positional = def->Attribute("positional");
        if (channel && !isWholeNumber(channel)) {
            std::cout << where << "\"channel\" \"" << channel << "\" is not a whole number, using -1" << std::endl;
            channel = nullptr;
        }
        if (volume && !isWholeNumber(volume)) {
            std::cout << where << "\"volume\" \"" << volume << "\" is not a whole number, using 100" << std::endl;
            volume = nullptr;
        }
        if (positional && std::string(positional) != "true" && std::string(positional) != "false")
            std::cout << where << "\"positional\" \"" << positional << "\" is neither true nor false, using false"
                      << std::endl;
        // -1 plays on any free channel; a volume is a percentage of the positional loudness.
        const int channelNumber =
            channel ? boundDefinitionInt(parseLeadingInt(channel), -1, kMaxSoundChannel, path, def->Value(), "channel")
                    : -1;
        const int percent =
            volume ? boundDefinitionInt(parseLeadingInt(volume), 0, kMaxSoundPercent, path, def->Value(), "volume") : 100;
        const int key = parseLeadingInt(id);
        const std::string samplePath = toNativePath(file);
        registerKeyWith(key, channelNumber, percent, parseBool(positional), samplePath);
        if (keyMap[key] < 0)
            std::cout << where << "names a sound file that could not be loaded: " << samplePath << std::endl;
    }
}

int Sound::positionalVolume(float distance, int masterVolume, int sampleVolume)
{
    double faded = std::trunc(static_cast<double>(masterVolume) * (hearingDistance - distance) / hearingDistance);
    double v = faded * sampleVolume / 100.0;
    return static_cast<int>(std::max(0.0, std::min(static_cast<double>(MIX_MAX_VOLUME), v)));
}

int Sound::heardVolume(const SoundChannelInfo& record) const
{
    const int master = volumeVar ? volumeVar->intValue : MIX_MAX_VOLUME;
    return record.positional ? positionalVolume(distance2D(listenerPosition, record.position), master, record.volume)
                             : clampVolume(master);
}

void Sound::update(const Vector& listener)
{
    if (!enabled || !mixerOpen)
        return;
    playingCount = 0;
    listenerPosition = listener;
    for (int i = 0; i < channelCount; ++i) {
        SoundChannelInfo* r = channels[i];
        const int v = heardVolume(*r);
        Mix_Volume(i, v);
        r->active = Mix_Playing(i) != 0;
        // Only what is heard counts against new sounds: a held channel (the menu's clicks must
        // play), or a loop left running out of earshot (a sound body or an electro tower the
        // player teleported away from, which stop only at their next think near him), would
        // otherwise silence the game.
        if (r->active && !Mix_Paused(i) && v > 0)
            ++playingCount;
    }
}

void Sound::stopChannel(int channel)
{
    if (channel < 0 || channel >= channelCount)
        return;
    channels[channel]->active = false;
    channelLoops[channel] = 0;
    if (mixerOpen)
        Mix_HaltChannel(channel);
}

void Sound::moveChannel(int channel, const Vector& pos)
{
    if (channel < 0 || channel >= channelCount)
        return;
    channels[channel]->position = pos;
}

void Sound::holdChannels(bool held)
{
    channelsHeld = held;
    if (!mixerOpen)
        return;
    if (held) {
        Mix_Pause(-1);
        // Nothing of the world is heard now; the pause runs no update to count again, and a
        // long fight's count must not keep the menu's clicks from playing.
        playingCount = 0;
    } else
        Mix_Resume(-1);
}

bool Sound::channelPlaysFile(int channel, const std::string& path)
{
    if (channel < 0 || channel >= channelCount || !mixerOpen || !Mix_Playing(channel))
        return false;
    const int sample = findSample(path);
    return sample >= 0 && channels[channel]->sampleIndex == sample;
}
