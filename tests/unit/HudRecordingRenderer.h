/*
 * Turns drawing calls into lines of text that a test can compare with an expected list. Each
 * override passes its arguments through callText, or pushes a fixed phrase, and draws nothing.
 * Text calls land in the font recorder's own list and the rest in the renderer's, so the order
 * between a text call and a renderer call is not kept.
 */
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "core/util/RGBAColour.h"
#include "presentation/render/FontRenderer.h"
#include "support/NullRenderer.h"

// Writes the arguments of a call as one line, numbers in the stream's default form.
inline void recordArgs(std::ostringstream&) {}
// Writes one argument and recurses on the rest, so ("quad", 5, 6) gives "quad 5 6". The empty
// overload must stay declared above, as it ends the recursion.
template <typename T, typename... Rest>
void recordArgs(std::ostringstream& out, const T& first, const Rest&... rest)
{
    out << ' ' << first;
    recordArgs(out, rest...);
}
template <typename... Args>
std::string callText(const char* name, const Args&... args)
{
    std::ostringstream out;
    out << name;
    recordArgs(out, args...);
    return out.str();
}

// The text calls the HUD makes, in order.
class RecordingFontRenderer : public FontRenderer {
public:
    std::vector<std::string> calls;
    void selectFont(const std::string& name, int size) override { calls.push_back(callText("font", name, size)); }
    void drawText(float x, float y, const std::string& text) override
    {
        calls.push_back(callText("text", x, y, text));
    }
    void drawShadowText(float x, float y, const std::string& text) override
    {
        calls.push_back(callText("shadowtext", x, y, text));
    }
};

// A window-less renderer that records the calls overlays and HUD items make, in order.
// Colours are recorded as the float channels passed (colour) or as bytes (colour4ub).
class HudRecordingRenderer : public NullRenderer {
public:
    std::vector<std::string> calls;
    std::vector<RGBAColour> colours;

    // Hands out the built-in font recorder; a test can set the pointer to null to act as a
    // renderer without fonts.
    HudRecordingRenderer() { fontsToHandOut = &fonts; }
    RecordingFontRenderer fonts;

    // Empties all three lists but leaves fontsToHandOut as the test last set it.
    void clear()
    {
        calls.clear();
        colours.clear();
        fonts.calls.clear();
    }

    void begin2D() override { calls.push_back("begin2D"); }
    void end2D() override { calls.push_back("end2D"); }
    void enableBlend(bool on) override { calls.push_back(on ? "blend on" : "blend off"); }
    void blendAdditive() override { calls.push_back("additive"); }
    void blendAlpha() override { calls.push_back("alpha"); }
    void enableTexturing(bool on) override { calls.push_back(on ? "texturing on" : "texturing off"); }
    void bindTexture(const std::string& path, bool clamp) override
    {
        calls.push_back(callText("bind", path, clamp ? "clamp" : "repeat"));
    }
    // Recorded as a "bind" line ending in "repeat", the same as bindTexture with clamp false.
    void bindTextureNoClamp(const std::string& path) override { bindTexture(path, false); }
    void colour(const RGBAColour& c) override
    {
        colours.push_back(c);
        calls.push_back(callText("colour", c.r, c.g, c.b, c.a));
    }
    void colour4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override
    {
        // The casts make the stream write numbers: an unsigned char of 65 would come out as "A".
        // Nothing is added to colours here.
        calls.push_back(callText("colour4ub", int(r), int(g), int(b), int(a)));
    }
    void drawTexturedQuad(float x, float y, float z, float w, float h) override
    {
        calls.push_back(callText("quad", x, y, z, w, h));
    }
    void drawImage(float x, float y, float z, float w, float h, const std::string& path, bool additive,
                   bool clamp) override
    {
        calls.push_back(callText("image", x, y, z, w, h, path, additive ? "additive" : "alpha",
                                 clamp ? "clamp" : "repeat"));
    }
};
