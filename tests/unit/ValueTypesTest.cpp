/*
 * Checks the small value types against plain literals, with no game or level running. Many tests
 * are tables: each row starts from an object with known contents, applies one call, and the row's
 * text is printed on failure. Those contents are chosen so that a component left alone by a parser
 * can be told from one set to 0. The timer tests replace the global tick source with a number they
 * set themselves, so elapsed times are exact, and the real source must be put back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/util/BasicTimer.h"
#include "core/util/BitFlags.h"
#include "core/util/ColourCycler.h"
#include "core/util/Dimension.h"
#include "core/util/RGBAColour.h"
#include "core/util/TexCoord.h"
#include "core/util/Vector.h"
#include "core/util/Vertex.h"

namespace {

// Leaves w unchecked, so callers that care about it test it separately. The comparison allows the
// few rounding steps of EXPECT_FLOAT_EQ, and a failure does not stop the caller's loop.
void expectVector(const Vector& v, float x, float y, float z, const std::string& context = "")
{
    EXPECT_FLOAT_EQ(v.x, x) << context;
    EXPECT_FLOAT_EQ(v.y, y) << context;
    EXPECT_FLOAT_EQ(v.z, z) << context;
}

// The three-number constructor takes no w, so it is assigned afterwards.
Vector withW(float x, float y, float z, float w)
{
    Vector v(x, y, z);
    v.w = w;
    return v;
}

}  // namespace

TEST(Vector, FromStringAcceptsTwoOrMorePieces)
{
    struct Case { const char* text; float x, y, z; };
    // Empty pieces are dropped before counting, so ",,1,,2," is two pieces: x and y are set and z
    // keeps its 7. A single piece changes nothing, a fourth is ignored, and text that is no number
    // reads as 0.
    const Case cases[] = {
        {"1,2", 1, 2, 7},
        {"1", 5, 6, 7},
        {"1,2,3,4", 1, 2, 3},
        {"", 5, 6, 7},
        {",,1,,2,", 1, 2, 7},
        {"-1.5,2e3,0.25", -1.5f, 2000, 0.25f},
        {"a,b,c", 0, 0, 0},
    };
    for (const Case& c : cases) {
        Vector v = withW(5, 6, 7, 9);
        v.fromString(c.text);
        expectVector(v, c.x, c.y, c.z, c.text);
        EXPECT_EQ(v.w, 9) << c.text;
    }
    // Built from text, a two-piece vector has z 0, as there is no earlier value to keep.
    expectVector(Vector(std::string("3,4")), 3, 4, 0);
}

TEST(Vector, ToStringUsesSixSignificantDigitsAndSkipsW)
{
    Vector v = withW(0.5f, 100, 1234567, 3);
    EXPECT_EQ(v.toString(), "0.5,100,1.23457e+06");
    EXPECT_EQ(Vector(-0.125f, 0, 1e-7f).toString(), "-0.125,0,1e-07");

    // The text form read back is the same point (to six digits).
    Vector back(v.toString());
    // Texts are compared, not vectors: 1234567 was written as 1.23457e+06 and reads back as
    // 1234570.
    EXPECT_EQ(back.toString(), v.toString());
}

TEST(Vector, ComparisonsIgnoreWAndNeedExactValues)
{
    EXPECT_TRUE(withW(1, 2, 3, 9).equals(withW(1, 2, 3, 0)));
    // There is no tolerance, and since NaN differs from itself, a vector holding one is not even
    // equal to an identical one.
    EXPECT_FALSE(Vector(1, 2, 3).equals(Vector(1, 2, 3.0001f)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Vector(nan, 0, 0).equals(Vector(nan, 0, 0)));
    EXPECT_TRUE(withW(0, 0, 0, 5).isZero());
    EXPECT_FALSE(Vector(0, 0, 1e-30f).isZero());
}

TEST(Vector, SettersLeaveWAlone)
{
    Vector v = withW(1, 2, 3, 4);
    // Setting from another vector copies x, y and z but not its w of 10. setXY also resets z to 0,
    // while copy construction and assignment below do carry w.
    v.set(withW(7, 8, 9, 10));
    expectVector(v, 7, 8, 9);
    EXPECT_EQ(v.w, 4);
    v.setXY(1, 2);
    expectVector(v, 1, 2, 0);

    Vector copy(withW(1, 2, 3, 4));
    EXPECT_EQ(copy.w, 4);
    Vector assigned;
    assigned = copy;
    EXPECT_EQ(assigned.w, 4);
}

TEST(Vector, Arithmetic)
{
    Vector a = withW(1, 2, 3, 4);
    Vector b = withW(10, 20, 30, 40);

    Vector sum = a + b;
    expectVector(sum, 11, 22, 33);
    EXPECT_EQ(sum.w, 44);
    Vector diff = b - a;
    expectVector(diff, 9, 18, 27);
    EXPECT_EQ(diff.w, 36);

    Vector scaled = a * 2;
    expectVector(scaled, 2, 4, 6);
    EXPECT_EQ(scaled.w, 8);

    // Division and negation give w 0, unlike addition, subtraction and scaling, which treat it as
    // a fourth component: 40 / 10 does not appear as 4.
    Vector divided = b / 10;
    expectVector(divided, 1, 2, 3);
    EXPECT_EQ(divided.w, 0);

    Vector neg = a.negate();
    expectVector(neg, -1, -2, -3);
    EXPECT_EQ(neg.w, 0);

    expectVector(Vector(1, 0, 0).cross(Vector(0, 1, 0)), 0, 0, 1);
    // 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3; swapping the operands would flip the
    // signs.
    expectVector(Vector(1, 2, 3).cross(Vector(4, 5, 6)), -3, 6, -3);
    EXPECT_FLOAT_EQ(Vector(1, 2, 3).dot(Vector(4, 5, 6)), 32);

    // The compound operators run in sequence on c, so each expectation builds on the last. Its w
    // goes 4, 44, 4, 12 and finally 12 * 0.25 = 3.
    Vector c = a;
    Vector returned = (c += b);
    expectVector(c, 11, 22, 33);
    EXPECT_TRUE(returned.equals(c));
    c -= b;
    expectVector(c, 1, 2, 3);
    EXPECT_EQ(c.w, 4);
    c *= 3;
    expectVector(c, 3, 6, 9);
    EXPECT_EQ(c.w, 12);
    c.multiply(withW(2, 0.5f, -1, 0.25f));
    expectVector(c, 6, 3, -9);
    EXPECT_EQ(c.w, 3);
}

TEST(Vector, NormaliseCountsWAndKeepsZeroVectorsZero)
{
    struct Case { Vector in; float length, x, y, z, w; };
    // The length is taken over all four components, so a vector with only w set has length 1. The
    // zero vector returns 0 and stays as it is; dividing by its length would yield NaN, which the
    // last check in the loop rules out.
    const Case cases[] = {
        {withW(3, 4, 0, 0), 5, 0.6f, 0.8f, 0, 0},
        {withW(0, 0, 0, 1), 1, 0, 0, 0, 1},
        {withW(0, 0, -2, 0), 2, 0, 0, -1, 0},
        {withW(0, 0, 0, 0), 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Vector v = c.in;
        EXPECT_FLOAT_EQ(v.normalise(), c.length);
        expectVector(v, c.x, c.y, c.z);
        EXPECT_FLOAT_EQ(v.w, c.w);
        EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z) || std::isnan(v.w));
    }
}

TEST(Vector, DistancesIgnoreZ)
{
    // The differences are 3 and 4, giving 5; the 200 between the z values plays no part.
    EXPECT_FLOAT_EQ(distance2D(Vector(1, 1, 100), Vector(4, 5, -100)), 5);
    EXPECT_FLOAT_EQ(distanceSquared2D(Vector(1, 1, 100), Vector(4, 5, -100)), 25);
    EXPECT_FLOAT_EQ(squareRoot(2), 1.41421356f);
}

TEST(Vertex, ConstructorsFillColourAndTexture)
{
    Vertex plain(1, 2, 3, 10, 20, 30, 40);
    expectVector(plain, 1, 2, 3);
    EXPECT_EQ(plain.w, 0);
    EXPECT_EQ(plain.a, 40);
    EXPECT_EQ(plain.u, 0);
    EXPECT_EQ(plain.v, 0);

    Vertex textured(1, 2, 3, 10, 20, 30, 40, 0.5f, 0.75f);
    EXPECT_EQ(textured.u, 0.5f);
    EXPECT_EQ(textured.v, 0.75f);
    EXPECT_EQ(textured.toString(), "1,2,3");
}

TEST(TexCoord, TextFormNeedsExactlyTwoNumbers)
{
    TexCoord t(0.25f, 1);
    EXPECT_EQ(t.toString(), "0.25,1");
    // Unlike Vector, a surplus piece rejects the whole text instead of being ignored, and both old
    // values stay.
    for (const char* unchanged : {"0.5", "0,1,2", ""}) {
        TexCoord c(3, 4);
        c.fromString(unchanged);
        EXPECT_EQ(c.u, 3) << unchanged;
        EXPECT_EQ(c.v, 4) << unchanged;
    }
    TexCoord c(3, 4);
    c.fromString(",0.5,,0.125");
    EXPECT_EQ(c.u, 0.5f);
    EXPECT_EQ(c.v, 0.125f);
}

TEST(RGBAColour, TextFormNeedsExactlyFourNumbers)
{
    RGBAColour c;
    c.fromString("255,80,5,255");
    EXPECT_EQ(c.toString(), "255,80,5,255");
    // The count must match exactly, so a bad text never leaves a colour half changed.
    for (const char* unchanged : {"1,2,3", "1,2,3,4,5", ""}) {
        RGBAColour keep(9, 8, 7, 6);
        keep.fromString(unchanged);
        EXPECT_EQ(keep.toString(), "9,8,7,6") << unchanged;
    }
    // Not clamped; unreadable text reads as 0.
    c.fromString("300,-5,x,0.5");
    EXPECT_EQ(c.getR(), 300);
    EXPECT_EQ(c.getG(), -5);
    EXPECT_EQ(c.getB(), 0);
    EXPECT_EQ(c.getAString(), "0.5");
}

TEST(RGBAColour, Setters)
{
    RGBAColour c(1, 2, 3, 4);
    c.setRGB(10, 20, 30);
    EXPECT_EQ(c.toString(), "10,20,30,4");
    c.setAText("128");
    // Components set from text keep fractions: 7.5 is not cut to a whole number.
    c.setGText("7.5");
    EXPECT_EQ(c.toString(), "10,7.5,30,128");
    RGBAColour d;
    d.set(c);
    EXPECT_EQ(d.toString(), "10,7.5,30,128");
    d.setRGBA(0, 0, 0, 0);
    EXPECT_EQ(d.toString(), "0,0,0,0");
}

TEST(Dimension, SizeStringForms)
{
    struct Case { const char* text; float w, h; };
    // Blanks and "x" both separate, and runs of them count as one, so the trailing "x" adds no
    // piece. With fewer than two numbers the old 1 and 2 stay; depth is never touched.
    const Case cases[] = {
        {"800 x 600", 800, 600},
        {"1024x768", 1024, 768},
        {"1024 768", 1024, 768},
        {"  640  x  480 x ", 640, 480},
        {"800", 1, 2},
        {"", 1, 2},
    };
    for (const Case& c : cases) {
        Dimension d(1, 2, 3);
        d.fromSizeString(c.text);
        EXPECT_EQ(d.getWidth(), c.w) << c.text;
        EXPECT_EQ(d.getHeight(), c.h) << c.text;
        EXPECT_EQ(d.getDepth(), 3) << c.text;
    }
    EXPECT_EQ(Dimension(1024, 768, 5).toSizeString(), "1024 x 768");
}

TEST(Dimension, CommaForm)
{
    struct Case { const char* text; float w, h, d; };
    // Two pieces keep the old depth of 9, a fourth is ignored, and one alone changes nothing.
    const Case cases[] = {
        {"3,4", 3, 4, 9},
        {"3,4,5", 3, 4, 5},
        {"3,4,5,6", 3, 4, 5},
        {"3", 1, 2, 9},
    };
    for (const Case& c : cases) {
        Dimension d(1, 2, 9);
        d.fromString(c.text);
        EXPECT_EQ(d.toString(), Dimension(c.w, c.h, c.d).toString()) << c.text;
    }
    EXPECT_EQ(Dimension(1.5f, 2, 0).toString(), "1.5,2,0");
    Dimension d(1, 2, 3);
    d.setWH(7, 8);
    EXPECT_EQ(d.toString(), "7,8,3");
}

TEST(ColourCycler, TurnsOnlyAfterPassingALimit)
{
    struct Case { float current; bool rising; float dt; float expected; bool risingAfter; };
    // Each update moves by speed * dt. 250 + 50 * 0.2 = 260 passes 255, so it is held at 255 and
    // turns; 250 + 50 * 0.1 lands on 255 and keeps rising. The lower limit works alike: 5 - 10
    // turns at 0, 10 - 10 does not.
    const Case cases[] = {
        {250, true, 0.2f, 255, false},
        {250, true, 0.1f, 255, true},  // reaching max exactly does not turn
        {5, false, 0.2f, 0, true},
        {10, false, 0.2f, 0, false},
        {100, false, 1.0f, 50, false},
    };
    for (const Case& c : cases) {
        ColourCycler cycler;
        EXPECT_EQ(cycler.min, 0);
        EXPECT_EQ(cycler.max, 255);
        EXPECT_EQ(cycler.speed, 50);
        cycler.setCurrent(c.current);
        cycler.setRising(c.rising);
        cycler.update(c.dt);
        EXPECT_FLOAT_EQ(cycler.getCurrent(), c.expected) << c.current << " dt " << c.dt;
        EXPECT_EQ(cycler.rising, c.risingAfter) << c.current << " dt " << c.dt;
    }
}

TEST(ColourCycler, BouncesBetweenCustomLimits)
{
    ColourCycler pulse;
    pulse.setMin(100);
    pulse.setMax(255);
    pulse.setCurrent(180);
    pulse.setSpeed(512);
    // A step is 512 * 0.05 = 25.6, which does not divide the range of 155 evenly, so the value
    // overshoots at the limits and has to be held there. 200 steps are enough for many turns.
    for (int i = 0; i < 200; ++i) {
        pulse.update(0.05f);
        ASSERT_GE(pulse.getCurrent(), 100);
        ASSERT_LE(pulse.getCurrent(), 255);
    }
}

TEST(BitFlags, SetTestClear)
{
    BitFlags f;
    EXPECT_EQ(f.flags, 0u);
    f.set(2);
    f.set(4);
    EXPECT_TRUE(f.has(2));
    EXPECT_TRUE(f.has(6));
    EXPECT_FALSE(f.has(1));
    f.clear(2);
    EXPECT_EQ(f.flags, 4u);
    // The highest bit of a 32-bit word, which works only if the flags are handled as unsigned.
    f.set(0x80000000u);
    EXPECT_TRUE(f.has(0x80000000u));
}

// Gives each test a clock that stands still until the test changes ticks.
class BasicTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads this fixture's member, so it must not outlive the fixture; TearDown
        // removes it by installing an empty source.
        setTickSource([this] { return ticks; });
    }
    void TearDown() override { setTickSource({}); }

    float ticks = 0;
};

TEST_F(BasicTimerTest, ResetAndTick)
{
    BasicTimer t;
    EXPECT_TRUE(t.running);
    EXPECT_FALSE(t.paused);
    ticks = 1000;
    t.running = false;
    t.reset();
    EXPECT_TRUE(t.running);
    EXPECT_EQ(t.start, 1000);
    EXPECT_EQ(t.now, 1000);
    EXPECT_EQ(t.last, 1000);
    // Two ticks are needed to tell the fields apart: last takes the previous now, 1025, so the
    // step is 35 while the time since start is 60.
    ticks = 1025;
    t.tick();
    ticks = 1060;
    t.tick();
    EXPECT_EQ(t.now - t.start, 60);
    EXPECT_EQ(t.now - t.last, 35);
}

TEST_F(BasicTimerTest, PausedTimeNeverReachesTheTimer)
{
    BasicTimer t;
    t.start = 200;
    t.last = 900;
    t.now = 1000;
    ticks = 1500;  // pausing takes the last tick, not the clock
    t.pause();
    EXPECT_TRUE(t.paused);
    EXPECT_EQ(t.pauseTime, 1000);
    ticks = 5000;
    // The gap between the last tick and the clock, 5000 - 1000 = 4000, is added to start and last.
    // Elapsed time stays 800 and the step stays 100, as before the pause.
    t.resume();
    EXPECT_FALSE(t.paused);
    EXPECT_EQ(t.start, 4200);
    EXPECT_EQ(t.now, 5000);
    EXPECT_EQ(t.last, 4900);

    // A resume without a pause leaves the timer alone.
    ticks = 9000;
    t.resume();
    EXPECT_EQ(t.start, 4200);
    EXPECT_EQ(t.now, 5000);
    EXPECT_EQ(t.last, 4900);
}

TEST_F(BasicTimerTest, FromStringRebasesOnTheCurrentClock)
{
    struct Case { const char* text; float elapsed, step, interval; bool running; };
    // The pieces are start, now, last, interval and running. Only the differences survive: 400 -
    // 100 = 300 and 400 - 350 = 50, so at clock 50000 start becomes 49700 and last 49950. Running
    // is true only for the exact lower-case word.
    const Case cases[] = {
        {"100,400,350,16,false", 300, 50, 16, false},
        {"100,400,350,16,true", 300, 50, 16, true},
        {"100,400,350,16,true,extra", 300, 50, 16, true},
        {"100,400,350,16,TRUE", 300, 50, 16, false},
        // Too few pieces: fields kept, still rebased.
        {"a,b", 800, 40, 1000, true},
        {"", 800, 40, 1000, true},
    };
    for (const Case& c : cases) {
        BasicTimer t;
        t.start = 1000;
        t.now = 1800;
        t.last = 1760;
        t.interval = 1000;
        ticks = 50000;
        t.fromString(c.text);
        EXPECT_EQ(t.now, 50000) << c.text;
        EXPECT_EQ(t.now - t.start, c.elapsed) << c.text;
        EXPECT_EQ(t.now - t.last, c.step) << c.text;
        EXPECT_EQ(t.interval, c.interval) << c.text;
        EXPECT_EQ(t.running, c.running) << c.text;
    }
}

TEST_F(BasicTimerTest, ToStringKeepsEveryDigit)
{
    BasicTimer t;
    t.start = 200;
    t.now = 1000;
    t.last = 900;
    t.interval = 1000;
    EXPECT_EQ(t.toString(), "200,1000,900,1000,true");

    // Seven-digit tick counts and fractions survive a save and a restore.
    t.start = 1234567;
    // Six significant digits, as Vector writes them, would turn 1234567 into 1234570 and shift the
    // restored times.
    t.now = 9876543;
    t.last = 9876527.5f;
    t.interval = 16.6666667f;
    t.running = false;
    EXPECT_EQ(t.toString().substr(0, 16), "1234567,9876543,");

    ticks = t.now;  // restoring at the same clock reading must give the same timer
    BasicTimer back;
    back.fromString(t.toString());
    EXPECT_EQ(back.start, t.start);
    EXPECT_EQ(back.now, t.now);
    EXPECT_EQ(back.last, t.last);
    EXPECT_EQ(back.interval, t.interval);
    EXPECT_FALSE(back.running);

    // The interval is not rebased, so it shows the text conversion alone. Equality is exact: each
    // float must come back unchanged, including thirds and 16777215, which needs eight digits.
    for (float value : {0.1f, 1.0f / 3.0f, 16777215.0f, 123456.789f, -0.0001f}) {
        BasicTimer v;
        v.interval = value;
        BasicTimer r;
        r.fromString(v.toString());
        EXPECT_EQ(r.interval, value) << v.toString();
    }
}

// Runs without the fixture, so it has to clear its own source. The default clock's reading varies
// from run to run, so only its sign and finiteness are checked.
TEST(BasicTimerTicks, TickSourceCanBeReplacedAndRestored)
{
    setTickSource([] { return 42.0f; });
    EXPECT_EQ(currentTicks(), 42);
    setTickSource({});
    float sdl = currentTicks();
    EXPECT_GE(sdl, 0);
    EXPECT_TRUE(std::isfinite(sdl));
}
