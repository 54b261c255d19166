#pragma once
#include <string>
#include <vector>

class ActionListener;
class FontRenderer;
class IRenderer;

// Base of every element of the front end. Coordinates are GUI pixels with the origin at the
// window's bottom-left and y upwards; (x, y) is the top-left corner, so the component covers
// x .. x + w and y - h .. y. Mouse positions handed to mouseDown, mouseUp and onClick are window
// pixels (y downwards), and mouseMoved gets the relative motion (dy positive downwards).
class GUIComponent {
public:
    GUIComponent();
    // Deletes the children; listeners belong to their creators.
    virtual ~GUIComponent();
    GUIComponent(const GUIComponent&) = delete;
    GUIComponent& operator=(const GUIComponent&) = delete;

    // Takes ownership. The child's current position is read as an offset from this component's
    // top-left corner, y downwards; afterwards its coordinates are absolute.
    virtual void addChild(GUIComponent* child);
    // Takes ownership and leaves the child where it is.
    virtual void addChildAtPosition(GUIComponent* child);
    // The first occurrence leaves the list; deleted when destroy is set. The parent field stays.
    virtual void removeChild(GUIComponent* child, bool destroy);
    virtual void setParent(GUIComponent* parent);
    virtual GUIComponent* getParent();
    // The child goes to index 0 (drawn last, hit first), and so does every ancestor.
    virtual void bringToFront(GUIComponent* child);
    virtual void onShow();

    virtual void addActionListener(ActionListener* listener);
    // Also deletes the listener.
    virtual void removeActionListener(ActionListener* listener);
    virtual void fireAction(const std::string& command, GUIComponent* source);

    // moveBy and translate both shift the subtree; the list widgets override moveBy only, so a
    // drag leaves a hidden list where it is while setPosition always moves everything.
    virtual void moveBy(float dx, float dy);
    virtual void translate(float dx, float dy);
    // Moves the other's x and y (not its children) back inside this rectangle; true when moved.
    virtual bool clampInside(GUIComponent* other);
    virtual void setPosition(float x, float y);
    virtual void setSize(float w, float h);
    virtual void setBounds(float x, float y, float w, float h);
    virtual void onScreenResize(float w, float h);

    virtual void draw(IRenderer* r);
    virtual void drawSunkenBevel(IRenderer* r, float x, float y, float w, float h);
    virtual void drawBevel(IRenderer* r);
    // Centred in the rectangle with the font the caller selected; fontName is not used.
    virtual void drawText(IRenderer* r, const std::string& text, const std::string& fontName, float x, float y,
                          float w, float h);
    // The longest end (or, with "..." after it, the longest start) of the text that the font
    // draws within the width: typed and listed texts have no length limit, their boxes have.
    static std::string fitTextEnd(FontRenderer* fonts, const std::string& text, float width);
    static std::string fitTextStart(FontRenderer* fonts, const std::string& text, float width);

    // The deepest visible component at a GUI point, or null.
    virtual GUIComponent* componentAt(float x, float y);
    // Strict: a point on an edge is outside.
    virtual bool contains(float x, float y);
    // Closed: touching rectangles intersect.
    virtual bool intersects(float x, float y, float w, float h);

    virtual void mouseEnter();
    virtual void mouseLeave();
    virtual void onMouseOver();
    virtual void onMouseOut();
    virtual void mouseMoved(float dx, float dy);
    virtual void mouseDown(float x, float y, int button);
    virtual void mouseUp(float x, float y, int button);
    virtual void onClick(float x, float y, int button);
    // Keys travel up to the parent; the root hides the GUI on "ESCAPE" while a level is loaded.
    virtual void keyDown(int sdlKey, int unicode, const std::string& keyName);
    virtual void keyUp(int sdlKey, int unicode, const std::string& keyName);
    virtual void setFocused(bool f);
    virtual bool isFocused();
    virtual void scrollBy(float dx, float dy);
    virtual void setName(const std::string& name);
    virtual std::string getName();
    // Depth-first, case-sensitive, hidden components included.
    virtual GUIComponent* findByName(const std::string& name);
    virtual void reset();
    virtual void unusedHook();

    GUIComponent* parent = nullptr;
    // Index 0 is drawn last and hit first.
    std::vector<GUIComponent*> children;
    std::vector<ActionListener*> listeners;
    float x = -64.0f;
    float y = 500.0f;
    float w = 1000.0f;
    float h = 1000.0f;
    bool raiseOnFocus = true;
    bool focused = false;
    bool visible = true;
    bool hover = false;
    bool pressed = false;
    std::string name;
};
