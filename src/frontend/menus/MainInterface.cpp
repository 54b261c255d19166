#include "frontend/menus/MainInterface.h"

#include <iostream>
#include <memory>

#include "core/resources/FileOps.h"
#include "frontend/gui/Button.h"
#include "frontend/gui/Clock.h"
#include "frontend/gui/DefaultGUIFactory.h"
#include "frontend/gui/GUIEnvironment.h"
#include "frontend/gui/GUIManager.h"
#include "frontend/gui/Picture.h"
#include "frontend/menus/CutSceneFrame.h"
#include "frontend/menus/TaskbarListener.h"
#include "presentation/render/IRenderer.h"

MainInterface::MainInterface()
{
    IRenderer* r = guiRenderer();
    float W = r ? static_cast<float>(r->screenWidth()) : 0.0f;
    float H = r ? static_cast<float>(r->screenHeight()) : 0.0f;

    GUIManager* manager = guiManager();
    IGUIFactory* factory = manager ? manager->getFactory() : nullptr;
    // Without an installed factory the widgets are made directly rather than not at all.
    std::unique_ptr<IGUIFactory> ownFactory;
    if (!factory) {
        ownFactory.reset(new DefaultGUIFactory());
        factory = ownFactory.get();
    }

    setName("maininterface");
    title = "Main Interface";
    colour.setRGBA(50, 50, 100, 255);
    filled = true;
    textured = true;
    image = "data/images/techbase.png";
    bevel = false;
    setPosition(0, 0);
    setSize(W, H);

    taskbarListener = new TaskbarListener();
    raiseOnFocus = false;

    taskbar = new TransFrame();
    taskbar->setBounds(0, H - 30, W, 30);
    taskbar->textured = true;
    taskbar->image = "data/gui/bg.png";
    taskbar->colour.setRGB(89, 89, 89);
    taskbar->bevel = true;
    addChild(taskbar);

    clock = factory->createClock();
    clock->setBounds(W - 90, 0, 90, 30);
    taskbar->addChild(clock);

    struct TaskbarButton {
        Button** field;
        float x, w;
        const char* label;
        const char* command;
    };
    const TaskbarButton buttons[] = {
        {&mainMenuButton, 0, 90, "Main Menu", "mainmenu"},
        {&optionsButton, 91, 90, "Options", "options"},
        {&resumeButton, 182, 110, "Resume Game", "resume"},
    };
    for (const TaskbarButton& tb : buttons) {
        Button* b = factory->createButton();
        b->setBounds(tb.x, 0, tb.w, 30);
        b->label = tb.label;
        b->command = tb.command;
        b->addActionListener(taskbarListener);
        taskbar->addChild(b);
        *tb.field = b;
    }

    logo = factory->createPicture();
    logo->raiseOnFocus = false;
    logo->setBounds(10, 10, 256, 64);
    logo->image = toNativePath("data/gui/brontavurexlogo.png");
    logo->colour.setRGBA(255, 255, 255, 255);
    logo->additive = true;
    addChild(logo);

    logoGlow = factory->createPicture();
    logoGlow->raiseOnFocus = false;
    logoGlow->setBounds(10, 10, 512, 128);
    logoGlow->image = toNativePath("data/gui/brontavurexlogo_glow.png");
    logoGlow->colour.setRGBA(255, 255, 255, 150);
    logoGlow->additive = true;
    addChild(logoGlow);

    cutSceneFrame = new CutSceneFrame();
    cutSceneFrame->visible = false;
    cutSceneFrame->setBounds(0, 0, W, H);
    addChild(cutSceneFrame);

    layout(W, H);
}

MainInterface::~MainInterface()
{
    delete taskbarListener;
    taskbarListener = nullptr;
    panels.clear();
}

void MainInterface::onScreenResize(float sw, float sh)
{
    layout(sw, sh);
    GUIComponent::onScreenResize(sw, sh);
}

void MainInterface::reset()
{
    hideAllPanels();
}

void MainInterface::layout(float lw, float lh)
{
    std::cout << "MAIN New Res: " << lw << " , " << lh << std::endl;
    setBounds(x, y, lw, lh);
    taskbar->setBounds(x, y - (lh - 30), lw, 30);
    cutSceneFrame->setBounds(x, y, lw, lh);
    logo->setBounds(x + 10, y - 10, 256, 64);
    logoGlow->setBounds(x + 10, y - 10, 256, 64);

    float tx = taskbar->x;
    float ty = taskbar->y;
    clock->setBounds(tx + lw - 90, ty, 90, 30);
    mainMenuButton->setBounds(tx, ty, 90, 30);
    optionsButton->setBounds(tx + 91, ty, 90, 30);
    resumeButton->setBounds(tx + 182, ty, 110, 30);
}

void MainInterface::hideAllPanels()
{
    for (GUIComponent* panel : panels)
        panel->visible = false;
}
