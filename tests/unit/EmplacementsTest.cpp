/*
 * Drives stationary enemy machines and search lights through timed stretches of the running game
 * and checks when they sight the player, strike, sound an alert and draw. A typical test spawns a
 * machine at a chosen distance, holds the player at an x position while game time runs, then reads
 * the weapon's nextFireTime, the texture, the recorded sounds or the light's angle. Overlays are
 * drawn into a recording renderer, so their beams, quads, fans and leftover state can be compared
 * as plain values. After a save is reloaded, the tests look the machine up again by idname before
 * using it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "objects/CashPickup.h"
#include "objects/enemies/ElectroTower.h"
#include "objects/enemies/HardDrive.h"
#include "objects/enemies/SearchLight.h"
#include "objects/enemies/Turret.h"
#include "presentation/render/FontRenderer.h"
#include "support/NullRenderer.h"
#include "unit/RecordedEnemyWorld.h"

namespace {

// Adds nothing to the fixture it derives from; it names the test group and serves as the base on
// which SavedSearchLight overrides arenaExtras.
class Emplacements : public enemytest::RecordedEnemyWorldTest {};

// Records what an overlay asks of the renderer and the state it leaves behind.
class OverlayRecorder : public NullRenderer {
public:
    void enableBlend(bool on) override { blend = on; }
    void blendAdditive() override { additive = true; }
    void blendAlpha() override { additive = false; }
    void enableTexturing(bool on) override { texturing = on; }
    void colour4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override
    {
        // Replaces all four entries at once, so the vector keeps its length of four and rgba[3]
        // stays a valid read in drawCentredQuad.
        rgba = {r, g, b, a};
    }
    void bindTexture(const std::string& path, bool) override { bound.push_back(path); }
    void bindTextureNoClamp(const std::string& path) override { bound.push_back(path); }
    void drawBeam(const Vector& a, const Vector& b, float, float halfWidth, bool, bool) override
    {
        beams.push_back({a, b, halfWidth});
    }
    void drawCentredQuad(float cx, float cy, float, float halfW, float halfH, bool) override
    {
        // The alpha is copied at the moment of the draw, because an overlay may set the colour
        // back to white afterwards and rgba would then no longer tell how the quad looked.
        quads.push_back({cx, cy, halfW, halfH, static_cast<unsigned char>(rgba[3])});
    }
    void drawColouredFan(int n, const std::vector<Vertex*>& points, const std::vector<RGBAColour*>& colours) override
    {
        fanPoints = n;
        // Keeps the second colour of the fan, so a caller must hand over at least two. The search
        // light test reads its green and alpha from here.
        fanColour = *colours[1];
        (void)points;
    }

    struct Beam {
        Vector a, b;
        float halfWidth;
    };
    struct Quad {
        float cx, cy, halfW, halfH;
        unsigned char alpha;
    };
    // Texturing starts off, so a test that finds it on knows the overlay enabled it. Additive also
    // starts off, so finding it off means either that it was not used or that it was put back.
    bool blend = false, additive = false, texturing = false;
    std::vector<unsigned> rgba{0, 0, 0, 0};
    std::vector<std::string> bound;
    std::vector<Beam> beams;
    std::vector<Quad> quads;
    int fanPoints = 0;
    RGBAColour fanColour;
};

TEST_F(Emplacements, TurretAlertsAtOnceAndFiresAfterASecondThenEveryHalfSecond)
{
    holdPlayerAt(8);
    // 250 units from the player is inside the turret's reach; the next test places one 256 away
    // and expects silence, so the two together bracket the limit.
    Turret* turret = spawn<Turret>("turret", 8 + 250, 12);
    ASSERT_NE(turret, nullptr);
    const float placed = gameTime();
    // nextFireTime stays 0 until the first shot, so a value above 0 marks it. The result is used
    // as the game time at which the condition came true, and a result not above 0 as a wait that
    // ran out.
    float firstShot = holdUntil(8, 2000, [&] { return turret->chaingun.nextFireTime > 0; });
    ASSERT_GT(firstShot, 0) << "it never fired";
    EXPECT_EQ(plays(Emplacement::kAlertSound), 1);
    EXPECT_EQ(turret->texture, Turret::kSightedImage);
    EXPECT_GT(firstShot - placed, 1000);
    EXPECT_LE(firstShot - placed, 1150);
    // The first shot has already left a nextFireTime above 0, so the second is recognised by a
    // value more than 500 past the first shot. The check below accepts a gap of 440 to 560 ms.
    const float second = holdUntil(8, 1000, [&] { return turret->chaingun.nextFireTime > firstShot + 500; });
    EXPECT_NEAR(second - firstShot, 500, 60);
    EXPECT_LT(player->health, 1000) << "the chaingun hit him";
    EXPECT_LT(turret->aimDirection.x, -0.99f) << "aims at the player on its left";
}

TEST_F(Emplacements, TurretHoldsFireWhereItCannotSeeThePlayer)
{
    struct Case {
        const char* what;
        float distance;
    };
    const Case cases[] = {{"too far", 256}, {"notarget", 200}, {"a closed door", 200}, {"a wall", 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        holdPlayerAt(8);
        player->notarget = what == "notarget";
        Body* between = nullptr;
        if (what == "a closed door") {
            between = spawn("door", 100, 12);
            // Mass and inverse mass are separate fields, so both are cleared to keep the spawned
            // door hanging at x = 100, between the player at 8 and the turret at 208.
            between->mass = 0;
            between->invMass = 0;
        } else if (what == "a wall") {
            between = block(100, 40, 16, 120, true);
        }
        Turret* turret = spawn<Turret>("turret", 8 + c.distance, 12);
        // Emptied in each round, so that an alert counted below belongs to this case and not to an
        // earlier one.
        recording.plays.clear();
        // The condition is false throughout, so this runs the full time. 1500 ms is longer than
        // the 1150 ms within which a turret with a clear view must have fired, so silence here is
        // not just the delay before the first shot.
        holdUntil(8, 1500, [] { return false; });
        EXPECT_FLOAT_EQ(turret->chaingun.nextFireTime, 0);
        EXPECT_EQ(turret->texture, Turret::kImage);
        EXPECT_EQ(plays(Emplacement::kAlertSound), 0);
        EXPECT_EQ(player->health, 1000);
        // Each round undoes its own setup: the flag is reset and the turret and obstacle are
        // removed, or the next case would be decided by what this one left behind.
        player->notarget = false;
        gameInstance.killBody(turret);
        if (between)
            gameInstance.killBody(between);
        play(100);
    }
}

TEST_F(Emplacements, LosingSightForAThinkMeansANewAlertAndAnotherSecondOfGrace)
{
    holdPlayerAt(8);
    Turret* turret = spawn<Turret>("turret", 208, 12);
    // 600 ms is enough for the alert but less than the second before firing, so nextFireTime is
    // still 0 and the later wait for a value above 0 catches the first shot.
    holdUntil(8, 600, [] { return false; });
    ASSERT_EQ(plays(Emplacement::kAlertSound), 1);
    Body* wall = block(100, 40, 16, 120, true);
    holdUntil(8, 100, [] { return false; });
    EXPECT_EQ(turret->texture, Turret::kImage);
    gameInstance.killBody(wall);
    const float back = gameTime();
    const float shot = holdUntil(8, 2000, [&] { return turret->chaingun.nextFireTime > 0; });
    EXPECT_EQ(plays(Emplacement::kAlertSound), 2);
    // Had the count gone on from the first sighting, about 700 ms would have passed already and
    // the shot would come some 300 ms after the wall vanished. More than 1000 shows that the delay
    // began anew.
    EXPECT_GT(shot - back, 1000);
}

TEST_F(Emplacements, DestroyedEmplacementsExplodeWithoutCash)
{
    for (const char* type : {"turret", "electrotower", "harddrive", "cpu"}) {
        SCOPED_TRACE(type);
        holdPlayerAt(8);
        GameBody* body = spawn<GameBody>(type, 1500, 12);
        recording.plays.clear();
        // The damage is far above what these machines can take. From here on the pointer is handed
        // to alive but not followed, as the body is expected to be gone after the 200 ms.
        body->takeDamage(1000, DamageType::rocket);
        play(200);
        EXPECT_FALSE(alive(body));
        EXPECT_EQ(plays(Emplacement::kExplosionSound), 1);
        EXPECT_TRUE(all<CashPickup>().empty());
    }
}

// The font each text is drawn in.
class FontRecorder : public FontRenderer {
public:
    // Name and size are joined with a space, so "vera" and 14 become "vera 14". The values the
    // test presets and expects must have the same form.
    void selectFont(const std::string& name, int size) override { selected = name + " " + std::to_string(size); }
    void drawShadowText3D(float, float, float, const std::string& text) override { drawn.push_back({text, selected}); }
    std::string selected = "none";
    std::vector<std::pair<std::string, std::string>> drawn;
};

// Whatever the HUD or a text body drew last, the machines' health labels keep their size.
TEST_F(Emplacements, MachineHealthLabelsKeepOneFont)
{
    HardDrive* drive = spawn<HardDrive>("harddrive", 1500, 12);
    OverlayRecorder r;
    FontRecorder fonts;
    r.fontsToHandOut = &fonts;
    for (const char* before : {"vera 24", "vera 12", "none"}) {
        SCOPED_TRACE(before);
        // Pretends that something else has just selected this font. A label that relied on the
        // font left behind would be recorded with "vera 24", "vera 12" or "none" instead of its
        // own.
        fonts.selected = before;
        fonts.drawn.clear();
        drive->drawOverlay(&r);
        ASSERT_EQ(fonts.drawn.size(), 1u);
        EXPECT_EQ(fonts.drawn[0].first, "100/100");
        EXPECT_EQ(fonts.drawn[0].second, "vera 14");
    }
}

TEST_F(Emplacements, OverlaysShowTheirReachAndLeaveNormalDrawing)
{
    Turret* turret = spawn<Turret>("turret", 1500, 12);
    ElectroTower* tower = spawn<ElectroTower>("electrotower", 1600, 12);
    // No frame runs between spawning and drawing here, so the drawing position is set by hand to
    // match the body's position, which the expected beam coordinates are measured from.
    turret->renderpos = turret->pos;
    tower->renderpos = tower->pos;
    OverlayRecorder r;
    turret->drawOverlay(&r);
    ASSERT_EQ(r.beams.size(), 1u);
    // Before any sighting the laser points left, from 6 to 38 units off the centre.
    EXPECT_NEAR(r.beams[0].a.x, 1494, 0.01);
    EXPECT_NEAR(r.beams[0].b.x, 1462, 0.01);
    EXPECT_FLOAT_EQ(r.beams[0].halfWidth, 2);
    EXPECT_EQ(r.bound.back(), "data/particles/laserbeam.tga");
    EXPECT_FALSE(r.additive);
    EXPECT_TRUE(r.texturing);
    EXPECT_EQ(r.rgba, (std::vector<unsigned>{255, 255, 255, 255}));

    // Cleared so that the white found after the tower's overlay was set by the tower and not left
    // over from the turret's.
    r.rgba = {0, 0, 0, 0};
    tower->drawOverlay(&r);
    ASSERT_EQ(r.quads.size(), 1u);
    // The half width of 96 agrees with the reach seen in the tower tests: it strikes at a distance
    // of 90 and does not at 100.
    EXPECT_FLOAT_EQ(r.quads[0].halfW, 96);
    EXPECT_FLOAT_EQ(r.quads[0].halfH, 96);
    EXPECT_EQ(r.bound.back(), "data/particles/magneticpulse.png");
    EXPECT_FALSE(r.additive);
    EXPECT_EQ(r.rgba, (std::vector<unsigned>{255, 255, 255, 255}));
}

// The laser keeps pointing where the turret last saw the player, through a save game too.
TEST_F(Emplacements, TurretLaserKeepsItsLastAimThroughASave)
{
    Turret* turret = spawn<Turret>("turret", 100, 8);
    turret->idname = "gun";
    // With the turret at 100, a player at 300 is 200 away on its right and gets sighted; at 700 he
    // is 600 away and is lost. An unaimed laser points left, so a forgotten aim would show as a
    // beam in the wrong direction.
    holdUntil(300, 200, [] { return false; });
    holdUntil(700, 200, [] { return false; });
    ASSERT_EQ(turret->target, nullptr) << "the player out of its reach";
    ASSERT_NO_FATAL_FAILURE(saveAndReload("aimed"));
    turret = dynamic_cast<Turret*>(findByIdName("gun"));
    ASSERT_NE(turret, nullptr);
    // The player is held far off after the load as well, so the turret cannot gain its aim from a
    // new sighting and must have it from the save.
    holdUntil(700, 200, [] { return false; });
    OverlayRecorder r;
    turret->drawOverlay(&r);
    ASSERT_EQ(r.beams.size(), 1u);
    EXPECT_GT(r.beams[0].b.x, r.beams[0].a.x + 30.0f) << "still to the right, where the player was";
}

TEST_F(Emplacements, TowerStrikesHalfASecondAfterSightingAndEveryTenthAfter)
{
    holdPlayerAt(8);
    ElectroTower* tower = spawn<ElectroTower>("electrotower", 8 + 90, 12);
    const float placed = gameTime();
    const float first = holdUntil(8, 1500, [&] { return tower->lightning.nextFireTime > 0; });
    ASSERT_GT(first, 0);
    EXPECT_GT(first - placed, 500);
    EXPECT_LE(first - placed, 600);
    EXPECT_EQ(tower->texture, ElectroTower::kSightedImage);
    EXPECT_EQ(plays(Emplacement::kAlertSound), 1);
    // An upper bound rather than an exact value: up to the player's armour may be taken off the
    // 500, and any further loss still passes.
    EXPECT_LE(player->health, 1000 - 500 + player->getArmour()) << "one strike is 500";
    EXPECT_TRUE(tower->lightning.looping);
    // Strikes follow every 100 ms.
    float last = tower->lightning.nextFireTime;
    int strikes = 0;
    // Two strikes of 500 would use up his 1000 health, so he is made invulnerable while the
    // following strikes are counted.
    player->godMode = true;
    // The condition serves as an observer: it counts each change of nextFireTime as a strike and
    // returns false so that the whole 500 ms are played. At one strike per 100 ms that gives about
    // five.
    holdUntil(8, 500, [&] {
        if (tower->lightning.nextFireTime != last) {
            ++strikes;
            last = tower->lightning.nextFireTime;
        }
        return false;
    });
    // Every other think of 50 ms, or a little later when a think falls late.
    EXPECT_GE(strikes, 3);
    EXPECT_LE(strikes, 5);
    // Out of reach: the loop stops and the picture goes back.
    holdUntil(8 - 20, 200, [] { return false; });
    EXPECT_FALSE(tower->lightning.looping);
    EXPECT_EQ(tower->texture, ElectroTower::kImage);
}

TEST_F(Emplacements, TowerBeyondItsReachNeverStrikesAndItsPulseStaysInRange)
{
    holdPlayerAt(8);
    ElectroTower* tower = spawn<ElectroTower>("electrotower", 8 + 100, 12);
    // Starting values at the opposite ends, so the first sample replaces both.
    float low = 255, high = 0;
    holdUntil(8, 2000, [&] {
        low = std::min(low, static_cast<float>(tower->pulseAlpha()));
        high = std::max(high, static_cast<float>(tower->pulseAlpha()));
        return false;
    });
    EXPECT_FLOAT_EQ(tower->lightning.nextFireTime, 0);
    EXPECT_EQ(player->health, 1000);
    EXPECT_GE(low, 100);
    EXPECT_LE(high, 255);
    // The range check alone would accept a constant alpha such as 200, so the extremes must also
    // come near both ends within the 2 s.
    EXPECT_LT(low, 140) << "the pulse moves";
    EXPECT_GT(high, 220);
}

// The loop ends with the tower, whether it is destroyed or leaves with its level.
TEST_F(Emplacements, TowerLoopStopsWhenItDiesOrTheLevelEnds)
{
    for (bool levelEnds : {false, true}) {
        SCOPED_TRACE(levelEnds ? "level ends" : "dies");
        player = dynamic_cast<Player*>(gameInstance.player);
        player->godMode = true;
        holdPlayerAt(8);
        ElectroTower* tower = spawn<ElectroTower>("electrotower", 8 + 60, 12);
        holdUntil(8, 800, [&] { return tower->lightning.looping; });
        ASSERT_TRUE(tower->lightning.looping);
        // Cleared once the loop is running, so the list holds just the stops caused by the ending
        // under test.
        recording.stopped.clear();
        if (levelEnds) {
            run("map arena");
            ASSERT_TRUE(gameInstance.levelLoaded);
        } else {
            // The fatal hit stops the loop at once; the tower is gone by the end of the step.
            tower->takeDamage(1000, DamageType::rocket);
            EXPECT_TRUE(tower->dying);
            EXPECT_FALSE(tower->lightning.looping);
            holdUntil(8, 100, [] { return false; });
            EXPECT_FALSE(alive(tower));
        }
        // The whole list is compared, so a missing stop fails and so does a second one, which
        // would give {5, 5}. After the map command the old tower pointer is not used again.
        EXPECT_EQ(recording.stopped, std::vector<int>{5});
    }
}

TEST_F(Emplacements, SearchLightSweepsRestsAndSweepsBack)
{
    SearchLight* light = spawn<SearchLight>("searchlight", 1500, 200);
    light->setParams({{"startangle", "0"}, {"minangle", "-45"}, {"endangle", "45"}, {"speed", "30"},
                      {"timepaused", "1000"}, {"conelength", "150"}, {"conewidth", "40"}});
    // Comes after setParams, so that the light starts from the angles just given and not from
    // those it was spawned with.
    light->applyStartState();
    std::vector<float> at;
    for (int i = 0; i <= 80; ++i) {
        // Sampled before the frame, so at[i] is the angle after i frames of 100 ms: at[10] is 1 s
        // at 30 degrees a second, which is 30. The looser 3.5 further down covers a turn noticed
        // one frame late, worth 3 degrees.
        at.push_back(light->currentAngle);
        frame(100);
    }
    // Up to 45 in 1.5 s, a rest of 1 s, down to -45 in 3 s, a rest, up again.
    EXPECT_NEAR(at[10], 30, 0.5);
    EXPECT_NEAR(at[15], 45, 0.01);
    EXPECT_NEAR(at[25], 45, 0.01);
    EXPECT_NEAR(at[36], 15, 3.5);
    EXPECT_NEAR(at[56], -45, 0.01);
    EXPECT_NEAR(at[66], -45, 0.01);
    EXPECT_NEAR(at[77], -15, 3.5);
    // At 0 degrees the cone hangs straight down.
    light->currentAngle = 0;
    light->sweepingUp = true;
    // With no speed, the update recomputes the cone without moving the angle. The lamp at 200 with
    // a cone of 150 puts the far centre at 50, and corners 80 apart show that conewidth 40 is
    // measured from the middle to one side.
    light->speed = 0;
    light->update(0.025f);
    EXPECT_NEAR(light->farCentre.x, 1500, 0.01);
    EXPECT_NEAR(light->farCentre.y, 50, 0.01);
    EXPECT_NEAR(std::abs(light->firstCorner.x - light->secondCorner.x), 80, 0.01);
}

TEST_F(Emplacements, SearchLightAnglesThatGoNowhere)
{
    struct Case {
        const char* what;
        int start, min, end;
        float speed;
        std::vector<float> seen; // angles the sweep rests on
    };
    const Case cases[] = {
        {"speed 0 stays at the start", 20, -45, 45, 0, {20}},
        {"speed 0 above the end drops to the end", 60, -45, 45, 0, {45}},
        {"min above end jumps between them", 10, 30, 10, 20, {10, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SearchLight* light = spawn<SearchLight>("searchlight", 1500, 200);
        light->setParams({{"startangle", std::to_string(c.start)}, {"minangle", std::to_string(c.min)},
                          {"endangle", std::to_string(c.end)}, {"speed", std::to_string(c.speed)},
                          {"timepaused", "200"}, {"conelength", "100"}, {"conewidth", "20"}});
        light->applyStartState();
        std::vector<float> angles;
        // 40 frames of 50 ms make 2 s. With a rest of 200 ms at each angle there are at most 10
        // changes after the first value, hence the limit of 11 entries.
        for (int i = 0; i < 40; ++i) {
            frame(50);
            const float a = light->currentAngle;
            // Only changes are stored, and the empty test must come first because back() needs an
            // element. Sampling follows the frame, so a start of 60 that drops to 45 at once is
            // not recorded.
            if (angles.empty() || std::abs(angles.back() - a) > 0.001f)
                angles.push_back(a);
        }
        for (float a : angles) {
            bool known = false;
            for (float s : c.seen)
                known = known || std::abs(a - s) < 0.001f;
            EXPECT_TRUE(known) << a << " start " << light->startAngle << " speed " << light->speed;
            EXPECT_TRUE(std::isfinite(a));
        }
        // Each value rests at least its pause of 200 ms: at most a change per four frames.
        EXPECT_LE(angles.size(), 11u);
        // The reverse of the check above: that one rejects angles outside the list, this one
        // requires each listed angle to have been reached, so a light stuck on one of two values
        // fails.
        for (float s : c.seen) {
            bool reached = false;
            for (float a : angles)
                reached = reached || std::abs(a - s) < 0.001f;
            EXPECT_TRUE(reached) << s;
        }
        gameInstance.killBody(light);
        frame();
    }
}

// A negative speed: it spun the other way round for ever, past its ends, with an angle that
// grew without bound.
TEST_F(Emplacements, SearchLightWithANegativeSpeedSweepsDownFirstBetweenItsAngles)
{
    SearchLight* light = spawn<SearchLight>("searchlight", 1500, 200);
    light->setParams({{"startangle", "0"}, {"minangle", "-20"}, {"endangle", "20"}, {"speed", "-100"},
                      {"timepaused", "200"}, {"conelength", "100"}, {"conewidth", "20"}});
    light->applyStartState();
    std::vector<float> at;
    // 2 s cover both ends: 20 degrees down at 100 a second take 0.2 s, the rest 0.2 s and the 40
    // degrees up 0.4 s. A step that overshot an end would show in the minimum or maximum.
    for (int i = 0; i < 40; ++i) {
        frame(50);
        at.push_back(light->currentAngle);
    }
    EXPECT_LT(at[1], 0.0f) << "down first";
    // Down to its min angle and up to its end, never past them.
    EXPECT_FLOAT_EQ(*std::min_element(at.begin(), at.end()), -20.0f);
    EXPECT_FLOAT_EQ(*std::max_element(at.begin(), at.end()), 20.0f);
}

TEST_F(Emplacements, SearchLightFiresItsTargetsWhileThePlayerIsInTheLight)
{
    holdPlayerAt(8);
    // A still cone hanging down from above the player.
    SearchLight* light = spawn<SearchLight>("searchlight", 8, 160);
    light->setParams({{"conelength", "200"}, {"conewidth", "40"}, {"untriggertimer", "500"}});
    light->applyStartState();
    Body* recorder = spawn("recorder", 1800, 12);
    recorder->idname = "alarm";
    light->targetBodies.push_back(recorder);
    // An enemy between the lamp and the player does not hide him.
    GameBody* grunt = spawn<GameBody>("kamikazegrunt", 8, 80);
    // Without thinking or mass the grunt stays where it was put, as a plain obstacle between the
    // lamp at 160 and the player.
    grunt->thinks = false;
    grunt->mass = 0;
    grunt->invMass = 0;
    // With an untriggertimer of 500, 1100 ms leave room for a firing at the sighting and about 500
    // and 1000 ms later, which is why two or three are accepted.
    holdUntil(8, 1100, [] { return false; });
    EXPECT_EQ(plays(Emplacement::kAlertSound), 1);
    EXPECT_EQ(light->target, player);
    const size_t fired = TriggerRecorder::hits().size();
    EXPECT_GE(fired, 2u);
    EXPECT_LE(fired, 3u);
    ASSERT_FALSE(TriggerRecorder::hits().empty());
    EXPECT_EQ(TriggerRecorder::hits()[0].activator, light);

    OverlayRecorder r;
    light->drawOverlay(&r);
    EXPECT_EQ(r.fanPoints, 3);
    EXPECT_FLOAT_EQ(r.fanColour.g, 150) << "green while it has him";
    EXPECT_GE(r.fanColour.a, 50);
    EXPECT_LE(r.fanColour.a, 100);

    // Out of the light: red again and no more firing.
    holdUntil(300, 600, [] { return false; });
    EXPECT_EQ(light->target, nullptr);
    // Counted after the player has been away for 600 ms. The next 600 ms are longer than the 500
    // ms between firings, so a light that kept firing would raise the count.
    const size_t after = TriggerRecorder::hits().size();
    holdUntil(300, 600, [] { return false; });
    EXPECT_EQ(TriggerRecorder::hits().size(), after);
    // A wall under the lamp hides him.
    Body* roof = block(8, 120, 120, 8, true);
    holdUntil(8, 600, [] { return false; });
    EXPECT_EQ(light->target, nullptr);
    EXPECT_EQ(TriggerRecorder::hits().size(), after);
    (void)roof;
}

// The light fires its targets at every think while the player stays in it: a checkpoint among
// them saved the game forty times a second.
TEST_F(Emplacements, ASearchLightSavesThroughACheckpointOncePerSighting)
{
    holdPlayerAt(8);
    SearchLight* light = spawn<SearchLight>("searchlight", 8, 160);
    light->setParams({{"conelength", "200"}, {"conewidth", "40"}});
    light->applyStartState();
    Body* checkpoint = spawn("checkpoint", 1800, 12);
    light->targetBodies.push_back(checkpoint);
    auto savesWhileAt = [&](float x, float ms) {
        int saves = 0;
        const float until = gameTime() + ms;
        while (gameTime() < until) {
            // Repeated before each frame, since the body moves with the game and could otherwise
            // leave the light.
            holdPlayerAt(x);
            frame();
            if (gameInstance.pendingSave) {
                ++saves;
                // One more frame lets the pending save be carried out, so that the same request is
                // not counted again on the next pass.
                frame();
            }
        }
        return saves;
    };
    EXPECT_EQ(savesWhileAt(8, 1000), 1) << "saved again while the player stayed in the light";
    EXPECT_EQ(light->target, player);
    // The player must be out of the light long enough to be lost, or his return would count as the
    // same sighting and the last check would find no save.
    EXPECT_EQ(savesWhileAt(300, 500), 0);
    EXPECT_EQ(light->target, nullptr);
    EXPECT_EQ(savesWhileAt(8, 500), 1) << "a new sighting saves again";
}

// A lamp of the level above the start, its cone hanging down over the player when it is at
// rest, sweeping 20 degrees to each side at 200 degrees a second and resting 1 s at each end.
class SavedSearchLight : public Emplacements {
protected:
    std::string arenaExtras() override
    {
        using enemytest::attribute;
        // The position is the object's lower left corner, so a 16 by 16 lamp at 0, 160 has its
        // centre at x = 8, right above where the test later holds the player. Being part of the
        // level text, it is there again when a save is loaded.
        return enemytest::levelObject("searchlight", "lamp", 0, 160, 16, 16, false,
                                      attribute("conelength", "200") + attribute("conewidth", "40") +
                                          attribute("startangle", "0") + attribute("minangle", "-20") +
                                          attribute("endangle", "20") + attribute("speed", "200") +
                                          attribute("timepaused", "1000") + attribute("untriggertimer", "10000"),
                                      0);
    }
    // Searches on each call, because the object found before a reload must not be used after it.
    SearchLight* lamp() { return dynamic_cast<SearchLight*>(findByIdName("lamp")); }
};

// Saved while resting at an end, and while it had the player in its light.
TEST_F(SavedSearchLight, ComesBackFromASaveAsItWas)
{
    SearchLight* light = lamp();
    ASSERT_NE(light, nullptr);
    // 300 ms into its rest at the end angle, the player far off. (It reached the end while the
    // player landed: it sweeps up again from the middle.)
    light->currentAngle = 0;
    light->sweepingUp = true;
    // Ends any rest still running, so the sweep starts at once and covers the 20 degrees in about
    // 100 ms.
    light->pausedUntil = 0;
    ASSERT_GT(holdUntil(600, 1000, [&] { return !light->sweepingUp; }), 0.0f);
    holdUntil(600, 300, [] { return false; });
    ASSERT_FLOAT_EQ(light->currentAngle, 20.0f);
    ASSERT_NO_FATAL_FAILURE(saveAndReload("resting"));
    light = lamp();
    ASSERT_NE(light, nullptr);
    // 300 ms of the rest passed before the save and 500 more pass here, 800 of 1000, so the light
    // must still stand. The next 400 bring it to 1200 and it must have moved; a rest begun anew by
    // the load would still hold it then.
    holdUntil(600, 500, [] { return false; });
    EXPECT_FLOAT_EQ(light->currentAngle, 20.0f) << "the rest of its rest";
    holdUntil(600, 400, [] { return false; });
    EXPECT_LT(light->currentAngle, 20.0f) << "then on down";

    // Straight down over the player, who is caught: one alert. Loaded, it still has him.
    light->speed = 0;
    light->currentAngle = 0;
    holdUntil(8, 300, [] { return false; });
    ASSERT_EQ(light->target, player);
    const int alerts = plays(Emplacement::kAlertSound);
    EXPECT_EQ(alerts, 1);
    ASSERT_NO_FATAL_FAILURE(saveAndReload("caught"));
    light = lamp();
    ASSERT_NE(light, nullptr);
    // The reloaded light is stopped again, since a sweep at its level speed of 200 would carry the
    // cone away from the player and could cause a second alert.
    light->speed = 0;
    holdUntil(8, 300, [] { return false; });
    EXPECT_EQ(light->target, player);
    EXPECT_EQ(plays(Emplacement::kAlertSound), alerts) << "no second alert for the same sighting";
    // Out of the light and back: a new sighting, a new alert.
    holdUntil(300, 300, [] { return false; });
    holdUntil(8, 300, [] { return false; });
    EXPECT_EQ(plays(Emplacement::kAlertSound), alerts + 1);
}

TEST_F(Emplacements, SearchLightIgnoresAPlayerFarDownItsConeAndAllDamage)
{
    holdPlayerAt(8);
    // The player is about 610 units below, inside the cone's length of 700, and is still not
    // sighted: lying within the cone is not enough at that distance.
    SearchLight* light = spawn<SearchLight>("searchlight", 8, 620);
    light->setParams({{"conelength", "700"}, {"conewidth", "60"}});
    light->applyStartState();
    holdUntil(8, 500, [] { return false; });
    EXPECT_EQ(light->target, nullptr);
    EXPECT_EQ(plays(Emplacement::kAlertSound), 0);
    light->takeDamage(500, DamageType::rocket);
    EXPECT_EQ(light->health, 100);
    EXPECT_FALSE(light->dying);
}

} // namespace
