/*
 * Keeps a tree of rectangles that is drawn, moved, hit-tested and searched by recursion from
 * parent to child. The order of the child list carries the stacking: drawing walks it backwards
 * and hit-testing forwards, so the component seen on top also gets the mouse. Coordinates are
 * absolute, so a move has to shift the whole subtree, which setPosition does through translate.
 * Mouse calls keep the hover and pressed flags, from which mouseUp decides on a click, while keys
 * climb from the focused component towards the root.
 */
#include "frontend/gui/GUIComponent.h"

#include <algorithm>

#include "core/input/InputManager.h"
#include "frontend/gui/ActionListener.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/gui/GUIManager.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"

GUIComponent::GUIComponent() {}

GUIComponent::~GUIComponent()
{
    // The managers drop their pointers to this component first; each child reports its own end in
    // the same way.
    GUIManager::componentDestroyed(this);
    // A child's destructor must not find itself in a list that is being torn down.
    std::vector<GUIComponent*> doomed;
    doomed.swap(children);
    for (GUIComponent* child : doomed)
        delete child;
    listeners.clear();
}

void GUIComponent::addChild(GUIComponent* child)
{
    if (!child)
        return;
    children.push_back(child);
    child->setParent(this);
    // setPosition shifts the child's whole subtree, so children it already had keep their place
    // inside it.
    child->setPosition(x + child->x, y - child->y);
}

void GUIComponent::addChildAtPosition(GUIComponent* child)
{
    if (!child)
        return;
    children.push_back(child);
    child->setParent(this);
}

void GUIComponent::removeChild(GUIComponent* child, bool destroy)
{
    if (!child)
        return;
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end())
        return;
    // Erased before the delete, so the list does not hold a freed pointer; without destroy the
    // child passes to the caller.
    children.erase(it);
    if (destroy)
        delete child;
}

void GUIComponent::setParent(GUIComponent* p)
{
    parent = p;
}

GUIComponent* GUIComponent::getParent()
{
    return parent;
}

void GUIComponent::bringToFront(GUIComponent* child)
{
    // Only an own child moves: putting a stranger into the list would give it two owners.
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end())
        return;
    children.erase(it);
    children.insert(children.begin(), child);
    if (parent)
        parent->bringToFront(this);
}

void GUIComponent::onShow() {}

void GUIComponent::addActionListener(ActionListener* listener)
{
    listeners.push_back(listener);
}

void GUIComponent::removeActionListener(ActionListener* listener)
{
    if (!listener)
        return;
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it == listeners.end())
        return;
    listeners.erase(it);
    delete listener;
}

void GUIComponent::fireAction(const std::string& command, GUIComponent* source)
{
    // By index: a listener may add or remove listeners of this component while it runs.
    for (size_t i = 0; i < listeners.size(); ++i)
        if (listeners[i])
            listeners[i]->actionPerformed(command, source);
}

void GUIComponent::moveBy(float dx, float dy)
{
    x += dx;
    y += dy;
    for (GUIComponent* child : children)
        child->moveBy(dx, dy);
}

void GUIComponent::translate(float dx, float dy)
{
    x += dx;
    y += dy;
    for (GUIComponent* child : children)
        child->translate(dx, dy);
}

bool GUIComponent::clampInside(GUIComponent* other)
{
    if (!other)
        return false;
    bool moved = false;
    // Left and top are corrected first, so the right and bottom edges win when the other is too
    // large: in x 0 to 100, one 120 wide at -10 goes to 0 and then to -20.
    if (other->x < x) {
        other->x = x;
        moved = true;
    }
    if (other->x + other->w > x + w) {
        other->x = x + w - other->w;
        moved = true;
    }
    if (other->y > y) {
        other->y = y;
        moved = true;
    }
    if (other->y - other->h < y - h) {
        other->y = y - h + other->h;
        moved = true;
    }
    return moved;
}

void GUIComponent::setPosition(float nx, float ny)
{
    // The target becomes a shift for the subtree: from x 64 to 100 everything moves by 36.
    translate(nx - x, ny - y);
}

void GUIComponent::setSize(float nw, float nh)
{
    w = nw;
    h = nh;
}

void GUIComponent::setBounds(float nx, float ny, float nw, float nh)
{
    setPosition(nx, ny);
    setSize(nw, nh);
}

void GUIComponent::onScreenResize(float sw, float sh)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        (*it)->onScreenResize(sw, sh);
}

void GUIComponent::draw(IRenderer* r)
{
    if (!visible)
        return;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        (*it)->draw(r);
}

void GUIComponent::drawSunkenBevel(IRenderer* r, float bx, float by, float bw, float bh)
{
    if (!r)
        return;
    // Dark above and left, light below and right makes the area look pressed in; drawBevel swaps
    // the two.
    r->enableTexturing(false);
    r->colour3ub(0, 0, 0);
    r->drawLine2DWidth(bx, by, bx + bw, by, 1.0f);
    r->drawLine2DWidth(bx, by, bx, by - bh, 1.0f);
    r->colour3ub(192, 192, 192);
    r->drawLine2DWidth(bx, by - bh, bx + bw, by - bh, 1.0f);
    r->drawLine2DWidth(bx + bw, by - bh, bx + bw, by, 1.0f);
}

