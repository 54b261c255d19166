/*
 * Takes the starting flag word as given, without masking bits.
 */
#include "core/util/BitFlags.h"

BitFlags::BitFlags(std::uint32_t initial) : flags(initial) {}

BitFlags::~BitFlags() = default;
