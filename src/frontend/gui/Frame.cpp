/*
 * Draws and moves a titled window whose close button and ESCAPE both end in the same listener. The
 * constructor places the button as an offset and hands it to the child list, while setBounds
 * places it in absolute coordinates. Drawing goes from background to title, bevel and children, so
 * the children lie on top.
 */
#include "frontend/gui/Frame.h"

#include "core/resources/FileOps.h"
#include "frontend/gui/FrameButtonListener.h"
#include "frontend/gui/ImageButton.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"

Frame::Frame() : savedPosition(0, 0, 0)
{
    x = 64;
    y = 364;
    w = 200;
    h = 200;
    closeListener = new FrameButtonListener();
    closeButton = new ImageButton();
    // Offset from the frame's top-left corner: 4 in from the right, inside the title bar.
    closeButton->x = w - 20;
    closeButton->y = 7;
    closeButton->w = 16;
    closeButton->h = 16;
    closeButton->normalImage = toNativePath("data/gui/butclose.png");
    closeButton->overImage = toNativePath("data/gui/butcloseover.png");
    closeButton->pressedImage = toNativePath("data/gui/butcloseclicked.png");
    closeButton->clickSound = "data/sounds/gui/MenuSmoothClose.wav";
    closeButton->command = "closeframe";
    closeButton->addActionListener(closeListener);
    // addChild reads the button's x and y as offsets, so they are set first: (180, 7) in a frame
    // at (64, 364) becomes (244, 357).
    addChild(closeButton);
}

Frame::~Frame()
{
    // The base destructor deletes the button afterwards and only clears the listener lists, so the
    // listener is freed once, here.
    delete closeListener;
    closeListener = nullptr;
    returnTo = nullptr;
}

void Frame::setBounds(float nx, float ny, float nw, float nh)
{
    setPosition(nx, ny);
    setSize(nw, nh);
    // setSize moves no child, so the button is placed again from the new x and w: x 100 and w 300
    // put it at 380.
    closeButton->setBounds(x + w - 20, y - 7, 16, 16);
}

void Frame::draw(IRenderer* r)
{
    if (!visible || !r)
        return;
    r->enableBlend(false);
    r->enableTexturing(true);
    r->bindTextureNoClamp("data/gui/bg.png");
    r->colour3ub(89, 89, 89);
    r->drawTexturedQuad(x, y, 0, w, 30);
    r->colour3ub(89, 89, 89);
    r->drawTexturedQuad(x, y - 30, 0, w, h - 30);
    r->colour3ub(255, 255, 255);
    if (FontRenderer* fonts = r->fontRenderer())
        fonts->selectFont("vera", 18);
    drawText(r, title, "vera", x, y, w, 30);
    drawBevel(r);
    GUIComponent::draw(r);
}

void Frame::drawBevel(IRenderer* r)
{
    if (!r)
        return;
    r->enableTexturing(false);
    r->colour3ub(200, 200, 200);
    r->drawLine2DWidth(x, y, x + w, y, 2.0f);
    r->drawLine2DWidth(x, y, x, y - h, 2.0f);
    r->colour3ub(50, 50, 50);
    r->drawLine2DWidth(x, y - 30, x + w, y - 30, 2.0f);
    r->drawLine2DWidth(x, y - h, x + w, y - h, 2.0f);
    r->drawLine2DWidth(x + w, y - h, x + w, y, 2.0f);
}

void Frame::mouseMoved(float dx, float dy)
{
    // Window dy runs downwards, GUI y upwards.
    if (pressed)
        moveBy(dx, -dy);
}

void Frame::keyDown(int sdlKey, int unicode, const std::string& keyName)
{
    // As if the close button were clicked, without its sound.
    if (keyName == "ESCAPE" && closeListener)
        closeListener->actionPerformed("closeframe", closeButton);
}

// The base would pass the key on to the parent; here its release goes no further.
void Frame::keyUp(int sdlKey, int unicode, const std::string& keyName) {}

void Frame::setTitle(const std::string& t)
{
    title = t;
}

void Frame::restorePosition()
{
    setPosition(savedPosition.x, savedPosition.y);
}
