/*
 * Holds one console line's text, colour and kind, which the console tests before drawing it.
 */
#pragma once
#include <cstdint>
#include <string>

#include "core/util/BitFlags.h"
#include "core/util/RGBAColour.h"

// One printed console line; owned by the console.
class ConLine {
public:
    // The kinds are separate bits, so each can be tested alone.
    static constexpr std::uint32_t NORMAL = 1;
    static constexpr std::uint32_t WARNING = 2;
    static constexpr std::uint32_t DEBUG = 4;

    ConLine();
    ConLine(const std::string& text, const RGBAColour& colour, std::uint32_t kind);
    virtual ~ConLine();

    std::string text;
    RGBAColour colour;
    BitFlags kind;
};
