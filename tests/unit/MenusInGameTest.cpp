// The menus as a player meets them: the real game started in a window, the main interface built
// as main builds it, and real SDL mouse and key events handed to the input manager.

#include <SDL/SDL.h>
#include <SDL/SDL_opengl.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/input/GameInput.h"
#include "core/util/Dimension.h"
#include "core/util/StringUtil.h"
#include "frontend/gui/Button.h"
#include "frontend/gui/ImageButton.h"
#include "frontend/gui/KeyBindBox.h"
#include "frontend/gui/Label.h"
#include "frontend/gui/ListBox.h"
#include "frontend/gui/ListBoxItem.h"
#include "frontend/gui/Picture.h"
#include "frontend/gui/Scrollbar.h"
#include "frontend/gui/Slider.h"
#include "frontend/gui/TextBox.h"
#include "frontend/gui/TextContainer.h"
#include "frontend/gui/TextView.h"
#include "frontend/gui/TransFrame.h"
#include "frontend/gui/ValueBox.h"
#include "frontend/menus/Adventure.h"
#include "frontend/menus/BouncingSmileys.h"
#include "frontend/menus/ControlsMenu.h"
#include "frontend/menus/CutSceneFrame.h"
#include "frontend/menus/LoadGameMenu.h"
#include "frontend/menus/MainInterface.h"
#include "frontend/menus/MainMenu.h"
#include "frontend/menus/NewAdventureMenu.h"
#include "frontend/menus/OptionsMenu.h"
#include "frontend/menus/SoundMenu.h"
#include "frontend/menus/VideoMenu.h"
#include "gameplay/GameHUD.h"
#include "gameplay/GameplaySingleton.h"
#include "presentation/hud/TextHudItem.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/Renderer.h"
#include "support/RenderTestSupport.h"
#include "unit/GameRulesTestGame.h"

namespace {

// "a, b, c" for a failure message.
std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : ", ") + w;
    return text;
}

class MenusInGameTest : public RunningGameTest {
protected:
    void SetUp() override
    {
        RunningGameTest::SetUp();
        if (HasFatalFailure())
            return;
        StdoutCapture quiet;
        IRenderer* r = gameInstance.getRenderer();
        ui = new MainInterface();
        gameInstance.getGUIManager()->root.addChild(ui);
        ui->layout(static_cast<float>(r->width()), static_cast<float>(r->height()));
        ui->reset();
    }

    int height() { return gameInstance.getRenderer()->height(); }

    void motion(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Uint16>(x);
        e.motion.y = static_cast<Uint16>(y);
        e.motion.xrel = static_cast<Sint16>(x - mouseX);
        e.motion.yrel = static_cast<Sint16>(y - mouseY);
        gameInstance.inputManager.handleEvent(e);
        mouseX = x;
        mouseY = y;
    }

    void button(unsigned char type, int which = 1)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = static_cast<Uint8>(which);
        e.button.x = static_cast<Uint16>(mouseX);
        e.button.y = static_cast<Uint16>(mouseY);
        gameInstance.inputManager.handleEvent(e);
    }

    // A click at the GUI point (x, y), y upwards; gives what was printed.
    std::string click(float x, float y, int which = 1)
    {
        StdoutCapture out;
        const int wx = static_cast<int>(x);
        const int wy = height() - static_cast<int>(y);
        motion(wx, wy);
        motion(wx, wy);
        button(SDL_MOUSEBUTTONDOWN, which);
        button(SDL_MOUSEBUTTONUP, which);
        return out.text();
    }

    // A click in the middle of a component.
    std::string click(GUIComponent* c) { return click(c->x + c->w / 2, c->y - c->h / 2); }

    void tap(int sym, int unicode = 0)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = static_cast<SDLKey>(sym);
        e.key.keysym.unicode = static_cast<Uint16>(unicode);
        gameInstance.inputManager.handleEvent(e);
        e.type = SDL_KEYUP;
        e.key.keysym.unicode = 0;
        gameInstance.inputManager.handleEvent(e);
    }

    // Draws the GUI alone into the back buffer and keeps it as a PNG (in BX_KEEP_SCREENSHOTS
    // when set); pixels are read from the same buffer afterwards.
    void shoot(const std::string& name)
    {
        IRenderer* r = gameInstance.getRenderer();
        r->beginFrame();
        r->begin2D();
        gameInstance.getGUIManager()->draw(r);
        r->end2D();
        glFinish();
        const int w = r->width();
        const int h = r->height();
        shot.assign(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0});
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, shot.data());
        const char* keep = std::getenv("BX_KEEP_SCREENSHOTS");
        const std::string path = std::string(keep ? keep : dir.path()) + "/menu_" + name + ".png";
        ASSERT_TRUE(writeTestImage(path, w, h, [&](int x, int y) { return shot[(h - 1 - y) * w + x]; }, false));
    }

    // A pixel of the last shot, GUI coordinates.
    Rgba at(int x, int y) { return shot[static_cast<size_t>(y) * gameInstance.getRenderer()->width() + x]; }

    // The frame's title bar is the dark grey metal tint.
    void expectPanelAt(Frame* panel)
    {
        Rgba bar = at(static_cast<int>(panel->x + 40), static_cast<int>(panel->y - 5));
        EXPECT_TRUE(colourNear(bar, 71, 71, 71, 30)) << panel->title << " " << describe(bar);
    }

    // A wrapped label as the last shot drew it: every line within its width, all of its lines
    // within its height and the panel, and nothing of the text lost.
    void expectWholeInside(Label* label, Frame* panel, const std::string& text)
    {
        ASSERT_TRUE(label->wrapped);
        FontRenderer* fonts = gameInstance.getRenderer()->fontRenderer();
        fonts->selectFont(label->fontName, label->fontSize);
        std::string shown;
        for (const std::string& line : label->lines) {
            EXPECT_LE(fonts->textWidth(line), label->w) << line;
            shown += line;
        }
        EXPECT_EQ(text, shown);
        EXPECT_LE(Label::wrappedLineHeight * label->lines.size(), label->h) << joined(label->lines);
        EXPECT_GE(label->x, panel->x);
        EXPECT_LE(label->x + label->w, panel->x + panel->w);
        EXPECT_GE(label->y - label->h, panel->y - panel->h);
    }

    std::vector<std::string> rows(ListBox* list)
    {
        std::vector<std::string> texts;
        for (ListBoxItem* item : list->items)
            texts.push_back(item->getText());
        return texts;
    }

    // Starts the test level and saves it under the name, thumbnail included.
    void makeSave(const std::string& name)
    {
        StdoutCapture quiet;
        ASSERT_TRUE(gameInstance.loadLevel("test", ""));
        frame();
        gameInstance.saveName = name;
        ASSERT_TRUE(gameInstance.saveGame());
    }

    // The level the named save holds, "" when there is none.
    static std::string savedLevel(const std::string& name)
    {
        TiXmlDocument save("saves/" + name + ".xml");
        if (!save.LoadFile() || !save.RootElement())
            return "";
        const char* level = save.RootElement()->Attribute("currentlevel");
        return level ? level : "";
    }

    // Frames until the named level runs (one reached by an exit is named with ".xml"), for at
    // most ten seconds of game time.
    bool playUntilLevel(const std::string& level)
    {
        for (int i = 0; i < 400; ++i) {
            const std::string& current = gameInstance.currentLevelName;
            if (gameInstance.levelActive && (current == level || current == level + ".xml"))
                return true;
            frame();
        }
        return false;
    }

    // Kills the player and plays on until the revive has brought him back.
    void dieAndRevive()
    {
        player->die();
        for (int i = 0; i < 400 && player->dead; ++i)
            frame();
        ASSERT_FALSE(player->dead) << "the player never came back";
        frame();
    }

    MainInterface* ui = nullptr;
    int mouseX = 0;
    int mouseY = 0;
    std::vector<Rgba> shot;
};

} // namespace

