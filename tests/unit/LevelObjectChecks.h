#pragma once
// What the level-object tests read back from the real particle manager and the real sound.

#include <SDL/SDL_mixer.h>

#include <cmath>
#include <string>

#include "core/app/Game.h"
#include "core/util/Vector.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/sound/Sound.h"
#include "presentation/sound/SoundChannelInfo.h"

inline bool nearPoint(const Vector& a, const Vector& b, float within = 0.5f)
{
    return std::fabs(a.x - b.x) <= within && std::fabs(a.y - b.y) <= within && std::fabs(a.z - b.z) <= within;
}

// Live systems of that definition whose origin stands at `at`.
inline int effectsAt(const std::string& id, const Vector& at)
{
    int found = 0;
    for (ParticleSystem* system : particleManager.systems) {
        if (system->params && system->params->id == id && nearPoint(system->origin, at))
            ++found;
    }
    return found;
}

// Channels the real mixer is playing the sample of `key` on, placed at `at`.
inline int soundsAt(int key, const Vector& at)
{
    Sound* sound = dynamic_cast<Sound*>(gameInstance.sound);
    if (!sound)
        return 0;
    auto sample = sound->keyMap.find(key);
    if (sample == sound->keyMap.end())
        return 0;
    int found = 0;
    for (std::size_t ch = 0; ch < sound->channels.size(); ++ch) {
        const SoundChannelInfo* info = sound->channels[ch];
        if (info && info->active && info->sampleIndex == sample->second && nearPoint(info->position, at) &&
            Mix_Playing(static_cast<int>(ch)))
            ++found;
    }
    return found;
}
