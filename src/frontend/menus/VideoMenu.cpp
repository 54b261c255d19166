#include "frontend/menus/VideoMenu.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "core/app/Game.h"
#include "core/console/GameVar.h"
#include "core/util/Dimension.h"
#include "frontend/gui/Button.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/gui/IGUIFactory.h"
#include "frontend/gui/Label.h"
#include "frontend/gui/ValueBox.h"
#include "frontend/menus/MenuWidgets.h"
#include "frontend/menus/VideoListener.h"
#include "presentation/render/IRenderer.h"

namespace {

ValueBox* addBox(GUIComponent* parent, const std::string& caption, float y)
{
    ValueBox* box = menuFactory().createValueBox();
    if (!box)
        box = new ValueBox();
    box->setBounds(20, y, 185, 30);
    box->caption = caption;
    parent->addChild(box);
    return box;
}

// A size read back from a box's text, kept to what a window can be.
int sizeOf(float value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::max(0.0f, std::min(16384.0f, value)));
}

} // namespace

VideoMenu::VideoMenu()
{
    setTitle("Video Options");
    listener = new VideoListener();

    resolutionBox = addBox(this, "Resolution", 40);
    if (IRenderer* r = guiRenderer()) {
        for (Dimension* mode : r->videoModes()) {
            if (mode)
                resolutionBox->addValue(mode->toSizeString());
        }
    }
    fullScreenBox = addBox(this, "FullScreen", 80);
    fullScreenBox->addValue("Yes");
    fullScreenBox->addValue("No");
    vsyncBox = addBox(this, "VSync", 120);
    vsyncBox->addValue("On");
    vsyncBox->addValue("Off");

    applyButton = addMenuButton(this, "Apply", "apply", listener, 20, 240, 185, 30);
    applyButton->clickSound = "data/sounds/gui/SineHear.wav";
    messageLabel = addMenuLabel(this, "", 20, 280, 185, 20);

    VideoMenu::onShow();
}

VideoMenu::~VideoMenu()
{
    delete listener;
    listener = nullptr;
}

std::string VideoMenu::formatResolution(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

void VideoMenu::onShow()
{
    // A refusal belongs to the "Apply" that met it, not to the next visit.
    messageLabel->text.clear();
    if (IRenderer* r = guiRenderer()) {
        offerWindowSize(r->width(), r->height());
        resolutionBox->setValue(formatResolution(r->width(), r->height()));
        fullScreenBox->setValue(r->isFullscreen() ? "Yes" : "No");
    }
    if (GameVar* vsync = findGameVar("vsync"))
        vsyncBox->setValue(vsync->intValue != 0 ? "On" : "Off");
}

void VideoMenu::offerWindowSize(int width, int height)
{
    // Showing a listed mode the window does not have would make an "Apply" meant for full
    // screen or vertical sync alone resize the window as well.
    const std::string size = formatResolution(width, height);
    const std::string shown = resolutionBox->value;
    std::vector<std::string>& values = resolutionBox->values;
    if (!windowMode.empty() && windowMode != size) {
        values.erase(std::remove(values.begin(), values.end(), windowMode), values.end());
        windowMode.clear();
    }
    if (width > 0 && height > 0 && std::find(values.begin(), values.end(), size) == values.end()) {
        // Kept in the box's ascending order, narrowest first.
        auto place = values.begin();
        while (place != values.end()) {
            Dimension mode;
            mode.fromSizeString(*place);
            if (mode.width > width || (mode.width == width && mode.height > height))
                break;
            ++place;
        }
        values.insert(place, size);
        windowMode = size;
    }
    // The box's place in its values follows the change.
    if (std::find(values.begin(), values.end(), shown) != values.end())
        resolutionBox->setValue(shown);
    else if (!values.empty())
        resolutionBox->setValue(values.front());
}

void VideoMenu::apply()
{
    Dimension size;
    size.fromSizeString(resolutionBox->value);
    const int width = sizeOf(size.width);
    const int height = sizeOf(size.height);
    const bool fullscreen = fullScreenBox->value == "Yes";
    std::cout << "New Vid Mode: " << width << "x" << height << " : " << (fullscreen ? 1 : 0) << " : " << 32
              << std::endl;

    IRenderer* r = guiRenderer();
    if (width <= 0 || height <= 0 || !r) {
        messageLabel->text = "No video mode to apply";
        std::cout << "Video mode not changed: no mode is listed" << std::endl;
        return;
    }
    if (GameVar* vsync = findGameVar("vsync"))
        vsync->setValue(vsyncBox->value == "On" ? "1" : "0");

    const int oldWidth = r->width();
    const int oldHeight = r->height();
    const bool oldFullscreen = r->isFullscreen();
    gameInstance.changeVideoMode(width, height, fullscreen, 32);
    if (r->width() == width && r->height() == height && r->isFullscreen() == fullscreen) {
        messageLabel->text.clear();
        return;
    }
    // The renderer fell back to a small window of its own choosing: go back to the mode that
    // worked before rather than leave the player there.
    std::cout << "Video mode " << formatResolution(width, height) << " was refused, keeping "
              << formatResolution(oldWidth, oldHeight) << std::endl;
    gameInstance.changeVideoMode(oldWidth, oldHeight, oldFullscreen, 32);
    messageLabel->text = "Refused: kept " + formatResolution(oldWidth, oldHeight);
}