TEST_F(MenusInGameTest, EveryPanelOpensThroughTheTaskbarAndTheMenus)
{
    shoot("main");
    expectPanelAt(ui->mainMenu);

    EXPECT_EQ(0u, click(ui->mainMenu->newGameButton).find("newgame\n"));
    ASSERT_TRUE(ui->newAdventureMenu->visible);
    shoot("newadventure");
    expectPanelAt(ui->newAdventureMenu);

    click(ui->mainMenuButton);
    EXPECT_EQ(0u, click(ui->mainMenu->loadGameButton).find("continuegame\n"));
    ASSERT_TRUE(ui->loadGameMenu->visible);
    shoot("loadgame");
    expectPanelAt(ui->loadGameMenu);
    // The default picture fills the thumbnail: the monitor's dark blue, not the panel grey.
    Rgba picture = at(static_cast<int>(ui->loadGameMenu->thumbnail->x + 20),
                      static_cast<int>(ui->loadGameMenu->thumbnail->y - 20));
    EXPECT_GT(picture.b, picture.r + 15) << describe(picture);

    EXPECT_EQ("lolz23: options\n", click(ui->optionsButton));
    ASSERT_TRUE(ui->optionsMenu->visible);
    shoot("options");
    expectPanelAt(ui->optionsMenu);

    const struct {
        Button* button;
        Frame* panel;
        const char* name;
    } options[] = {
        {ui->optionsMenu->videoButton, ui->videoMenu, "video"},
        {ui->optionsMenu->soundButton, ui->soundMenu, "sound"},
        {ui->optionsMenu->controlsButton, ui->controlsMenu, "controls"},
    };
    for (const auto& o : options) {
        SCOPED_TRACE(o.name);
        click(ui->optionsButton);
        EXPECT_EQ("lolz: " + std::string(o.name) + "\n", click(o.button));
        ASSERT_TRUE(o.panel->visible);
        EXPECT_EQ(ui->optionsMenu, o.panel->returnTo);
        shoot(o.name);
        expectPanelAt(o.panel);
    }
    click(ui->controlsMenu->weaponsButton);
    shoot("controls_weapons");
    click(ui->controlsMenu->moreWeaponsButton);
    shoot("controls_moreweapons");
    EXPECT_TRUE(ui->controlsMenu->moreWeaponsPage->visible);
    EXPECT_FALSE(ui->controlsMenu->weaponsPage->visible);
    EXPECT_FALSE(ui->controlsMenu->generalPage->visible);
}

TEST_F(MenusInGameTest, TheAdventureListComesFromTheFilesAndBeginStartsTheFirstLevel)
{
    writeFile("data/adventures/03_broken.xml", "<adventure name=\"Broken\"");
    writeFile("data/adventures/04_plain.xml", "<adventure startlevel=\"cave\"/>");
    writeFile("data/adventures/notes.txt", "<adventure name=\"Not listed\"/>");
    writeFile("saves/save001.xml", "<save/>");
    std::string printed = click(ui->mainMenu->newGameButton);
    EXPECT_NE(std::string::npos, printed.find("Can't load save file: data/adventures/03_broken.xml")) << printed;

    NewAdventureMenu* menu = ui->newAdventureMenu;
    EXPECT_EQ((std::vector<std::string>{"The Proving Ground", "Into the Caverns", "The Iron Works", ""}),
              rows(menu->adventureList));
    EXPECT_EQ(0, menu->adventureList->getSelectedIndex());
    EXPECT_NE(std::string::npos, menu->descriptionView->getContainer()->text.find("new pilot"));
    EXPECT_EQ("save002", menu->saveNameBox->text);
    // The description scrolled by the wheel, then another adventure: its text starts at the top.
    TextView* view = menu->descriptionView;
    for (int i = 0; i < 4; ++i)
        click(view->x + view->w - 10, view->y - 40, 5);
    ASSERT_LT(view->getContainer()->y, view->y + 300) << "scrolled";
    ASSERT_GT(view->getContainer()->y, view->y + 10) << "scrolled";
    click(menu->adventureList->items[1]);
    EXPECT_FLOAT_EQ(view->y, view->getContainer()->y);
    EXPECT_FLOAT_EQ(view->y, view->scrollbar->grabber->y);
    shoot("newadventure_rescrolled");
    click(menu->adventureList->items[3]);
    EXPECT_EQ("", menu->descriptionView->getContainer()->text) << "no description";

    // A taken name and an empty one are refused; nothing starts and the save name stays.
    gameInstance.saveName = "before";
    const struct {
        const char* typed;
        const char* message;
    } refused[] = {
        {"save001", "A save game called save001 already exists, please choose another save name"},
        // No file system takes a name this long: the run would never be saved.
        {"a very long name typed on and on and on and on and on and on and on and on and on and on and on and on "
         "and on and on and on and on and on and on and on and on and on and on and on and on and on and on and "
         "on and on and on and on and on and on and on and on and on and on and on and on and on and on",
         "A save game name can have at most 64 characters"},
        {"", "Please type a name for the save game"},
        {"   ", "Please type a name for the save game"},
    };
    for (const auto& r : refused) {
        menu->saveNameBox->text = r.typed;
        click(menu->beginButton);
        EXPECT_EQ(r.message, menu->messageLabel->text) << r.typed;
        EXPECT_EQ("before", gameInstance.saveName);
        EXPECT_FALSE(gameInstance.levelLoaded);
    }
    // A taken name as long as a name may be: the refusal is longer than a line, and it is
    // wrapped inside the panel instead of running past its edge.
    const std::string longName(64, 'W');
    writeFile("saves/" + longName + ".xml", "<save/>");
    menu->saveNameBox->text = longName;
    click(menu->beginButton);
    const std::string longRefusal =
        "A save game called " + longName + " already exists, please choose another save name";
    EXPECT_EQ(longRefusal, menu->messageLabel->text);
    shoot("newadventure_longrefusal");
    EXPECT_GE(menu->messageLabel->lines.size(), 2u);
    expectWholeInside(menu->messageLabel, menu, longRefusal);
    std::remove(("saves/" + longName + ".xml").c_str());
    menu->saveNameBox->text = "";
    click(menu->beginButton);

    // Shown again: the list and the name are rebuilt, the message stays.
    click(ui->mainMenuButton);
    click(ui->mainMenu->newGameButton);
    EXPECT_EQ("save002", menu->saveNameBox->text);
    EXPECT_EQ("Please type a name for the save game", menu->messageLabel->text);

    // Typed in through the keyboard.
    click(menu->saveNameBox);
    tap(SDLK_BACKSPACE);
    tap(SDLK_x, 'x');
    EXPECT_EQ("save00x", menu->saveNameBox->text);
    click(menu->beginButton);
    EXPECT_EQ("", menu->messageLabel->text);
    EXPECT_TRUE(gameInstance.levelLoaded);
    EXPECT_EQ("test", gameInstance.currentLevelName);
    EXPECT_EQ("save00x", gameInstance.saveName);
    EXPECT_FALSE(gameInstance.getGUIManager()->shown) << "the level takes over";
    EXPECT_EQ("game", gameInstance.inputManager.currentTarget);
}

