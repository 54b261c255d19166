#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cmath>
#include <string>

#include "core/app/Game.h"
#include "core/app/MainLoop.h"
#include "gameplay/GameplayInput.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/GrappleProjectile.h"
#include "support/TestFiles.h"
#include "LevelFixtureTest.h"
#include "LevelObjectFixture.h"

namespace {

// The player in a plain room, driven by SDL events through the main loop's own pass.
class PlayerInputRunTest : public LevelFixtureTest {
protected:
    std::string levelName() const override { return "room"; }
    std::string levelText() const override { return fixtureLevel(fixtureGround()); }

    void SetUp() override
    {
        LevelFixtureTest::SetUp();
        if (HasFatalFailure())
            return;
        run("sensitivity 1");
        run("movemode 1");
        // Settle on the floor with the camera on the player.
        passes(40);
    }

    void passes(int count)
    {
        for (int i = 0; i < count; ++i) {
            ticks += 25.0f;
            runMainLoopPass(gameInstance);
        }
    }

    static void push(const SDL_Event& event) { ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&event)), 0); }

    static void pushButton(Uint8 type, int button)
    {
        SDL_Event event{};
        event.type = type;
        event.button.type = type;
        event.button.button = static_cast<Uint8>(button);
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        push(event);
    }

    static void pushKey(Uint8 type, SDLKey key)
    {
        SDL_Event event{};
        event.type = type;
        event.key.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        push(event);
    }

    static void pushMotion(int x, int y, int dx, int dy)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.type = SDL_MOUSEMOTION;
        event.motion.x = static_cast<Uint16>(x);
        event.motion.y = static_cast<Uint16>(y);
        event.motion.xrel = static_cast<Sint16>(dx);
        event.motion.yrel = static_cast<Sint16>(dy);
        push(event);
    }

    // Moves the game's cursor to a window point (y downwards): into the corner and out again
    // by that much, with the positions a pointer moved that way has.
    static void pushCursorTo(int x, int y)
    {
        pushMotion(0, 0, -2000, -2000);
        pushMotion(x, y, x, y);
    }

    float cursorX() { return gameInstance.getGameplayInput()->mouseX; }
    float cursorY() { return gameInstance.getGameplayInput()->mouseY; }
};

// The test window is neither full screen nor locked, so the pointer is free to leave it: the
// cursor is where the system's own (hidden) pointer is, which is where the clicks land, and
// not somewhere its steps add up to from the window's corner.
TEST_F(PlayerInputRunTest, AFreePointerAimsWhereItIs)
{
    // The pointer was in the middle of the window before the game saw it; a small step right.
    pushMotion(320 + 120, 240, 4, 0);
    passes(2);
    EXPECT_FLOAT_EQ(cursorX(), 440.0f);
    EXPECT_FLOAT_EQ(cursorY(), 240.0f);
    EXPECT_GT(player->worldAimPoint.x, player->renderpos.x + 40.0f) << player->worldAimPoint.toString();
    EXPECT_NEAR(player->worldAimPoint.y, player->renderpos.y, 12.0f) << player->worldAimPoint.toString();

    // Sensitivity stretches nothing that would part the cursor from the pointer.
    run("sensitivity 2");
    struct Case { int x, y, dx, dy; };
    for (const Case& c : {Case{100, 50, -340, -190}, Case{639, 479, 539, 429}, Case{0, 0, -639, -479}}) {
        pushMotion(c.x, c.y, c.dx, c.dy);
        passes(1);
        EXPECT_FLOAT_EQ(cursorX(), static_cast<float>(c.x)) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(cursorY(), static_cast<float>(c.y)) << c.x << "," << c.y;
    }
}

TEST_F(PlayerInputRunTest, ThePlayersAimFollowsTheMouseOnThePlaneZeroAndTheCommandsUseIt)
{
    // Right of the window's centre, where the camera shows the player: the aim lies to its right.
    pushCursorTo(320 + 120, 240);
    passes(2);
    const Vector aim = player->worldAimPoint;
    EXPECT_GT(aim.x, player->renderpos.x + 40.0f) << aim.toString();
    EXPECT_NEAR(aim.y, player->renderpos.y, 12.0f) << aim.toString();
    EXPECT_FLOAT_EQ(aim.z, 0.0f);
    EXPECT_GT(player->aimDirection.x, 0.9f);

    run("getmousepos");
    run("playerinfo");
    EXPECT_TRUE(consoleHas("Player Mouse Pos: " + aim.toString())) << aim.toString();
    EXPECT_FALSE(consoleHas("Player Mouse Pos: 0,0,0"));
    EXPECT_NE(readFile("playerinfo.txt").find("Player Mouse Pos: " + aim.toString()), std::string::npos);

    // Above and left of the player: the command flies it that way.
    pushCursorTo(320 - 100, 240 - 100);
    passes(1);
    const Vector upLeft = player->worldAimPoint;
    EXPECT_LT(upLeft.x, player->renderpos.x - 30.0f);
    EXPECT_GT(upLeft.y, player->renderpos.y + 30.0f);
    run("fireplayeratmouse 300");
    EXPECT_LT(player->vel.x, -150.0f);
    EXPECT_GT(player->vel.y, 150.0f);
    EXPECT_NEAR(std::sqrt(player->vel.x * player->vel.x + player->vel.y * player->vel.y), 300.0f, 1.0f);
}

