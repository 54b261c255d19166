/*
 * Defines construction and destruction out of line; a new record starts inactive, with sample
 * index -1.
 */
#include "presentation/sound/SoundChannelInfo.h"

SoundChannelInfo::SoundChannelInfo() = default;

SoundChannelInfo::~SoundChannelInfo() = default;