TEST_F(MenusInGameTest, AnAdventureWhoseFirstLevelIsMissingKeepsTheSaveName)
{
    writeFile("data/adventures/00_gone.xml", "<adventure name=\"Gone\" startlevel=\"nowhere\"/>");
    click(ui->mainMenu->newGameButton);
    NewAdventureMenu* menu = ui->newAdventureMenu;
    ASSERT_EQ("Gone", rows(menu->adventureList)[0]);
    gameInstance.saveName = "before";
    click(menu->beginButton);
    EXPECT_EQ("before", gameInstance.saveName);
    EXPECT_FALSE(gameInstance.levelLoaded);
    EXPECT_EQ("The adventure's first level nowhere could not be loaded", menu->messageLabel->text);
}

TEST_F(MenusInGameTest, TheCavernsOpenWithACutSceneThatEndsInTheirFirstLevel)
{
    click(ui->mainMenu->newGameButton);
    NewAdventureMenu* menu = ui->newAdventureMenu;
    ASSERT_EQ("Into the Caverns", rows(menu->adventureList)[1]);
    click(menu->adventureList->items[1]);
    click(menu->beginButton);

    CutSceneFrame* viewer = ui->cutSceneFrame;
    ASSERT_TRUE(viewer->visible);
    EXPECT_EQ(viewer, ui->children[0]);
    EXPECT_EQ("save001", gameInstance.saveName);
    EXPECT_EQ("Page 1 of 2", viewer->pageLabel->text);
    shoot("cutscene");
    // The page's picture: the dusk sky's purple at the top of the cave-mouth picture.
    Picture* picture = dynamic_cast<Picture*>(viewer->pages[0]->children[0]);
    ASSERT_NE(nullptr, picture);
    Rgba sky = at(static_cast<int>(picture->x + 30), static_cast<int>(picture->y - 5));
    EXPECT_GT(sky.b, sky.g + 15) << describe(sky);
    EXPECT_GT(sky.r, sky.g) << describe(sky);

    // ESCAPE does nothing in the viewer: the Begin! button that started it had the keys, and
    // its hidden panel must not close and bring the main menu up over the scene.
    for (int i = 0; i < 2; ++i) {
        tap(SDLK_ESCAPE, 27);
        EXPECT_TRUE(viewer->visible);
        EXPECT_FALSE(ui->mainMenu->visible);
        EXPECT_EQ(viewer, ui->children[0]);
    }
    // Nor does the console opened and closed over the scene.
    tap(SDLK_BACKQUOTE, '`');
    EXPECT_EQ("console", gameInstance.inputManager.currentTarget);
    tap(SDLK_BACKQUOTE, '`');
    EXPECT_EQ("gui", gameInstance.inputManager.currentTarget);
    EXPECT_FALSE(ui->mainMenu->visible);
    EXPECT_EQ(viewer, ui->children[0]);
    tap(SDLK_ESCAPE, 27);
    EXPECT_FALSE(ui->mainMenu->visible);
    click(viewer->prevButton);
    EXPECT_EQ("Page 1 of 2", viewer->pageLabel->text);
    click(viewer->nextButton);
    EXPECT_EQ("Page 2 of 2", viewer->pageLabel->text);
    // The chain to the descent, then the level.
    EXPECT_NE(std::string::npos,
              click(viewer->nextButton).find("Read cutscene file sucessfully: data/cutscenes/caverns_descent.xml"));
    EXPECT_EQ("Page 1 of 1", viewer->pageLabel->text);
    EXPECT_TRUE(viewer->visible);
    click(viewer->nextButton);
    EXPECT_FALSE(viewer->visible);
    EXPECT_TRUE(gameInstance.levelLoaded);
    EXPECT_EQ("cave", gameInstance.currentLevelName);
    EXPECT_EQ("game", gameInstance.inputManager.currentTarget);
}

