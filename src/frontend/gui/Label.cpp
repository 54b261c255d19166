#include "frontend/gui/Label.h"

#include <algorithm>

#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"

namespace {

// Lines of at most `width` pixels, broken after the last space that fits; a word wider than a
// whole line is cut where the line is full (a label has no lines to spare for a long save name
// standing alone); each line feed ends a line. Spaces stay at the end of their line, so
// the lines put together give the text without its line feeds.
std::vector<std::string> wrapLines(const std::string& text, float width, FontRenderer* fonts)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = start;
        std::size_t afterSpace = std::string::npos;
        bool full = false;
        while (end < text.size() && text[end] != '\n') {
            // The bytes of one UTF-8 character stay together.
            std::size_t next = end + 1;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
                ++next;
            if (fonts->textWidth(text.substr(start, next - start)) > width) {
                // A character wider than the whole line still goes on a line of its own.
                if (end == start)
                    end = next;
                full = true;
                break;
            }
            end = next;
            if (text[end - 1] == ' ')
                afterSpace = end;
        }
        if (full && afterSpace != std::string::npos && afterSpace < end) {
            // The word that does not fit goes to the next line whole, if a line can hold it.
            const std::size_t wordEnd = std::min(text.find_first_of(" \n", afterSpace), text.size());
            if (fonts->textWidth(text.substr(afterSpace, wordEnd - afterSpace)) <= width)
                end = afterSpace;
        }
        lines.push_back(text.substr(start, end - start));
        if (!full && end >= text.size())
            break;
        start = full ? end : end + 1;
    }
    return lines;
}

} // namespace

Label::Label()
{
    x = 64;
    y = 64;
    w = 100;
    h = 32;
}

Label::~Label() {}

void Label::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    r->colour3ub(255, 255, 255);
    if (FontRenderer* fonts = r->fontRenderer()) {
        fonts->selectFont(fontName, fontSize);
        r->enableTexturing(true);
        auto drawLine = [&](float ty, const std::string& line) {
            if (shadowed)
                fonts->drawShadowText(x, ty, line);
            else
                fonts->drawText(x, ty, line);
        };
        if (!wrapped) {
            drawLine(fonts->centredY(y, h, text), text);
        } else {
            // Wrapped again only when the text, the size or the font is new, not every frame.
            if (text != wrappedText || w != wrappedWidth || h != wrappedHeight || fonts != wrappedFonts ||
                fontName != wrappedFontName || fontSize != wrappedFontSize) {
                wrappedText = text;
                wrappedFontName = fontName;
                wrappedFontSize = fontSize;
                wrappedWidth = w;
                wrappedHeight = h;
                wrappedFonts = fonts;
                lines = wrapLines(text, w, fonts);
                const std::size_t fit = static_cast<std::size_t>(std::max(1.0f, h / wrappedLineHeight));
                if (lines.size() > fit)
                    lines.resize(fit);
            }
            for (std::size_t i = 0; i < lines.size(); ++i)
                drawLine(y - wrappedLineHeight * static_cast<float>(i + 1), lines[i]);
        }
    }
    GUIComponent::draw(r);
}