TEST_F(PlayerInputRunTest, AClickWithinOneFrameFiresOnceAndAQuickTapStillMoves)
{
    DamageRecordingBody* target = spawnHangingTarget(Vector(player->pos.x + 150, player->pos.y, 0), 30, 60);
    pushCursorTo(320 + 150, 240);
    passes(2);
    ASSERT_GT(player->aimDirection.x, 0.9f);

    // Down and up in the same event drain: one pass sees both.
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    passes(1);
    EXPECT_EQ(target->hits.size(), 1u) << "the quick click was lost";
    passes(60);
    EXPECT_EQ(target->hits.size(), 1u) << "the click went on firing";

    // A held button fires on as before, and stops when let go.
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    passes(50);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    passes(1);
    const std::size_t held = target->hits.size();
    EXPECT_GE(held, 3u);
    passes(60);
    EXPECT_EQ(target->hits.size(), held);

    // The same for a key: a tap shorter than a frame still thrusts the player.
    const float startX = player->pos.x;
    pushKey(SDL_KEYDOWN, SDLK_d);
    pushKey(SDL_KEYUP, SDLK_d);
    passes(8);
    EXPECT_GT(player->pos.x, startX + 0.1f) << "the tap of +moveright did nothing";
    passes(40);
    EXPECT_FALSE(playerKeyStates.moveRight) << "the tap stayed held";
}

// The pointer moved over the menu (to "Resume Game", say) is where the player is aiming when
// play resumes, not where the crosshair was left when the menu came up.
TEST_F(PlayerInputRunTest, AFreePointerMovedOverTheMenuAimsThereOnTheResume)
{
    pushMotion(320 + 120, 240, 4, 0);
    passes(1);
    ASSERT_FLOAT_EQ(cursorX(), 440.0f);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    passes(1);
    ASSERT_TRUE(*gameInstance.getInputManager()->guiShown);
    pushMotion(100, 60, -340, -180);
    passes(1);
    gameInstance.getInputManager()->hideGUI();
    ASSERT_FALSE(*gameInstance.getInputManager()->guiShown);
    passes(2);
    EXPECT_FLOAT_EQ(cursorX(), 100.0f);
    EXPECT_FLOAT_EQ(cursorY(), 60.0f);
    EXPECT_LT(player->worldAimPoint.x, player->renderpos.x - 40.0f) << player->worldAimPoint.toString();
    EXPECT_GT(player->worldAimPoint.y, player->renderpos.y + 40.0f) << player->worldAimPoint.toString();
}

// The default grappling keys fire the hook's own slot ("+fire 1"), whatever weapon is in hand.
// A player who dies on the hook lets go of it, as of the weapon in hand: the hook must not stay
// hanging in the level while the player lies dead.
TEST_F(PlayerInputRunTest, DeathLetsGoOfAHookFiredFromItsOwnSlot)
{
    spawnHangingTarget(Vector(player->pos.x + 200, player->pos.y + 20, 0), 30, 80);
    pushCursorTo(320 + 200, 240 - 20);
    passes(2);
    run("+fire 1");
    for (int i = 0; i < 80 && !(player->hook && player->hook->stuck); ++i)
        passes(1);
    ASSERT_TRUE(player->hook && player->hook->stuck) << "the hook never held";
    ASSERT_NE(player->inventory.activeSlot, 1);
    const Body* hook = player->hook;

    player->takeDamage(100000, 1);
    ASSERT_TRUE(player->dead);
    EXPECT_EQ(player->hook, nullptr) << "the dead player still hangs on the hook";
    EXPECT_FALSE(player->grappling);
    passes(1);
    for (const Body* body : gameInstance.bodies)
        EXPECT_NE(body, hook) << "the hook is still in the level";
    run("-fire 1");
}

// What a player does with the game paused stays in the pause: a key tapped then is let go
// before the world moves again, while one still held at the resume acts as held.
TEST_F(PlayerInputRunTest, AKeyTappedDuringThePauseDoesNothingAfterIt)
{
    DamageRecordingBody* target = spawnHangingTarget(Vector(player->pos.x + 150, player->pos.y, 0), 30, 60);
    pushCursorTo(320 + 150, 240);
    passes(2);
    run("pause");
    ASSERT_TRUE(gameInstance.paused);
    const float startX = player->pos.x;
    pushKey(SDL_KEYDOWN, SDLK_d);
    pushKey(SDL_KEYUP, SDLK_d);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    passes(4);
    run("pause");
    ASSERT_FALSE(gameInstance.paused);
    passes(8);
    EXPECT_NEAR(player->pos.x, startX, 0.01f) << "the tap of +moveright in the pause moved the player after it";
    EXPECT_TRUE(target->hits.empty()) << "the click in the pause fired after it";

    run("pause");
    pushKey(SDL_KEYDOWN, SDLK_d);
    passes(4);
    run("pause");
    passes(8);
    EXPECT_GT(player->pos.x, startX + 0.1f) << "a key pressed in the pause and held on did nothing";
    pushKey(SDL_KEYUP, SDLK_d);
    passes(1);
}

} // namespace