// A new adventure begun after a run (or after loading a rich save) starts with the player a first
// start has: the earlier run's cash, upgrades, weapons and power-ups stay behind, whether the
// adventure opens with a cut-scene or with its level.
TEST_F(MenusInGameTest, ANewAdventureStartsWithAFreshPlayer)
{
    const struct {
        int row;
        const char* level;
    } adventures[] = {{0, "test"}, {1, "cave"}, {2, "bunker"}};
    for (const auto& adventure : adventures) {
        {
            StdoutCapture quiet;
            ASSERT_TRUE(gameInstance.loadLevel("corridor", ""));
        }
        frame();
        player->addCash(5000);
        player->inventory.giveAllWeapons();
        player->inventory.maxAllAmmo();
        player->giveQuadDamage(4.0f);
        player->setHealth(player->properties.maxHealth);
        ASSERT_GT(player->properties.healthLevel, 1);
        frame();

        tap(SDLK_ESCAPE, 27);
        click(ui->mainMenu->newGameButton);
        NewAdventureMenu* menu = ui->newAdventureMenu;
        click(menu->adventureList->items[adventure.row]);
        menu->saveNameBox->text = std::string("fresh") + adventure.level;
        click(menu->beginButton);
        CutSceneFrame* viewer = ui->cutSceneFrame;
        for (int page = 0; viewer->visible && page < 10; ++page)
            click(viewer->nextButton);
        ASSERT_FALSE(viewer->visible);
        ASSERT_EQ(adventure.level, gameInstance.currentLevelName);
        frame();

        EXPECT_EQ(0, player->properties.cash) << adventure.level;
        EXPECT_EQ(1, player->properties.healthLevel) << adventure.level;
        EXPECT_EQ(1, player->properties.armourLevel) << adventure.level;
        EXPECT_EQ(1, player->properties.swarmLevel) << adventure.level;
        EXPECT_EQ(100, player->maxhealth) << adventure.level;
        EXPECT_EQ(100, player->health) << adventure.level;
        EXPECT_FALSE(player->hasquad) << adventure.level;
        std::vector<int> owned;
        for (const auto& slot : player->inventory.owned)
            if (slot.second)
                owned.push_back(slot.first);
        EXPECT_EQ((std::vector<int>{1, 2, 10}), owned) << adventure.level;
        EXPECT_EQ(1, player->autoid);
    }
}

// A run's progress is kept at every level it reaches: a death in the level an exit led to, or
// the run's save loaded later, brings the player back there, not to a checkpoint of the level
// before (the outpost's, which is then two levels behind when the cave's scene leads on).
TEST_F(MenusInGameTest, ALevelReachedByAnExitIsWhereTheRunComesBack)
{
    StdoutCapture quiet;
    gameInstance.saveName = "run";
    ASSERT_TRUE(gameInstance.loadLevel("outpost", ""));
    frame();
    run("warpto savepoint");
    play(500);
    ASSERT_EQ("outpost", savedLevel("run")) << "the checkpoint saves the outpost";
    player->addCash(25);
    run("warpto exit");
    ASSERT_TRUE(playUntilLevel("cave"));
    play(100);
    EXPECT_EQ("cave.xml", savedLevel("run"));
    player->addCash(40);
    dieAndRevive();
    EXPECT_EQ("cave.xml", gameInstance.currentLevelName);
    // Back on the ledge the exit leads to, with the cash he brought into the cave.
    Body* ledge = findByIdName("eastledge");
    ASSERT_NE(nullptr, ledge);
    EXPECT_LT(distance2D(player->pos, ledge->pos), 64.0f);
    EXPECT_EQ(25, player->properties.cash);
}

// The same through the menus and the cut-scenes: the caverns' run is saved when its first level
// starts and again when the vault's scene has led into the next, and a death there stays there.
TEST_F(MenusInGameTest, TheCavernsRunIsSavedAtEveryLevelItsScenesLeadTo)
{
    click(ui->mainMenu->newGameButton);
    NewAdventureMenu* menu = ui->newAdventureMenu;
    click(menu->adventureList->items[1]);
    click(menu->beginButton);
    CutSceneFrame* viewer = ui->cutSceneFrame;
    for (int page = 0; viewer->visible && page < 10; ++page)
        click(viewer->nextButton);
    ASSERT_TRUE(playUntilLevel("cave"));
    play(100);
    EXPECT_EQ("cave", savedLevel("save001"));

    run("warpto vaultexit");
    for (int i = 0; i < 40 && !viewer->visible; ++i)
        frame();
    ASSERT_TRUE(viewer->visible) << "the vault's cut-scene";
    for (int page = 0; viewer->visible && page < 10; ++page)
        click(viewer->nextButton);
    {
        StdoutCapture quiet;
        ASSERT_TRUE(playUntilLevel("big"));
        play(100);
    }
    EXPECT_EQ("big", savedLevel("save001"));
    StdoutCapture quiet;
    dieAndRevive();
    EXPECT_EQ("big", gameInstance.currentLevelName);
}

// The vault, where both adventures end, has a way out at its far end: the closing scene, then
// the main menu, from which a new adventure or a save can be chosen.
TEST_F(MenusInGameTest, TheVaultsExitClosesTheAdventureWithASceneAndTheMainMenu)
{
    {
        StdoutCapture quiet;
        ASSERT_TRUE(gameInstance.loadLevel("big", ""));
    }
    frame();
    run("warpto vaultend");
    CutSceneFrame* viewer = ui->cutSceneFrame;
    for (int i = 0; i < 40 && !viewer->visible; ++i)
        frame();
    ASSERT_TRUE(viewer->visible) << "the closing scene";
    EXPECT_EQ("Page 1 of 2", viewer->pageLabel->text);
    click(viewer->nextButton);
    click(viewer->nextButton);
    EXPECT_FALSE(viewer->visible);
    EXPECT_TRUE(ui->mainMenu->visible);
    EXPECT_TRUE(gameInstance.getGUIManager()->shown);
    EXPECT_EQ("gui", gameInstance.inputManager.currentTarget);
    click(ui->mainMenu->newGameButton);
    EXPECT_TRUE(ui->newAdventureMenu->visible);
}

// The save a new run makes as its first level starts is drawn before the level has stepped: its
// picture's HUD shows the player's own numbers and weapon, not the HUD's placeholders.
TEST_F(MenusInGameTest, TheFirstSaveOfANewRunShowsThePlayersOwnHud)
{
    click(ui->mainMenu->newGameButton);
    click(ui->newAdventureMenu->beginButton);
    ASSERT_EQ("test", gameInstance.currentLevelName);
    {
        StdoutCapture quiet;
        frame();
    }
    ASSERT_TRUE(fileExists("saves/save001.png"));
    GameHUD* hud = gameplayHud();
    ASSERT_NE(nullptr, hud);
    EXPECT_EQ(std::to_string(player->health), hud->healthText->text);
    EXPECT_EQ(std::to_string(player->armour), hud->armourText->text);
    EXPECT_EQ("Pistol", hud->weaponNameText->text);
}

