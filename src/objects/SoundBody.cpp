#include "objects/SoundBody.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "core/util/StringUtil.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "presentation/sound/ISound.h"

namespace {
// Any free mixing channel.
const int kAnyChannel = -1;

// The sound body that last started each channel. Two bodies that play one file cannot tell
// their channels apart by the file: once the first one's sound ended, the second may get its
// channel, and the first must not halt it when the player leaves the first.
std::map<int, const SoundBody*>& channelStarters()
{
    // Never destroyed: bodies the game still holds at exit ask it from their destructors.
    static auto* starters = new std::map<int, const SoundBody*>();
    return *starters;
}
} // namespace

SoundBody::SoundBody() : playing(false), channel(-2), volume(100), loops(-1)
{
    type = "soundbody";
    thinks = true;
    thinkInterval = 200.0f;
}

SoundBody::SoundBody(const std::string& typeName) : SoundBody()
{
    type = typeName;
}

SoundBody::~SoundBody()
{
    // A loop left running would go on for ever in whatever level comes next.
    if (playing)
        stopOwnSound();
}

Body* SoundBody::newInstance() const
{
    return new SoundBody();
}

void SoundBody::setParams(const std::map<std::string, std::string>& params)
{
    GameBody::setParams(params);
    for (const auto& param : params) {
        if (compareNoCase(param.first, "sound") == 0)
            sound = param.second;
        else if (compareNoCase(param.first, "volume") == 0)
            // The mixer's range; outside it a chunk would keep whatever volume it had.
            volume = std::max(0, std::min(128, parseLeadingInt(param.second)));
        else if (compareNoCase(param.first, "loops") == 0)
            loops = parseLeadingInt(param.second);
    }
}

void SoundBody::stopOwnSound()
{
    auto started = channelStarters().find(channel);
    const bool mine = started != channelStarters().end() && started->second == this;
    if (mine)
        channelStarters().erase(started);
    ISound* soundSystem = gameplaySound();
    // A sound whose loops ran out left the channel to another sound (a gun's hum, another body).
    if (mine && soundSystem && soundSystem->channelPlaysFile(channel, sound))
        soundSystem->stopChannel(channel);
}

void SoundBody::think(float)
{
    Player* player = gameplayPlayer();
    if (!player)
        return;
    const float dx = pos.x - player->pos.x;
    const float dy = pos.y - player->pos.y;
    const float d2 = dx * dx + dy * dy;

    if (!playing && d2 < kSoundBodyRangeSquared) {
        ISound* soundSystem = gameplaySound();
        if (!soundSystem)
            return;
        playing = true;
        channel = soundSystem->playFileOnChannelAt(kAnyChannel, pos, sound, loops, volume);
        // Sound off, no channel free or a file that will not load: try again next think.
        if (channel == -1)
            playing = false;
        else
            channelStarters()[channel] = this;
    } else if (playing && d2 > kSoundBodyRangeSquared) {
        stopOwnSound();
        playing = false;
    }
}
