#pragma once

#include "core/util/Vector.h"

// What was last started on one mixer channel, so the listener update can set its volume.
class SoundChannelInfo {
public:
    SoundChannelInfo();
    virtual ~SoundChannelInfo();

    bool active = false;
    bool positional = false;
    Vector position;
    int sampleIndex = -1;
    int volume = 100; // the sample's volume
    bool looping = false;
};