// A level loaded from the console while a cut-scene is open ends the scene: ESCAPE in that level
// brings the main menu, not the old page.
TEST_F(MenusInGameTest, ALevelLoadedOverACutSceneEndsIt)
{
    {
        StdoutCapture quiet;
        gameInstance.startCutScene("data/cutscenes/caverns_intro.xml");
    }
    ASSERT_TRUE(ui->cutSceneFrame->visible);
    tap(SDLK_BACKQUOTE, '`');
    {
        StdoutCapture quiet;
        run("map test\n");
    }
    ASSERT_TRUE(gameInstance.levelLoaded);
    ASSERT_EQ("game", gameInstance.inputManager.currentTarget);
    tap(SDLK_ESCAPE, 27);
    EXPECT_EQ("gui", gameInstance.inputManager.currentTarget);
    EXPECT_FALSE(ui->cutSceneFrame->visible);
    EXPECT_TRUE(ui->mainMenu->visible);
    EXPECT_EQ(ui->mainMenu, ui->children[0]);
}

// A scene open while the window changes size (the console's vidrestart): its page is centred
// in the new window with the page buttons below it, not left where the old size put it.
TEST_F(MenusInGameTest, AnOpenCutSceneStaysCentredWhenTheWindowChangesSize)
{
    {
        StdoutCapture quiet;
        gameInstance.startCutScene("data/cutscenes/caverns_intro.xml");
    }
    CutSceneFrame* viewer = ui->cutSceneFrame;
    ASSERT_TRUE(viewer->visible);
    ASSERT_FALSE(viewer->pages.empty());
    for (const auto& size : {std::pair<int, int>{1024, 768}, std::pair<int, int>{800, 600}}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        {
            StdoutCapture quiet;
            gameInstance.changeVideoMode(size.first, size.second, false, 32);
        }
        ASSERT_EQ(size.first, gameInstance.getRenderer()->width());
        for (TransFrame* page : viewer->pages) {
            EXPECT_FLOAT_EQ(static_cast<float>(size.first / 2 - 320), page->x);
            EXPECT_FLOAT_EQ(static_cast<float>(size.second - (size.second / 2 - 240)), page->y);
        }
        // The first page's picture moved with it: 170 across and 30 down from its corner.
        TransFrame* first = viewer->pages[0];
        ASSERT_FALSE(first->children.empty());
        EXPECT_FLOAT_EQ(first->x + 170, first->children[0]->x);
        EXPECT_FLOAT_EQ(first->y - 30, first->children[0]->y);
        // The page buttons stand below the page, inside the window.
        EXPECT_LE(viewer->nextButton->y, first->y - first->h);
    }
    shoot("cutscene_resized");
}

TEST_F(MenusInGameTest, ShippedCutScenesLinkLevelsThatExist)
{
    // Every shipped cut-scene reads, has pages, and ends in a shipped level or another file; only
    // the adventures' closing scene ends in the main menu.
    for (const char* file : {"caverns_intro.xml", "caverns_descent.xml", "cave_to_vault.xml", "vault_end.xml"}) {
        SCOPED_TRACE(file);
        StdoutCapture out;
        ui->cutSceneFrame->loadScene(std::string("data/cutscenes/") + file);
        ASSERT_FALSE(ui->cutSceneFrame->pages.empty()) << out.text();
        if (ui->cutSceneFrame->endLoadsLevel)
            EXPECT_TRUE(fileExists("maps/" + ui->cutSceneFrame->endLevel + ".xml"));
        else if (ui->cutSceneFrame->endChainsScene)
            EXPECT_TRUE(fileExists(ui->cutSceneFrame->nextSceneFile));
        else
            EXPECT_STREQ("vault_end.xml", file);
        for (TransFrame* page : ui->cutSceneFrame->pages) {
            for (GUIComponent* c : page->children) {
                if (auto* p = dynamic_cast<Picture*>(c)) {
                    EXPECT_TRUE(fileExists(p->image)) << p->image;
                }
            }
        }
    }
    // The vault cut-scene joins the caverns' two levels.
    EXPECT_EQ("big", ui->cutSceneFrame->endLevel);
    {
        StdoutCapture quiet;
        gameInstance.startCutScene("data/cutscenes/cave_to_vault.xml");
    }
    click(ui->cutSceneFrame->nextButton);
    {
        StdoutCapture quiet;
        click(ui->cutSceneFrame->nextButton);
    }
    EXPECT_EQ("big", gameInstance.currentLevelName);
}

TEST_F(MenusInGameTest, TheLoadGameListShowsRealSavesWithTheirThumbnailsAndLoadsOne)
{
    makeSave("alpha");
    makeSave("my.run");
    {
        StdoutCapture quiet;
        gameInstance.unloadLevel();
    }
    gameInstance.saveName.clear();
    gameInstance.getGUIManager()->shown = true;
    gameInstance.inputManager.setCurrentTarget("gui");
    ui->reset();

    click(ui->mainMenu->loadGameButton);
    LoadGameMenu* menu = ui->loadGameMenu;
    EXPECT_EQ((std::vector<std::string>{"alpha", "my.run"}), rows(menu->saveList));
    EXPECT_EQ("No save is selected", menu->infoLabel->text);
    EXPECT_EQ("data/images/defaultgame.png", menu->thumbnail->image);

    // Nothing selected: only the word.
    EXPECT_EQ("loadgame\n", click(menu->loadButton));
    EXPECT_FALSE(gameInstance.levelLoaded);

    EXPECT_EQ("intercepted sel change event\n", click(menu->saveList->items[1]));
    EXPECT_EQ("saves/my.run.png", menu->thumbnail->image);
    EXPECT_EQ("my.run", menu->infoLabel->text);
    EXPECT_TRUE(fileExists(menu->thumbnail->image));
    shoot("loadgame_thumbnail");
    // The thumbnail is a picture of the level, not the default's dark blue monitor.
    Rgba thumb = at(static_cast<int>(menu->thumbnail->x + 160), static_cast<int>(menu->thumbnail->y - 120));
    EXPECT_FALSE(colourNear(thumb, 20, 24, 40, 10)) << describe(thumb);

    std::string printed = click(menu->loadButton);
    EXPECT_EQ(0u, printed.find("loadgame\n")) << printed;
    EXPECT_TRUE(gameInstance.levelLoaded);
    EXPECT_EQ("test", gameInstance.currentLevelName);
    EXPECT_EQ("my.run", gameInstance.saveName);
    EXPECT_NE(gameInstance.overlay, nullptr) << "the loaded game fades in";

    // Shown again: no selection, the default picture.
    gameInstance.getGUIManager()->shown = true;
    gameInstance.inputManager.setCurrentTarget("gui");
    click(ui->mainMenuButton);
    click(ui->mainMenu->loadGameButton);
    EXPECT_EQ(-1, menu->saveList->getSelectedIndex());
    EXPECT_EQ("data/images/defaultgame.png", menu->thumbnail->image);
}

