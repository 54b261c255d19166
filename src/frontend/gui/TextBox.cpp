/*
 * Edits a single line of text from key presses and draws its end with a blinking caret. keyDown
 * changes text, and draw reads it afresh each frame, so owners may change it between frames
 * without telling the box. The caret's clock is advanced by draw alone and stands still while the
 * box is hidden.
 */
#include "frontend/gui/TextBox.h"

#include <cctype>

#include "core/input/InputManager.h"
#include "core/util/StringUtil.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/gui/GUIManager.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"
#include "presentation/sound/ISound.h"

static const float caretBlinkMs = 500;

TextBox::TextBox()
{
    caretTimer.interval = caretBlinkMs;
    caretTimer.running = true;
    caretTimer.start = caretTimer.now = caretTimer.last = 0;
}

TextBox::~TextBox() {}

void TextBox::onClick(float mx, float my, int button) {}

static bool isDigitCode(int code)
{
    return code >= '0' && code <= '9';
}

void TextBox::keyDown(int sdlKey, int unicode, const std::string& keyName)
{
    InputManager* input = guiInputManager();
    int code = sdlKey;
    // Keypad digits type their digit while NumLock is on.
    if (input && input->isModifierSet(InputManager::NumLock) && isDigitCode(unicode))
        code = unicode;
    // Without an input manager the name is empty, so neither the backquote nor backspace is
    // recognised, and letters come out in lower case.
    std::string name = input ? input->keyName(code) : std::string();
    if (compareNoCase(name, "`") == 0)
        return;
    // Plays for keys that type nothing too; only the backquote, which has already returned, is
    // silent.
    if (guiSound)
        guiSound->playFile("data/sounds/gui/MouseTick.wav", 0, 100);
    if (compareNoCase(name, "backspace") == 0) {
        if (!text.empty())
            text.pop_back();
        return;
    }
    bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    if (!letter && !isDigitCode(code) && code != ' ')
        return;
    // Either shift key and CapsLock count alike, so holding shift while CapsLock is on still gives
    // the shifted form.
    bool shift = input && (input->isModifierSet(InputManager::LShift) || input->isModifierSet(InputManager::RShift) ||
                           input->isModifierSet(InputManager::CapsLock));
    // Unshifted letters are lowered and digits pass through tolower unchanged. With shift, the
    // key's name is added as the input manager spells it.
    if (code == ' ')
        text += " ";
    else if (!shift)
        text += static_cast<char>(std::tolower(code));
    else
        text += name;
}

void TextBox::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    if (!caretTimer.running) {
        caretTimer.running = true;
        caretTimer.start = caretTimer.now = caretTimer.last = currentTicks();
    }
    // Compares the time stored by the previous draw, since now is only renewed below. Once 500 ms
    // have passed, the period restarts and the caret flips between shown and hidden.
    if (caretTimer.now - caretTimer.start >= caretBlinkMs) {
        caretTimer.running = true;
        caretTimer.start = caretTimer.now = caretTimer.last = currentTicks();
        caretVisible = !caretVisible;
    }
    caretTimer.last = caretTimer.now;
    caretTimer.now = currentTicks();

    r->enableTexturing(false);
    r->colour3ub(255, 255, 255);
    r->drawTexturedQuad(x, y, 0, w, h);
    drawBevel(r);
    r->colour3ub(0, 0, 0);
    if (FontRenderer* fonts = r->fontRenderer()) {
        fonts->selectFont("vera", 12);
        // The end of a long text, where the typing goes on, stays in the box; the caret's room
        // is kept while it blinks off, so the text does not shift with it.
        std::string shown = fitTextEnd(fonts, text + "|", w - 10);
        if (!shown.empty())
            shown.pop_back();
        if (focused && caretVisible)
            shown += "|";
        float ty = fonts->centredY(y, h, shown);
        r->enableTexturing(true);
        fonts->drawText(x + 5, ty, shown);
    }
    GUIComponent::draw(r);
}
