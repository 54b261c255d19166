#include "frontend/gui/TextContainer.h"

#include "frontend/gui/GUIEnvironment.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"

TextContainer::TextContainer()
{
    raiseOnFocus = false;
}

TextContainer::~TextContainer() {}

void TextContainer::setText(const std::string& t)
{
    text = t;
    layoutText();
}

void TextContainer::appendText(const std::string& t)
{
    text += t;
    layoutText();
}

void TextContainer::setLayoutSuspended(bool suspended)
{
    layoutSuspended = suspended;
}

void TextContainer::layoutText()
{
    if (layoutSuspended)
        return;
    lines.clear();
    IRenderer* r = guiRenderer();
    FontRenderer* fonts = r ? r->fontRenderer() : nullptr;
    if (fonts)
        fonts->selectFont("vera", 12);
    auto width = [fonts](const std::string& s) { return fonts ? fonts->textWidth(s) : 0.0f; };
    const float limit = w - 10;

    // A word wider than a whole line, cut into lines that fit: left whole it ran across the
    // view's scroll bar and its end was lost past the view's edge. A character wider than the
    // line itself cannot be shown in any piece, so the word is then left as it is.
    auto pieces = [&](const std::string& word) {
        std::vector<std::string> cut;
        std::string piece;
        float pieceWidth = 0;
        for (size_t i = 0; i < word.size();) {
            // The bytes of one UTF-8 character stay together.
            size_t n = 1;
            while (i + n < word.size() && (static_cast<unsigned char>(word[i + n]) & 0xC0) == 0x80 && n < 4)
                ++n;
            const std::string character = word.substr(i, n);
            const float characterWidth = width(character);
            if (characterWidth > limit)
                return std::vector<std::string>{word};
            if (!piece.empty() && pieceWidth + characterWidth > limit) {
                cut.push_back(piece);
                piece.clear();
                pieceWidth = 0;
            }
            piece += character;
            pieceWidth += characterWidth;
            i += n;
        }
        if (!piece.empty())
            cut.push_back(piece);
        return cut;
    };

    std::string line;
    // Spaces stay with the word before them and count in the width.
    auto endLine = [&](const std::string& word) {
        if (width(line + word) <= limit) {
            line += word;
            lines.push_back(line);
        } else {
            lines.push_back(line);
            // Only a view narrower than its margins finds even nothing too wide.
            for (const std::string& piece : pieces(word))
                lines.push_back(piece);
        }
        line.clear();
    };

    size_t wordStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ' ') {
            std::string word = text.substr(wordStart, i + 1 - wordStart);
            if (width(line + word) <= limit) {
                line += word;
            } else {
                lines.push_back(line);
                line = word;
                // Too wide for any line: its pieces stand alone, and the text goes on after
                // the last one.
                if (width(word) > limit) {
                    std::vector<std::string> cut = pieces(word);
                    line = cut.back();
                    cut.pop_back();
                    lines.insert(lines.end(), cut.begin(), cut.end());
                    if (width(line) > limit) {
                        lines.push_back(line);
                        line.clear();
                    }
                }
            }
            wordStart = i + 1;
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            endLine(text.substr(wordStart, i - wordStart));
            // A carriage return and line feed end one line, not two.
            if (c == '\r')
                ++i;
            wordStart = i + 1;
        }
    }
    endLine(text.substr(wordStart));
    h = lineHeight * lines.size();
}

void TextContainer::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    FontRenderer* fonts = r->fontRenderer();
    r->enableTexturing(true);
    if (fonts)
        fonts->selectFont("vera", 12);
    r->colour3ub(0, 0, 0);
    float left = x + 5;
    float lineY = y - lineHeight;
    for (const std::string& l : lines) {
        drawLine = l;
        if (fonts && intersects(left, lineY, w, lineHeight))
            fonts->drawText(left, lineY, drawLine);
        lineY -= lineHeight;
    }
}

void TextContainer::onClick(float mx, float my, int button)
{
    if (parent)
        parent->onClick(mx, my, button);
}