// A save that cannot be loaded keeps the game that runs, and the run keeps saving under its own
// name, not over the broken file; the panel names the file.
TEST_F(MenusInGameTest, ASaveThatCannotBeLoadedKeepsTheRunningGameAndSaysSo)
{
    writeFile("saves/broken.xml", "<save/>");
    {
        StdoutCapture quiet;
        ASSERT_TRUE(gameInstance.loadLevel("test", ""));
    }
    frame();
    gameInstance.saveName = "mine";
    gameInstance.getGUIManager()->shown = true;
    gameInstance.inputManager.setCurrentTarget("gui");
    ui->reset();

    click(ui->mainMenu->loadGameButton);
    LoadGameMenu* menu = ui->loadGameMenu;
    ASSERT_EQ((std::vector<std::string>{"broken"}), rows(menu->saveList));
    click(menu->saveList->items[0]);
    std::string printed = click(menu->loadButton);
    EXPECT_NE(std::string::npos, printed.find("Can't load save file: saves/broken.xml")) << printed;
    EXPECT_TRUE(gameInstance.levelLoaded);
    EXPECT_EQ("test", gameInstance.currentLevelName);
    EXPECT_EQ("mine", gameInstance.saveName);
    EXPECT_TRUE(menu->visible);
    EXPECT_EQ("Could not load saves/broken.xml", menu->infoLabel->text);
    EXPECT_EQ(gameInstance.overlay, nullptr) << "no fade waits behind the menu for the game that runs on";
    // And why, below the button: the reason was only in the log.
    const std::string reason = "saves/broken.xml, line 1: the root element \"save\" has no \"Objects\" element";
    EXPECT_EQ(reason, gameInstance.loadFailure);
    EXPECT_EQ(reason, menu->reasonLabel->text);
    shoot("loadgame_refused");
    expectWholeInside(menu->reasonLabel, menu, reason);
    // Another row, or the panel shown again, leaves the reason behind.
    click(menu->saveList->items[0]);
    EXPECT_EQ("", menu->reasonLabel->text);
}

TEST_F(MenusInGameTest, VideoApplyChangesTheModeTheVariablesAndTheConfigFile)
{
    click(ui->optionsButton);
    click(ui->optionsMenu->videoButton);
    VideoMenu* menu = ui->videoMenu;
    IRenderer* r = gameInstance.getRenderer();
    EXPECT_EQ("No", menu->fullScreenBox->value);

    // Windowed at a listed size other than the one now, without vertical sync.
    std::string target;
    for (const std::string& mode : menu->resolutionBox->values) {
        Dimension d;
        d.fromSizeString(mode);
        if (d.width >= 320 && d.width <= 1280 && d.height <= 1024 && d.width != r->width()) {
            target = mode;
            break;
        }
    }
    if (target.empty()) {
        // The display lists no other mode: offer one as a display would.
        menu->resolutionBox->addValue("800 x 600");
        target = "800 x 600";
    }
    while (menu->resolutionBox->value != target)
        click(menu->resolutionBox);
    click(menu->vsyncBox);
    ASSERT_EQ("Off", menu->vsyncBox->value);
    // Cycling alone changes nothing.
    EXPECT_EQ(640, r->width());

    Dimension wanted;
    wanted.fromSizeString(target);
    const int w = static_cast<int>(wanted.width);
    const int h = static_cast<int>(wanted.height);
    std::string printed = click(menu->applyButton);
    EXPECT_EQ(0u, printed.find("lolz: apply\nNew Vid Mode: " + std::to_string(w) + "x" + std::to_string(h) +
                               " : 0 : 32\n"))
        << printed;
    EXPECT_EQ(w, r->width());
    EXPECT_EQ(h, r->height());
    EXPECT_EQ(std::to_string(w), getGameVar("vidwidth")->value);
    EXPECT_EQ(std::to_string(h), getGameVar("vidheight")->value);
    EXPECT_EQ("0", getGameVar("vsync")->value);
    EXPECT_EQ("", menu->messageLabel->text);
    // The GUI follows: the panel is centred in the new window.
    EXPECT_FLOAT_EQ(static_cast<float>(w / 2 - 107), menu->x);
    shoot("video_applied");

    gameInstance.writeConfig(true, "data/config.txt");
    const std::string config = readFile("data/config.txt");
    EXPECT_NE(std::string::npos, config.find("vidwidth " + std::to_string(w))) << config;
    EXPECT_NE(std::string::npos, config.find("vidheight " + std::to_string(h))) << config;

    // Shown again, the boxes show the settings in use.
    click(menu->vsyncBox);
    click(ui->optionsButton);
    click(ui->optionsMenu->videoButton);
    EXPECT_EQ("Off", menu->vsyncBox->value);
    EXPECT_EQ(target, menu->resolutionBox->value);
}

// Under Xvfb the display lists 1280 x 1024 alone, as a real display lists only its full-screen
// modes: a window of another size must still be what the panel shows and what "Apply" keeps.
TEST_F(MenusInGameTest, VideoApplyForVsyncAloneKeepsAWindowOfAnUnlistedSize)
{
    IRenderer* r = gameInstance.getRenderer();
    ASSERT_EQ(640, r->width());
    click(ui->optionsButton);
    click(ui->optionsMenu->videoButton);
    VideoMenu* menu = ui->videoMenu;
    EXPECT_EQ("640 x 480", menu->resolutionBox->value);
    const std::vector<std::string> listed = menu->resolutionBox->values;
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](const std::string& a, const std::string& b) {
        Dimension da, db;
        da.fromSizeString(a);
        db.fromSizeString(b);
        return da.width < db.width || (da.width == db.width && da.height < db.height);
    })) << joined(listed);

    click(menu->vsyncBox);
    ASSERT_EQ("Off", menu->vsyncBox->value);
    std::string printed = click(menu->applyButton);
    EXPECT_NE(std::string::npos, printed.find("New Vid Mode: 640x480 : 0 : 32")) << printed;
    EXPECT_EQ(640, r->width());
    EXPECT_EQ(480, r->height());
    EXPECT_EQ("0", getGameVar("vsync")->value);

    // Another window size from the console: the panel offers that one, not the old one too.
    {
        StdoutCapture quiet;
        gameInstance.changeVideoMode(800, 600, false, 32);
    }
    click(ui->optionsButton);
    click(ui->optionsMenu->videoButton);
    EXPECT_EQ("800 x 600", menu->resolutionBox->value);
    const std::vector<std::string>& now = menu->resolutionBox->values;
    EXPECT_EQ(now.end(), std::find(now.begin(), now.end(), "640 x 480")) << joined(now);
    EXPECT_EQ(listed.size(), now.size()) << joined(now);
}

