/*
 * Checks the simple level bodies at three depths. Bare objects are built by hand or by the factory
 * and their fields compared. A windowless game with a recording sound drives SoundBody thinks and
 * pistol shots, while recording fonts and a recording renderer capture what TextBody asks for.
 * Last, a running game loads a level from XML text, and the tests look at the real mixer and at
 * pixels read back from OpenGL. Much of the state travels through GameplaySingleton, where
 * SoundBody finds the player, so setup has to fill it before a body thinks.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL/SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/app/Game.h"
#include "core/app/GameResourceBundle.h"
#include "core/console/GameVar.h"
#include "gameplay/GameBody.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/PistolWeapon.h"
#include "objects/Clip.h"
#include "objects/DebugMoveable.h"
#include "objects/DetailBody.h"
#include "objects/GameBodyFactory.h"
#include "objects/SoundBody.h"
#include "objects/TextBody.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/render/FontRenderer.h"
#include "support/NullRenderer.h"
#include "support/NullSound.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"
#include "support/WindowlessGame.h"
#include "GameRulesTestGame.h"

namespace {

// ---- plain bodies: defaults and factory ----

struct PlainCase {
    // Used twice: as the key given to the factory and as the value expected in the made body's
    // type field.
    const char* typeName;
    bool thinks;
    bool visible;
    bool solid;
    bool textured;
    int bodyKind;
    bool shotsPass;
    bool showdamage;
    const char* idname;
};

TEST(PlainBodiesTest, FactoryMakesEachKindWithItsDefaults)
{
    // Reference for values a kind should inherit. Rows that name plain.visible and the like follow
    // GameBody's defaults if those change, while literals pin what the kind sets for itself.
    const GameBody plain;
    const PlainCase cases[] = {
        {"detail", false, plain.visible, plain.solid, plain.textured, 0, true, false, "generic"},
        {"clip", false, false, true, false, kClipBodyKind, false, false, "generic"},
        {"debugmoveable", plain.thinks, plain.visible, plain.solid, plain.textured, 0, false, true, ""},
    };
    GameBodyFactory factory;
    {
        StdoutCapture quiet;
        factory.registerPrototypes();
    }
    // "detail" and "clip" lead the registration order.
    ASSERT_GE(factory.prototypes.size(), 2u);
    // The size assertion above guards these two index reads. Entries are told apart by their
    // dynamic class, not by a name.
    EXPECT_NE(dynamic_cast<DetailBody*>(factory.prototypes[0]), nullptr);
    EXPECT_NE(dynamic_cast<Clip*>(factory.prototypes[1]), nullptr);

    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.typeName);
        // The test owns what create returns and deletes it through the Body base.
        std::unique_ptr<Body> made(factory.create(c.typeName));
        // The compared fields belong to GameBody, so the cast comes first. A null result, from an
        // unknown name or a wrong class, ends the test before anything is dereferenced.
        GameBody* body = dynamic_cast<GameBody*>(made.get());
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->type, c.typeName);
        EXPECT_EQ(body->thinks, c.thinks);
        EXPECT_EQ(body->visible, c.visible);
        EXPECT_EQ(body->solid, c.solid);
        EXPECT_EQ(body->textured, c.textured);
        EXPECT_EQ(body->bodyKind, c.bodyKind);
        EXPECT_EQ(body->hitFlags.has(kHitFlagShotsPass), c.shotsPass);
        EXPECT_EQ(body->showdamage, c.showdamage);
        EXPECT_EQ(body->idname, c.idname);
        // A copy made from the new object is of the same kind again.
        std::unique_ptr<Body> again(body->newInstance());
        // typeid on the dereferenced pointers compares exact dynamic types. A Clip whose
        // newInstance was merely inherited and made a GameBody would fail here.
        EXPECT_EQ(typeid(*again), typeid(*body));
    }
    // These two are checked for class alone; their defaults are covered by the sound and text
    // tests further down.
    std::unique_ptr<Body> sound(factory.create("soundbody"));
    std::unique_ptr<Body> text(factory.create("textbody"));
    EXPECT_NE(dynamic_cast<SoundBody*>(sound.get()), nullptr);
    EXPECT_NE(dynamic_cast<TextBody*>(text.get()), nullptr);
}

TEST(PlainBodiesTest, DetailNeverRunsTheLimboThink)
{
    // Destroying first and then asking for the instance gives a fresh singleton, so no state from
    // an earlier test reaches the clock.
    GameplaySingleton::destroy();
    GameplaySingleton::instance()->clock.reset();
    DetailBody detail;
    GameBody plain;
    // Both bodies get the same treatment. The plain one is the control: its revival proves that
    // the setup really triggers the limbo think, so the detail's stillness means something.
    for (GameBody* body : std::vector<GameBody*>{&detail, &plain}) {
        body->inlimbo = true;
        // Lies before the reset clock's time, so the revival is already due at the first think.
        body->revivetime = -1.0f;
        body->visible = false;
        body->solid = false;
        body->think(200.0f);
    }
    // The plain body revives; the detail stays exactly as it was put.
    EXPECT_TRUE(plain.visible);
    EXPECT_FALSE(detail.visible);
    EXPECT_FALSE(detail.solid);
    EXPECT_TRUE(detail.inlimbo);
    GameplaySingleton::destroy();
}

// ---- sound body logic, text body logic, hit-scan shots ----

// A windowless Game with a real QuadTree, a recording sound, a Player in the bundle and the
// shipped particle definitions.
class PlainBodiesWorldTest : public WindowlessGameTest {
protected:
    PlainBodiesWorldTest() : WindowlessGameTest(16384.0f) {}

    void SetUp() override
    {
        WindowlessGameTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so the failure has
        // to be asked for here before its objects are used.
        if (HasFatalFailure())
            return;
        player = new Player();
        ownedPlayer = player;
        // SoundBody looks the player up through this bundle, so a test can take the player away by
        // nulling this pointer.
        GameplaySingleton::instance()->resources->player = player;
    }

    // Builds a body that shots can hit. The order matters: shape and position feed the world
    // vertices, the bounds come from those, and the quad tree insert comes last so that it sees
    // finished bounds. The same pointer is returned, so callers can go on to set flags and health
    // options.
    template <class T>
    T* place(T* body, const Vector& at, float w, float h)
    {
        body->makeRectangleWhite(w, h);
        body->setPosition(at);
        Body::updateWorldVertices(body);
        body->calculateBounds();
        game.addBody(body, true);
        // An EXPECT rather than an ASSERT, because fatal assertions compile only in functions
        // returning void.
        EXPECT_TRUE(game.quadTree.insert(body));
        return body;
    }

    // Sets pos without refreshing world vertices, which is enough for distance checks against a
    // sound body.
    void putPlayerAt(float x, float y) { player->pos = Vector(x, y, 0); }

    Player* player = nullptr;
};

// The playing flag works as a latch: crossing inwards starts the sound once, crossing outwards
// stops it once. The edge lies 528 units from the body, and being exactly on it changes neither
// state.
TEST_F(PlainBodiesWorldTest, SoundStartsInsideTheCircleAndStopsOutsideIt)
{
    SoundBody body;
    // The attribute names are spelt in mixed case on purpose: they must be matched without regard
    // to case.
    body.setParams({{"SOUND", "data/sounds/ambient/drip.wav"}, {"Volume", "64"}, {"loops", "3"}});
    body.pos = Vector(1000, 500, 0);
    EXPECT_TRUE(body.thinks);
    EXPECT_FLOAT_EQ(body.thinkInterval, 200.0f);
    // The value before any start, distinct from the -1 that is passed on when a channel is
    // requested.
    EXPECT_EQ(body.channel, -2);

    // x/y distance only: z does not count. 400 and 300 apart is 500.
    player->pos = Vector(1400, 800, 9000);
    // The flat distance of 500 is under 528. Were z counted, the distance would be about 9014 and
    // nothing would start.
    body.think(200);
    ASSERT_EQ(sound->starts.size(), 1u);
    // -1 leaves the choice of channel to the mixer, as in SDL_mixer. The body then keeps the
    // channel it gets back, 7 here, because it needs that number to stop the sound.
    EXPECT_EQ(sound->starts[0].channel, -1);
    EXPECT_EQ(sound->starts[0].path, "data/sounds/ambient/drip.wav");
    EXPECT_EQ(sound->starts[0].loops, 3);
    EXPECT_EQ(sound->starts[0].volume, 64);
    EXPECT_FLOAT_EQ(sound->starts[0].pos.x, 1000.0f);
    EXPECT_TRUE(body.playing);
    EXPECT_EQ(body.channel, 7);

    // Still inside, and exactly on the edge: nothing changes.
    body.think(200);
    putPlayerAt(1528, 500);
    body.think(200);
    EXPECT_EQ(sound->starts.size(), 1u);
    EXPECT_TRUE(sound->stopped.empty());

    // 1529 - 1000 = 529, one unit past the edge.
    putPlayerAt(1529, 500);
    body.think(200);
    EXPECT_EQ(sound->stopped, std::vector<int>{7});
    EXPECT_FALSE(body.playing);
    body.think(200);
    // Still one stop after a second think outside, since the body no longer counts as playing.
    EXPECT_EQ(sound->stopped.size(), 1u);

    // Exactly on the edge from outside does not start it either; one step in does.
    putPlayerAt(1528, 500);
    body.think(200);
    // The count of 1 is the start from the beginning of the test. At 528 nothing is added; at 527
    // the second start follows.
    EXPECT_EQ(sound->starts.size(), 1u);
    putPlayerAt(1527, 500);
    body.think(200);
    EXPECT_EQ(sound->starts.size(), 2u);
}

TEST_F(PlainBodiesWorldTest, RefusedSoundIsTriedAgainAtEveryThink)
{
    SoundBody body;
    body.setParams({{"sound", "data/sounds/nothing.wav"}});
    // With no loops given the value is -1, which SDL_mixer takes as looping without end.
    EXPECT_EQ(body.loops, -1);
    EXPECT_EQ(body.volume, 100);
    // Makes the recording sound answer as if no channel could be given.
    sound->fileAnswer = -1;
    putPlayerAt(10, 0);
    for (int i = 0; i < 3; ++i)
        body.think(200);
    // Three thinks give three attempts: a refusal leaves playing false, so the next think inside
    // the circle asks again.
    EXPECT_EQ(sound->starts.size(), 3u);
    EXPECT_FALSE(body.playing);
    // Leaving the circle stops nothing that never started.
    putPlayerAt(5000, 0);
    body.think(200);
    EXPECT_TRUE(sound->stopped.empty());
}

TEST_F(PlainBodiesWorldTest, SoundBodyWaitsWithoutPlayerOrSound)
{
    SoundBody body;
    body.setParams({{"sound", "a.wav"}});
    // Without a player there is no distance to measure, so the think must pass quietly instead of
    // dereferencing null.
    GameplaySingleton::instance()->resources->player = nullptr;
    body.think(200);
    EXPECT_TRUE(sound->starts.empty());

    GameplaySingleton::instance()->resources->player = player;
    putPlayerAt(0, 0);
    // The player now stands on the body, so the missing sound is the one thing holding the start
    // back. The body must not mark itself as playing, or it would not start once the sound
    // returns.
    game.sound = nullptr;
    body.think(200);
    EXPECT_FALSE(body.playing);
    game.sound = sound;
    body.think(200);
    EXPECT_EQ(sound->starts.size(), 1u);
    EXPECT_TRUE(body.playing);
}

// Volumes are clamped to 0 to 128, SDL_mixer's full range: 200 becomes 128 and -5 becomes 0. The
// lower bound matters because SDL_mixer treats a negative volume as a query and leaves the level
// alone.
TEST_F(PlainBodiesWorldTest, SoundVolumeIsKeptInTheMixersRange)
{
    const struct {
        const char* text;
        int volume;
    } cases[] = {{"0", 0}, {"128", 128}, {"200", 128}, {"-5", 0}, {"77", 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SoundBody body;
        body.setParams({{"volume", c.text}});
        EXPECT_EQ(body.volume, c.volume);
    }
}

// The shot runs along the x axis from x 10. Rectangles are centred on their position, so the
// detail covers x 90 to 110, the later clip 140 to 160 and the target 190 to 210. Both barriers
// are 400 high and cannot be missed.
TEST_F(PlainBodiesWorldTest, PistolShotPassesADetailAndStopsAtAClip)
{
    GameBody* shooter = place(new GameBody(), Vector(0, 0, 0), 20, 20);
    shooter->sideFlags.set(kSidePlayer);
    place(new DetailBody(), Vector(100, 0, 0), 20, 400);
    GameBody* behindDetail = place(new GameBody(), Vector(200, 0, 0), 20, 20);
    // The target must accept damage and stand on the other side from the shooter, so that health
    // shows whether the shot arrived.
    behindDetail->takedamage = true;
    behindDetail->sideFlags.set(kSideEnemy);

    PistolWeapon pistol;
    ASSERT_TRUE(pistol.fire(shooter, Vector(10, 0, 0), Vector(1, 0, 0), 0.0f));
    EXPECT_EQ(behindDetail->health, 80) << "the detail stopped the shot";

    place(new Clip(), Vector(150, 0, 0), 20, 400);
    // The result is asserted because a pistol that did not fire would also leave health at 80, and
    // the clip would seem to work.
    ASSERT_TRUE(pistol.fire(shooter, Vector(10, 0, 0), Vector(1, 0, 0), 1000.0f));
    EXPECT_EQ(behindDetail->health, 80) << "the shot went through the clip";
}

// Remembers what the text body asks of the renderer and its fonts, in order.
class RecordingFonts : public FontRenderer {
public:
    void selectFont(const std::string& name, int size) override
    {
        calls->push_back("select " + name + " " + std::to_string(size));
    }
    void drawText3D(float x, float y, float z, const std::string& text) override
    {
        calls->push_back("text " + at(x, y, z) + text);
    }
    void drawShadowText3D(float x, float y, float z, const std::string& text) override
    {
        calls->push_back("shadow " + at(x, y, z) + text);
    }
    // The casts cut fractions towards zero, which keeps the expected strings short: (-20, 30, 0)
    // becomes "-20,30,0 ".
    static std::string at(float x, float y, float z)
    {
        return std::to_string(int(x)) + "," + std::to_string(int(y)) + "," + std::to_string(int(z)) + " ";
    }
    // Borrowed, not owned. It must be set before the first call, as the recording methods use it
    // unchecked. Pointing it at the renderer's list puts font and renderer calls into one
    // sequence.
    std::vector<std::string>* calls = nullptr;
};

class TextRecordingRenderer : public NullRenderer {
public:
    void colour4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override
    {
        // to_string has no overload for unsigned char, so the values are promoted to int and
        // written as numbers, "255" and not a character.
        calls.push_back("colour " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " +
                        std::to_string(a));
    }
    void enableTexturing(bool on) override { calls.push_back(on ? "texturing on" : "texturing off"); }
    std::vector<std::string> calls;
};

TEST(PlainBodiesTextTest, TextStartsAtTheLeftEdgeOnTheVerticalMiddle)
{
    TextBody body;
    EXPECT_FALSE(body.thinks);
    EXPECT_FALSE(body.outlined);
    EXPECT_FALSE(body.showdamage);
    EXPECT_TRUE(body.hitFlags.has(kHitFlagShotsPass));
    EXPECT_TRUE(body.isCustomDrawn());
    // Centred on x 300 with width 200, the left edge is 300 - 100 = 200. The middle height stays
    // 100, and z becomes 0 although the body sits at z 5.
    body.makeRectangleWhite(200, 40);
    body.setPosition(Vector(300, 100, 5));
    Body::updateWorldVertices(&body);
    body.init();
    EXPECT_FLOAT_EQ(body.textOrigin.x, 200.0f);
    EXPECT_FLOAT_EQ(body.textOrigin.y, 100.0f);
    EXPECT_FLOAT_EQ(body.textOrigin.z, 0.0f);

    // With no vertices there is no left edge to take: x keeps its 4, while y and z end as 0.
    TextBody empty;
    empty.textOrigin = Vector(4, 5, 6);
    empty.init();
    EXPECT_FLOAT_EQ(empty.textOrigin.x, 4.0f);
    EXPECT_FLOAT_EQ(empty.textOrigin.y, 0.0f);
    EXPECT_FLOAT_EQ(empty.textOrigin.z, 0.0f);
}

// Attribute names ignore case but this value does not: "TRUE" draws plain text, just like "yes"
// and "false".
TEST(PlainBodiesTextTest, DrawsInWhiteWithItsFontAndShadowOnlyForExactlyTrue)
{
    const struct {
        const char* shadow;
        const char* call;
    } cases[] = {{"true", "shadow"}, {"TRUE", "text"}, {"yes", "text"}, {"false", "text"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shadow);
        TextBody body;
        body.setParams({{"TEXT", "Mind the gap"}, {"Font", "vera"}, {"size", "18"}, {"shadow", c.shadow}});
        body.textOrigin = Vector(-20, 30, 0);
        TextRecordingRenderer renderer;
        RecordingFonts fonts;
        fonts.calls = &renderer.calls;
        renderer.fontsToHandOut = &fonts;
        body.drawCustom(&renderer);
        // The whole list is compared, so a changed order or an extra call fails as well as a
        // missing one.
        const std::vector<std::string> expected = {"colour 255 255 255 255", "select vera 18", "texturing on",
                                                   std::string(c.call) + " -20,30,0 Mind the gap"};
        EXPECT_EQ(renderer.calls, expected);
    }
    // A renderer without fonts draws nothing and does not crash.
    TextBody body;
    TextRecordingRenderer bare;
    body.drawCustom(&bare);
    // The colour is set before the fonts are needed, so one call is still recorded.
    EXPECT_EQ(bare.calls.size(), 1u);
}

// ---- in the running game: a level with all five kinds ----

const char* const plainLevel = R"(<?xml version="1.0" ?>
<Level name="plain">
    <Objects>
        <P type="default" idname="floor">
            <params targets="" solid="true" outlined="false" outlinecolour="0,0,0,255" outlinewidth="1" texhscale="1" texhshift="0" texvscale="1" texvshift="0" texrotate="0" texture="" textured="false" visible="true" z-shift="0" mass="0" />
            <verts>
                <v origin="-400,-32,0" colour="90,90,110,255" />
                <v origin="1400,-32,0" colour="90,90,110,255" />
                <v origin="1400,0,0" colour="90,90,110,255" />
                <v origin="-400,0,0" colour="90,90,110,255" />
            </verts>
        </P>
        <P type="clip" idname="wall">
            <params targets="" solid="true" outlined="false" outlinecolour="0,0,0,255" outlinewidth="1" texhscale="1" texhshift="0" texvscale="1" texvshift="0" texrotate="0" texture="" textured="false" visible="false" z-shift="0" mass="0" />
            <verts>
                <v origin="300,0,0" colour="255,0,0,255" />
                <v origin="332,0,0" colour="255,0,0,255" />
                <v origin="332,400,0" colour="255,0,0,255" />
                <v origin="300,400,0" colour="255,0,0,255" />
            </verts>
        </P>
        <P type="detail" idname="bush">
            <params targets="" solid="false" outlined="false" outlinecolour="0,0,0,255" outlinewidth="1" texhscale="1" texhshift="0" texvscale="1" texvshift="0" texrotate="0" texture="" textured="false" visible="true" z-shift="0" mass="0" />
            <verts>
                <v origin="-200,0,0" colour="40,160,40,255" />
                <v origin="-120,0,0" colour="40,160,40,255" />
                <v origin="-120,60,0" colour="40,160,40,255" />
                <v origin="-200,60,0" colour="40,160,40,255" />
            </verts>
        </P>
        <P type="textbody" idname="sign">
            <params targets="" solid="false" outlined="false" outlinecolour="0,0,0,255" outlinewidth="1" texhscale="1" texhshift="0" texvscale="1" texvshift="0" texrotate="0" texture="" textured="false" visible="true" z-shift="0" mass="0" />
            <verts>
                <v origin="-150,120,0" colour="255,0,255,255" />
                <v origin="150,120,0" colour="255,0,255,255" />
                <v origin="150,160,0" colour="255,0,255,255" />
                <v origin="-150,160,0" colour="255,0,255,255" />
            </verts>
            <attributes>
                <a name="text" value="WELCOME TO THE CAVES" />
                <a name="size" value="18" />
                <a name="shadow" value="true" />
            </attributes>
        </P>
        <P type="soundbody" idname="hum">
            <params targets="" solid="false" outlined="false" outlinecolour="0,0,0,255" outlinewidth="1" texhscale="1" texhshift="0" texvscale="1" texvshift="0" texrotate="0" texture="" textured="false" visible="false" z-shift="0" mass="0" />
            <verts>
                <v origin="0,0,0" colour="0,0,0,255" />
                <v origin="16,0,0" colour="0,0,0,255" />
                <v origin="16,16,0" colour="0,0,0,255" />
                <v origin="0,16,0" colour="0,0,0,255" />
            </verts>
            <attributes>
                <a name="sound" value="data/sounds/ambient/machine_hum.wav" />
            </attributes>
        </P>
        <P type="soundbody" idname="missing">
            <params targets="" solid="false" outlined="false" outlinecolour="0,0,0,255" outlinewidth="1" texhscale="1" texhshift="0" texvscale="1" texvshift="0" texrotate="0" texture="" textured="false" visible="false" z-shift="0" mass="0" />
            <verts>
                <v origin="0,0,0" colour="0,0,0,255" />
                <v origin="16,0,0" colour="0,0,0,255" />
                <v origin="16,16,0" colour="0,0,0,255" />
                <v origin="0,16,0" colour="0,0,0,255" />
            </verts>
            <attributes>
                <a name="sound" value="data/sounds/ambient/not_there.wav" />
            </attributes>
        </P>
        <P type="spawnpoint" idname="start">
            <params targets="" solid="false" outlined="false" outlinecolour="0,0,0,255" outlinewidth="1" texhscale="1" texhshift="0" texvscale="1" texvshift="0" texrotate="0" texture="" textured="false" visible="false" z-shift="0" mass="0" />
            <verts>
                <v origin="0,1,0" colour="0,0,0,255" />
                <v origin="16,1,0" colour="0,0,0,255" />
                <v origin="16,17,0" colour="0,0,0,255" />
                <v origin="0,17,0" colour="0,0,0,255" />
            </verts>
            <attributes>
                <a name="startpoint" value="true" />
            </attributes>
        </P>
    </Objects>
</Level>
)";

class PlainBodiesGameTest : public RunningGameTest {
protected:
    // The file name matches the "plain" that loadPlain asks for. The level gives clip, sign
    // polygon and bush clearly different colours, so a pixel tells which of them was drawn.
    void prepare() override { writeFile("maps/plain.xml", plainLevel); }

    // Its assertions return from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    void loadPlain()
    {
        bool loaded = false;
        std::string log;
        {
            StdoutCapture out;
            loaded = gameInstance.loadLevel("plain", "start");
            // Read while the capture is still alive; the assertion comes after the scope so that
            // its message reaches the real output.
            log = out.text();
        }
        ASSERT_TRUE(loaded) << log;
        gameInstance.inputManager.hideGUI();
        // The cast yields null both for a body that was not found and for one of the wrong class,
        // so the assertions below cover either case.
        hum = dynamic_cast<SoundBody*>(findByIdName("hum"));
        missing = dynamic_cast<SoundBody*>(findByIdName("missing"));
        sign = dynamic_cast<TextBody*>(findByIdName("sign"));
        wall = dynamic_cast<Clip*>(findByIdName("wall"));
        ASSERT_NE(hum, nullptr);
        ASSERT_NE(missing, nullptr);
        ASSERT_NE(sign, nullptr);
        ASSERT_NE(wall, nullptr);
    }

    // These pointers are borrowed from the loaded level; the fixture does not delete them.
    SoundBody* hum = nullptr;
    SoundBody* missing = nullptr;
    TextBody* sign = nullptr;
    Clip* wall = nullptr;
};

TEST_F(PlainBodiesGameTest, AmbientSoundPlaysNearThePlayerAndStopsWhenTheyLeave)
{
    ASSERT_NO_FATAL_FAILURE(loadPlain());
    std::string log;
    {
        StdoutCapture out;
        // Long enough for several thinks at an interval of 200, so the missing file is asked for
        // repeatedly while the log may name it just once.
        play(1000);
        log = out.text();
    }
    ASSERT_TRUE(hum->playing);
    // Mix_Playing given -1 would count every active channel, so a real channel number is required
    // first.
    ASSERT_GE(hum->channel, 0);
    EXPECT_EQ(Mix_Playing(hum->channel), 1);
    // The file that is not there is reported once and never marked as playing...
    EXPECT_FALSE(missing->playing);
    int reports = 0;
    for (std::size_t at = log.find("not_there.wav"); at != std::string::npos; at = log.find("not_there.wav", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1) << log;
    // ...but asked for again at every think, so it starts once the file is there.
    writeFile("data/sounds/ambient/not_there.wav", readFile("data/sounds/ambient/machine_hum.wav"));
    // Two think intervals, enough for a new attempt with the file now in place.
    play(400);
    EXPECT_TRUE(missing->playing);

    const int channel = hum->channel;
    // Far beyond the 528 radius of the hum near the origin. The floor begins at x -400, so the
    // think is called directly below, without frames in which the player would fall.
    player->setPosition(Vector(-2000, 200, 0));
    Body::updateWorldVertices(player);
    hum->nextthink = 0;
    hum->think(200);
    EXPECT_FALSE(hum->playing);
    EXPECT_EQ(Mix_Playing(channel), 0);
}

TEST_F(PlainBodiesGameTest, TheAmbientLoopEndsWithItsLevel)
{
    ASSERT_NO_FATAL_FAILURE(loadPlain());
    {
        StdoutCapture quiet;
        play(500);
    }
    ASSERT_TRUE(hum->playing);
    // Copied beforehand, because the body may be gone once the other level is loaded.
    const int channel = hum->channel;
    ASSERT_EQ(Mix_Playing(channel), 1);
    {
        StdoutCapture quiet;
        ASSERT_TRUE(gameInstance.loadLevel("test", ""));
    }
    // The hum has no loops attribute and so repeats endlessly; it falls silent only if something
    // stops it when the level changes.
    EXPECT_EQ(Mix_Playing(channel), 0) << "the last level's hum loops on for ever";
}

TEST_F(PlainBodiesGameTest, ClipStopsThePlayerUnseenAndTheSignIsWrittenInstead)
{
    ASSERT_NO_FATAL_FAILURE(loadPlain());
    EXPECT_FALSE(wall->visible);
    EXPECT_TRUE(wall->solid);
    // The sign spans x -150 to 150 and y 120 to 160, which gives the left edge -150 and the middle
    // 140.
    EXPECT_FLOAT_EQ(sign->textOrigin.x, -150.0f);
    EXPECT_FLOAT_EQ(sign->textOrigin.y, 140.0f);
    EXPECT_EQ(sign->size, 18);
    EXPECT_TRUE(sign->shadow);

    // Pushed at the invisible wall, the player ends up in front of it.
    player->setPosition(Vector(200, 40, 0));
    Body::updateWorldVertices(player);
    // The speed is set again before each frame, so a collision that cancels it does not end the
    // push.
    for (int i = 0; i < 80; ++i) {
        player->vel.x = 300.0f;
        frame(25);
    }
    EXPECT_LT(player->pos.x, 300.0f);
    // The wall's near face is at x 300. Passing 240 from a start at 200 shows that the player
    // really moved up to it and was not just stuck.
    EXPECT_GT(player->pos.x, 240.0f);

    player->setPosition(Vector(0, 16, 0));
    Body::updateWorldVertices(player);
    frame(25);
    frame(25);
    // The frame as runFrame draws it, read before the swap.
    gameInstance.renderer->beginFrame();
    // With culling on, the visible bodies must be collected before renderScene. The variable's
    // pointer is tested first because it can be null.
    if (gameInstance.frustumcull && gameInstance.frustumcull->intValue != 0)
        gameInstance.collectVisibleBodies();
    gameInstance.renderScene();
    glFinish();
    // What the frame shows: the sign in white letters, no trace of the clip's red.
    const int w = 640, h = 480;
    std::vector<Rgba> shown(w * h);
    // The back buffer holds the finished picture only until the swap, after which OpenGL leaves
    // its contents undefined.
    glReadBuffer(GL_BACK);
    // Rows arrive bottom first. Four bytes per pixel keep each row a multiple of 4, so the default
    // pack alignment adds no padding.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
    int white = 0, red = 0, magenta = 0;
    // The start values lie outside the picture in the wrong order: if no bush pixel is found, 640
    // < -1 is false and the later assertion fails.
    int textLeft = w, bushLeft = w, bushRight = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba& p = shown[y * w + x];
            // The top rows hold the mouse cursor, which is white too.
            if (y < h - 40 && p.r > 200 && p.g > 200 && p.b > 200) {
                ++white;
                textLeft = std::min(textLeft, x);
            }
            if (p.r > 200 && p.g < 40 && p.b < 40)
                ++red;
            if (p.r > 200 && p.g < 40 && p.b > 200)
                ++magenta;
            // The bush is untextured, so its vertex colour should come through almost unchanged; 6
            // is the tolerance.
            if (colourNear(p, 40, 160, 40, 6)) {
                bushLeft = std::min(bushLeft, x);
                bushRight = std::max(bushRight, x);
            }
        }
    }
    EXPECT_GT(white, 50) << "no text drawn";
    EXPECT_EQ(red, 0) << "the clip volume was drawn";
    EXPECT_EQ(magenta, 0) << "the sign's polygon was drawn";
    // The bush spans x -200 to -120; the sign's left edge, x -150, is 5/8 of the way along.
    ASSERT_LT(bushLeft, bushRight) << "the detail was not drawn";
    // Measuring against the drawn bush avoids any need to know the camera's zoom. bushRight is
    // inclusive, hence the + 1: a bush from pixel 100 to 179 is 80 wide and puts the text at 100 +
    // 80 * 50 / 80 = 150.
    const float expectedLeft = bushLeft + (bushRight + 1 - bushLeft) * 50.0f / 80.0f;
    EXPECT_NEAR(textLeft, expectedLeft, 4.0f);
    const std::string shot = dir.path() + "/plainbodies.png";
    // The row index is flipped because OpenGL's first row is the bottom one: image row 0 reads row
    // 479.
    ASSERT_TRUE(writeTestImage(shot, w, h, [&](int x, int y) { return shown[(h - 1 - y) * w + x]; }));
    // Optional second copy in a directory named by the environment; it has no effect on the test's
    // result.
    if (const char* keep = std::getenv("BX_KEEP_SCREENSHOTS"))
        writeTestImage(std::string(keep) + "/plainbodies.png", w, h,
                       [&](int x, int y) { return shown[(h - 1 - y) * w + x]; });
}

} // namespace