void GUIComponent::drawBevel(IRenderer* r)
{
    if (!r)
        return;
    r->enableTexturing(false);
    r->colour3ub(192, 192, 192);
    r->drawLine2DWidth(x, y, x + w, y, 1.0f);
    r->drawLine2DWidth(x, y, x, y - h, 1.0f);
    r->colour3ub(0, 0, 0);
    r->drawLine2DWidth(x, y - h, x + w, y - h, 1.0f);
    r->drawLine2DWidth(x + w, y - h, x + w, y, 1.0f);
}

void GUIComponent::drawText(IRenderer* r, const std::string& text, const std::string& fontName, float tx, float ty,
                            float tw, float th)
{
    FontRenderer* fonts = r ? r->fontRenderer() : nullptr;
    if (!fonts)
        return;
    float cx = fonts->centredX(tx, tw, text);
    float cy = fonts->centredY(ty, th, text);
    r->enableTexturing(true);
    fonts->drawText(cx, cy, text);
}

std::string GUIComponent::fitTextEnd(FontRenderer* fonts, const std::string& text, float width)
{
    if (!fonts || fonts->textWidth(text) <= width)
        return text;
    // Widths grow with the length, so the shortest cut that fits is found by halving.
    std::size_t low = 1, high = text.size();
    // Cut 0 is the whole text, which has failed already. With six characters of 10 each and width
    // 30, cut 3 fits, cut 2 does not, and the last three stay; a cut at the end leaves an empty
    // string.
    while (low < high) {
        std::size_t cut = (low + high) / 2;
        if (fonts->textWidth(text.substr(cut)) <= width)
            high = cut;
        else
            low = cut + 1;
    }
    return text.substr(high);
}

std::string GUIComponent::fitTextStart(FontRenderer* fonts, const std::string& text, float width)
{
    if (!fonts || text.empty() || fonts->textWidth(text) <= width)
        return text;
    static const std::string more = "...";
    // Empty text has returned above, so size() - 1 cannot wrap round. At least one character is
    // dropped, as the whole text did not fit.
    std::size_t low = 0, high = text.size() - 1;
    while (low < high) {
        // Rounding up makes each low = keep a step forward; rounded down, low 0 and high 1 could
        // give keep 0 for ever.
        std::size_t keep = (low + high + 1) / 2;
        if (fonts->textWidth(text.substr(0, keep) + more) <= width)
            low = keep;
        else
            high = keep - 1;
    }
    // When not even one character fits, low stays 0 and the dots are returned alone, whatever
    // their width.
    return text.substr(0, low) + more;
}

GUIComponent* GUIComponent::componentAt(float px, float py)
{
    // Children are asked only about points inside this rectangle, so a part of a child that sticks
    // out takes no mouse.
    if (!visible || !contains(px, py))
        return nullptr;
    for (GUIComponent* child : children) {
        GUIComponent* hit = child->componentAt(px, py);
        if (hit)
            return hit;
    }
    return this;
}

bool GUIComponent::contains(float px, float py)
{
    return x < px && px < x + w && y - h < py && py < y;
}

bool GUIComponent::intersects(float ox, float oy, float ow, float oh)
{
    return ox + ow >= x && x + w >= ox && oy - oh <= y && y - h <= oy;
}

void GUIComponent::mouseEnter()
{
    // The manager calls this on each motion over the component; the guard lets onMouseOver run
    // just once per visit.
    if (hover)
        return;
    hover = true;
    onMouseOver();
}

void GUIComponent::mouseLeave()
{
    if (!hover)
        return;
    hover = false;
    onMouseOut();
}

void GUIComponent::onMouseOver() {}

void GUIComponent::onMouseOut() {}

void GUIComponent::mouseMoved(float dx, float dy) {}

void GUIComponent::mouseDown(float mx, float my, int button)
{
    pressed = true;
}

void GUIComponent::mouseUp(float mx, float my, int button)
{
    if (!pressed)
        return;
    // The flag is cleared first, so a click handler finds the press ended. Without hover there is
    // no click, which is why the manager calls mouseLeave before it passes on a release that
    // landed elsewhere.
    pressed = false;
    if (hover && visible)
        onClick(mx, my, button);
}

void GUIComponent::onClick(float mx, float my, int button) {}

void GUIComponent::keyDown(int sdlKey, int unicode, const std::string& keyName)
{
    if (parent) {
        parent->keyDown(sdlKey, unicode, keyName);
        return;
    }
    if (keyName == "ESCAPE") {
        InputManager* input = guiInputManager();
        if (input)
            input->hideGUI();
    }
}

void GUIComponent::keyUp(int sdlKey, int unicode, const std::string& keyName)
{
    if (parent)
        parent->keyUp(sdlKey, unicode, keyName);
}

void GUIComponent::setFocused(bool f)
{
    focused = f;
}

bool GUIComponent::isFocused()
{
    return focused;
}

void GUIComponent::scrollBy(float dx, float dy) {}

void GUIComponent::setName(const std::string& n)
{
    name = n;
}

std::string GUIComponent::getName()
{
    return name;
}

GUIComponent* GUIComponent::findByName(const std::string& wanted)
{
    // The component itself comes before its children. With duplicate names the first in list order
    // wins, and bringToFront changes that order.
    if (getName() == wanted)
        return this;
    for (GUIComponent* child : children) {
        GUIComponent* found = child->findByName(wanted);
        if (found)
            return found;
    }
    return nullptr;
}

void GUIComponent::reset() {}

void GUIComponent::unusedHook() {}