TEST_F(MenusInGameTest, VideoApplyWithoutAModeKeepsTheWindow)
{
    click(ui->optionsButton);
    click(ui->optionsMenu->videoButton);
    VideoMenu* menu = ui->videoMenu;
    menu->resolutionBox->values.clear();
    menu->resolutionBox->current = -1;
    menu->resolutionBox->value.clear();
    std::string printed = click(menu->applyButton);
    EXPECT_NE(std::string::npos, printed.find("New Vid Mode: 0x0 : 0 : 32")) << printed;
    EXPECT_EQ(640, gameInstance.getRenderer()->width());
    EXPECT_EQ(480, gameInstance.getRenderer()->height());
    EXPECT_EQ("No video mode to apply", menu->messageLabel->text);
}

TEST_F(MenusInGameTest, AModeTheDisplayRefusesKeepsTheModeInUse)
{
    Renderer* renderer = dynamic_cast<Renderer*>(gameInstance.getRenderer());
    ASSERT_NE(nullptr, renderer);
    {
        StdoutCapture quiet;
        gameInstance.changeVideoMode(800, 600, false, 32);
    }
    ASSERT_EQ(800, renderer->width());
    // The display takes every mode but 1024 by 768.
    auto real = renderer->requestMode;
    renderer->requestMode = [real](int w, int h, int bpp, std::uint32_t flags) -> SDL_Surface* {
        return w == 1024 && h == 768 ? nullptr : real(w, h, bpp, flags);
    };
    click(ui->optionsButton);
    click(ui->optionsMenu->videoButton);
    VideoMenu* menu = ui->videoMenu;
    menu->resolutionBox->addValue("1024 x 768");
    menu->resolutionBox->setValue("1024 x 768");
    std::string printed = click(menu->applyButton);
    renderer->requestMode = real;
    EXPECT_NE(std::string::npos, printed.find("Video mode 1024 x 768 was refused, keeping 800 x 600")) << printed;
    EXPECT_EQ(800, renderer->width());
    EXPECT_EQ(600, renderer->height());
    EXPECT_EQ("800", getGameVar("vidwidth")->value);
    EXPECT_EQ("Refused: kept 800 x 600", menu->messageLabel->text);
    // Shown again later, the panel has no old refusal to tell.
    click(ui->optionsButton);
    click(ui->optionsMenu->videoButton);
    EXPECT_EQ("", menu->messageLabel->text);
}

TEST_F(MenusInGameTest, SoundApplySetsTheVolumeAndReopensTheDevice)
{
    ISound* sound = gameInstance.getSound();
    sound->setVolume(100);
    ASSERT_TRUE(sound->reopen(44100, 2, 2048));
    click(ui->optionsButton);
    click(ui->optionsMenu->soundButton);
    SoundMenu* menu = ui->soundMenu;
    EXPECT_EQ("100", menu->soundValueLabel->text);
    EXPECT_EQ("2048", menu->bufferValueLabel->text);
    EXPECT_EQ("", menu->musicValueLabel->text);
    EXPECT_EQ("Device: 44100 Hz, 2 channels, buffer 2048", menu->deviceLabel->text);

    // Drag the buffer slider to its left end and the music slider somewhere.
    menu->soundSlider->setValue(64);
    menu->bufferSlider->setValue(512);
    menu->musicSlider->setValue(30);
    EXPECT_EQ("30", menu->musicValueLabel->text);
    std::string printed = click(menu->applyButton);
    EXPECT_EQ(0u, printed.find("lolz: apply\n")) << printed;
    int volume = 0, music = 0, frequency = 0, channels = 0, buffer = 0;
    sound->getSettings(volume, music, frequency, channels, buffer);
    EXPECT_EQ(64, volume);
    // The panel has no frequency or channel control: the config's 44100 Hz is kept, in the
    // device and in what the exit writes.
    EXPECT_EQ(44100, frequency);
    EXPECT_EQ(2, channels);
    EXPECT_EQ(512, buffer);
    EXPECT_EQ("44100", getGameVar("soundfrequency")->value);

    // A mono device stays mono.
    ASSERT_TRUE(sound->reopen(32000, 1, 1024));
    click(ui->optionsButton);
    click(ui->optionsMenu->soundButton);
    click(menu->applyButton);
    sound->getSettings(volume, music, frequency, channels, buffer);
    EXPECT_EQ(32000, frequency);
    EXPECT_EQ(1, channels);
    EXPECT_EQ("1", getGameVar("soundchannels")->value);

    // Reopened after a change elsewhere: the panel shows the device as it runs.
    ASSERT_TRUE(sound->reopen(44100, 2, 1024));
    click(ui->optionsButton);
    click(ui->optionsMenu->soundButton);
    EXPECT_EQ("1024", menu->bufferValueLabel->text);
    EXPECT_EQ("Device: 44100 Hz, 2 channels, buffer 1024", menu->deviceLabel->text);
}

TEST_F(MenusInGameTest, SoundApplyForTheVolumeAloneKeepsABufferPastTheSlidersEnd)
{
    ISound* sound = gameInstance.getSound();
    ASSERT_TRUE(sound->reopen(22050, 2, 8192));
    click(ui->optionsButton);
    click(ui->optionsMenu->soundButton);
    SoundMenu* menu = ui->soundMenu;
    EXPECT_EQ("8192", menu->bufferValueLabel->text);
    menu->soundSlider->setValue(50);
    click(menu->applyButton);
    int volume = 0, music = 0, frequency = 0, channels = 0, buffer = 0;
    sound->getSettings(volume, music, frequency, channels, buffer);
    EXPECT_EQ(50, volume);
    EXPECT_EQ(8192, buffer);
    EXPECT_EQ("8192", getGameVar("soundbuffer")->value);

    // Back at a buffer the slider holds, its end is 4096 again.
    ASSERT_TRUE(sound->reopen(22050, 2, 1024));
    click(ui->optionsButton);
    click(ui->optionsMenu->soundButton);
    menu->bufferSlider->setValue(100000);
    EXPECT_EQ("4096", menu->bufferValueLabel->text);
}

