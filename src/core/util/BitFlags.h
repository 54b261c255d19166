#pragma once
#include <cstdint>

// One 32-bit flag word; owners or bits in and and them out.
class BitFlags {
public:
    explicit BitFlags(std::uint32_t initial = 0);
    virtual ~BitFlags();

    void set(std::uint32_t bits) { flags |= bits; }
    void clear(std::uint32_t bits) { flags &= ~bits; }
    bool has(std::uint32_t bits) const { return (flags & bits) != 0; }

    std::uint32_t flags;
};