TEST_F(MenusInGameTest, EveryControlIsReboundThroughTheMenuAndWrittenToTheConfig)
{
    click(ui->optionsButton);
    click(ui->optionsMenu->controlsButton);
    ControlsMenu* menu = ui->controlsMenu;
    GameInput* input = gameInstance.getGameplayInput();
    ASSERT_NE(nullptr, input);

    struct Page {
        Button* tab;
        std::vector<KeyBindBox*> rows;
    };
    std::vector<KeyBindBox*> weapons = {menu->fireRow, menu->fireGrappleRow, menu->fireSwarmRow};
    weapons.insert(weapons.end(), std::begin(menu->weaponRows), std::end(menu->weaponRows));
    const Page pages[] = {
        {menu->generalButton,
         {menu->leftRow, menu->rightRow, menu->upRow, menu->downRow, menu->showUpgradesRow, menu->showMapRow}},
        {menu->weaponsButton, weapons},
        {menu->moreWeaponsButton, {menu->nextWeaponRow, menu->previousWeaponRow}},
    };
    // Twenty keys nobody binds by default, one per row: F1 .. F12 and keypad 0 .. 7.
    std::vector<int> keys;
    for (int k = SDLK_F1; k <= SDLK_F12; ++k)
        keys.push_back(k);
    for (int k = SDLK_KP0; k <= SDLK_KP7; ++k)
        keys.push_back(k);
    size_t next = 0;
    std::vector<std::pair<std::string, std::string>> expected;
    for (const Page& page : pages) {
        click(page.tab);
        for (KeyBindBox* row : page.rows) {
            SCOPED_TRACE(row->caption);
            click(row);
            ASSERT_TRUE(row->capturing);
            const int key = keys[next++];
            tap(key);
            EXPECT_FALSE(row->capturing);
            const std::string name = gameInstance.inputManager.keyName(key);
            ASSERT_FALSE(name.empty());
            EXPECT_EQ(row->bindCommand, input->binds[toLowerCase(name)]);
            EXPECT_NE(std::string::npos, row->displayText.find(toLowerCase(name))) << row->displayText;
            expected.push_back({toLowerCase(name), row->bindCommand});
        }
    }
    ASSERT_EQ(20u, expected.size());
    EXPECT_EQ("+fire 1", input->binds[expected[7].first]) << "the grapple row stores its command text";

    gameInstance.writeConfig(true, "data/config.txt");
    const std::string config = readFile("data/config.txt");
    for (const auto& bind : expected)
        EXPECT_NE(std::string::npos, config.find("bind " + bind.first + " " + bind.second + "\n"))
            << bind.first << " " << bind.second;
}

TEST_F(MenusInGameTest, TheControlsMenuShowsBindsMadeOnTheConsoleAndDrivesTheSensitivity)
{
    click(ui->optionsButton);
    click(ui->optionsMenu->controlsButton);
    ControlsMenu* menu = ui->controlsMenu;
    // The slider shows the shipped sensitivity.
    EXPECT_EQ("1", menu->sensitivityValueLabel->text);
    EXPECT_FLOAT_EQ(1, menu->sensitivitySlider->value);
    run("bind f7 +moveleft\n");
    EXPECT_EQ(std::string::npos, menu->leftRow->displayText.find("f7"));
    click(ui->optionsButton);
    click(ui->optionsMenu->controlsButton);
    EXPECT_NE(std::string::npos, menu->leftRow->displayText.find("f7")) << menu->leftRow->displayText;

    // A key taken from one row leaves it at once.
    click(menu->weaponsButton);
    click(menu->fireRow);
    tap(SDLK_F7);
    EXPECT_EQ(std::string::npos, menu->leftRow->displayText.find("f7"));
    EXPECT_NE(std::string::npos, menu->fireRow->displayText.find("f7"));

    // A row left capturing when the panel went away starts afresh: the next click on it starts
    // a capture and binds no mouse button.
    click(menu->fireRow);
    ASSERT_TRUE(menu->fireRow->capturing);
    click(ui->mainMenuButton);
    click(ui->optionsButton);
    click(ui->optionsMenu->controlsButton);
    EXPECT_FALSE(menu->fireRow->capturing);
    click(menu->weaponsButton);
    click(menu->fireRow);
    EXPECT_TRUE(menu->fireRow->capturing);
    EXPECT_EQ("+attack", gameInstance.getGameplayInput()->binds["f7"]) << "the row's first key keeps its bind";
    tap(SDLK_ESCAPE, 27);
    // So does one left capturing while the player looked at another tab.
    click(menu->fireRow);
    ASSERT_TRUE(menu->fireRow->capturing);
    click(menu->moreWeaponsButton);
    click(menu->weaponsButton);
    EXPECT_FALSE(menu->fireRow->capturing);
    click(menu->fireRow);
    EXPECT_TRUE(menu->fireRow->capturing);
    EXPECT_EQ("+attack", gameInstance.getGameplayInput()->binds["f7"]) << "the row's first key keeps its bind";
    tap(SDLK_ESCAPE, 27);

    // The slider dragged to its right end sets "sensitivity".
    click(menu->generalButton);
    Slider* slider = menu->sensitivitySlider;
    const int y = height() - static_cast<int>(slider->y - slider->h / 2);
    motion(static_cast<int>(slider->x + 4), y);
    motion(static_cast<int>(slider->x + 4), y);
    button(SDL_MOUSEBUTTONDOWN);
    motion(static_cast<int>(slider->x + slider->w + 60), y);
    button(SDL_MOUSEBUTTONUP);
    EXPECT_EQ("10", menu->sensitivityValueLabel->text);
    EXPECT_FLOAT_EQ(10, getGameVar("sensitivity")->floatValue);

    // The menu shows the variable as it is each time.
    run("set sensitivity 1.5\n");
    click(ui->optionsButton);
    click(ui->optionsMenu->controlsButton);
    EXPECT_FLOAT_EQ(1.5f, slider->value);
    EXPECT_FLOAT_EQ(1.5f, getGameVar("sensitivity")->floatValue);
}
