/*
 * These tests pin down the text helpers: splitting, case-blind comparison, number and boolean
 * formatting, and number parsing. Most run a table of inputs against exact expected results. The
 * decimal readers are instead compared with strtod bit for bit, first on chosen edge cases and
 * then on a large set of generated texts. The list reader is checked on the same texts placed at
 * different positions between commas, since it must agree with the single-number reader.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/util/StringUtil.h"

TEST(StringUtil, TokenizeDropsEmptyPiecesAndAppends)
{
    struct Case { const char* text; const char* delims; std::vector<std::string> expected; };
    // Each character of the delimiter text separates on its own, so " x" splits "1024 x 768" and
    // "1024x768" into the same two pieces. A tab is kept when only a space is given.
    const Case cases[] = {
        {",a,,b,", ",", {"a", "b"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"1024 x 768", " x", {"1024", "768"}},
        {"1024x768", " x", {"1024", "768"}},
        {"  set   gravity   5  ", " ", {"set", "gravity", "5"}},
        {"a\tb c", " ", {"a\tb", "c"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out;
        tokenize(c.text, c.delims, out);
        EXPECT_EQ(out, c.expected) << "text: '" << c.text << "'";
    }
    // The list already holds an entry, which must survive: tokenize appends, so a caller that
    // wants only the new pieces has to clear the list first.
    std::vector<std::string> out{"keep"};
    tokenize("x,y", ",", out);
    EXPECT_EQ(out, (std::vector<std::string>{"keep", "x", "y"}));
}

TEST(StringUtil, CompareNoCase)
{
    EXPECT_EQ(compareNoCase("Return", "return"), 0);
    // The sign is the reverse of strcmp's: 1 means the first text sorts earlier, and a text that
    // is a prefix of the other counts as earlier.
    EXPECT_EQ(compareNoCase("abc", "abd"), 1);
    EXPECT_EQ(compareNoCase("abd", "abc"), -1);
    EXPECT_EQ(compareNoCase("ab", "abc"), 1);
    EXPECT_EQ(compareNoCase("abc", "ab"), -1);
    EXPECT_EQ(compareNoCase("", ""), 0);
    EXPECT_EQ(toLowerCase("VSync_X1"), "vsync_x1");
}

TEST(StringUtil, SplitAtLastDot)
{
    // Both start with old text to show that a call overwrites them, even the failing call at the
    // end, which leaves them empty.
    std::string base = "old", ext = "old";
    EXPECT_TRUE(splitAtLastDot(base, ext, "save1.xml"));
    EXPECT_EQ(base, "save1");
    EXPECT_EQ(ext, ".xml");
    EXPECT_TRUE(splitAtLastDot(base, ext, "a.b.c"));
    EXPECT_EQ(base, "a.b");
    EXPECT_EQ(ext, ".c");
    // A slash has no special meaning, so a dot in a directory name is taken when the file name has
    // none.
    EXPECT_TRUE(splitAtLastDot(base, ext, "dir.old/file"));
    EXPECT_EQ(base, "dir");
    EXPECT_EQ(ext, ".old/file");
    EXPECT_FALSE(splitAtLastDot(base, ext, "noextension"));
    EXPECT_EQ(base, "");
    EXPECT_EQ(ext, "");
}

TEST(StringUtil, FormatDecimalCutsWithoutRounding)
{
    // The second argument counts the point as well as the digits after it: 3 keeps ".14" of 3.149,
    // and 0 drops the point too. No zeros are added, so 2 stays "2".
    EXPECT_EQ(formatDecimal(3.149, 3), "3.14");
    EXPECT_EQ(formatDecimal(3.149, 0), "3");
    EXPECT_EQ(formatDecimal(2, 3), "2");
    EXPECT_EQ(formatDecimal(0.5, 2), "0.5");
    EXPECT_EQ(formatDecimal(12.345, 3), "12.34");
}

TEST(StringUtil, BoolText)
{
    EXPECT_TRUE(parseBool("true"));
    // Only the exact lower-case word counts as true; a different case, a leading space or an empty
    // text gives false, and so does a null pointer.
    for (const char* no : {"True", "1", "yes", " true", ""})
        EXPECT_FALSE(parseBool(no)) << no;
    EXPECT_FALSE(parseBool(nullptr));
    EXPECT_EQ(boolToString(true), "true");
    EXPECT_EQ(boolToString(false), "false");
    EXPECT_EQ(floatToString(0.1f), "0.1");
    // Six significant digits are kept, so 1234567 changes value when written and read back.
    EXPECT_EQ(floatToString(1234567.f), "1.23457e+06");
}

namespace {

// Same double, bit for bit (so -0 differs from 0 and every NaN matches itself).
::testing::AssertionResult sameBits(double a, double b)
{
    // The bytes are copied into integers because comparing the doubles would call 0 and -0 equal
    // and a NaN unequal to itself.
    std::uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    if (x == y)
        return ::testing::AssertionSuccess();
    // Hexadecimal output shows a difference in the last bit that rounded decimals could hide.
    return ::testing::AssertionFailure() << std::hexfloat << a << " against " << b;
}

} // namespace

TEST(StringUtil, ReadDecimalGivesStrtodsValueBitForBit)
{
    // The table mixes plain decimals with signs, exponents, hex, infinities, leading blanks and
    // broken text. 9007199254740993 is 2^53 + 1, which no double holds, so it must round as strtod
    // rounds it; 16777217 is 2^24 + 1, which would be lost on a detour through float.
    const char* const cases[] = {
        "0", "-0", "+0", "4096", "-256", "150", "1.000000", "0.000000", "-4.5", ".5", "-.5", "5.", "+3",
        "0.1", "0.3", "0.30000000000000004", "1.0000000000000002", "3.14159265358979323846",
        "9007199254740992", "9007199254740993", "9007199254740992.5", "4503599627370496.5",
        "123456789012345678901234", "0.0000000000000000000001", "0.00000000000000000000001",
        "1e3", "1E5", "-1.5e-3", "1e", "1e+", "7e22", "1e23", "1e400", "1e-400", "0x10", "0X1p3", "inf", "-nan",
        " 5", "\t3", "  -7.25", "", "-", ".", "-.", "--1", "+-1", "12abc", "1.5.5", "1,2", "00012", "-00.0500",
        "16777217", "16777216.5", "3.4028236e38", "1.17549435e-38", "65536.0000001",
    };
    for (const char* text : cases) {
        EXPECT_TRUE(sameBits(readDecimal(text), std::strtod(text, nullptr))) << "'" << text << "'";
        // The list reader's own pass over plain pieces must agree too, at the end of the text
        // and before a comma. (Pieces with a comma of their own are cut there, so they are left out.)
        const std::string piece = text;
        // The list reader skips empty pieces, so an empty text would have no value to compare.
        if (piece.empty() || piece.find(',') != std::string::npos)
            continue;
        const double expected = std::strtod(text, nullptr);
        struct Placed { std::string list; int at, count; };
        // The piece is tried alone, first, last and in the middle among empty fields. For "5." the
        // last form is "7,,,5.,,-2": three pieces count, and the value is expected at index 1.
        for (const Placed& p : {Placed{piece, 0, 1}, Placed{piece + ",-2", 0, 2}, Placed{"7," + piece, 1, 2},
                                Placed{"7,,," + piece + ",,-2", 1, 3}}) {
            double values[3] = {-1, -1, -1};
            ASSERT_EQ(readCommaNumbers(p.list.c_str(), values, 3), p.count) << "'" << p.list << "'";
            EXPECT_TRUE(sameBits(values[p.at], expected)) << "'" << p.list << "'";
            if (p.at == 1) {
                EXPECT_EQ(values[0], 7) << "'" << p.list << "'";
            }
            if (p.count > p.at + 1) {
                EXPECT_EQ(values[p.at + 1], -2) << "'" << p.list << "'";
            }
        }
    }

    // Plain decimals of every length and point position, as level writers produce them, alone
    // and as the pieces of a comma-separated list.
    std::mt19937 rng(3);
    // Three of the eight tails are empty, so many texts stay plain. The others add an exponent, a
    // further point or characters at which reading must stop.
    const char* const tails[] = {"", "", "", "e2", "x", "abc", ".5", " "};
    // The generator has a fixed seed, so every run tests the same texts and a failure can be
    // repeated.
    for (int i = 0; i < 100000; ++i) {
        std::vector<std::string> pieces;
        std::string list;
        const int count = 1 + static_cast<int>(rng() % 4);
        for (int n = 0; n < count; ++n) {
            std::string text = rng() % 3 == 0 ? "-" : "";
            const int length = 1 + static_cast<int>(rng() % 20);
            // A point of -1 means none is written, and 0 puts it before the first digit, as in
            // ".25".
            const int point = rng() % 2 ? -1 : static_cast<int>(rng() % (length + 1));
            for (int k = 0; k < length; ++k) {
                if (k == point)
                    text += '.';
                text += static_cast<char>('0' + rng() % 10);
            }
            text += tails[rng() % 8];
            ASSERT_TRUE(sameBits(readDecimal(text.c_str()), std::strtod(text.c_str(), nullptr))) << "'" << text << "'";
            list += (n ? "," : "") + text;
            pieces.push_back(text);
        }
        double values[4];
        ASSERT_EQ(readCommaNumbers(list.c_str(), values, 4), count) << list;
        for (int n = 0; n < count; ++n)
            ASSERT_TRUE(sameBits(values[n], std::strtod(pieces[n].c_str(), nullptr))) << "'" << list << "' piece " << n;
    }
}

TEST(StringUtil, ReadCommaNumbersCountsPiecesAsCommaFieldStartsDoes)
{
    struct Case { const char* text; int count; std::vector<double> values; };
    // The count covers every non-empty piece, even those beyond the array: the five-piece list
    // returns 5 but stores three values. A piece that is not a number, such as "x", still counts
    // and reads as 0.
    const Case cases[] = {
        {"4096,-256,0", 3, {4096, -256, 0}},
        {",,1.5,,2,", 2, {1.5, 2}},
        {"150,155,165,255,7", 5, {150, 155, 165}},
        {"", 0, {}},
        {"x,1e2", 2, {0, 100}},
    };
    for (const Case& c : cases) {
        // The -1 marks slots that were not written, so the last loop can tell that the reader
        // leaves them alone.
        double values[3] = {-1, -1, -1};
        const char* starts[3];
        EXPECT_EQ(readCommaNumbers(c.text, values, 3), c.count) << c.text;
        EXPECT_EQ(commaFieldStarts(c.text, starts, 3), c.count) << c.text;
        for (size_t k = 0; k < c.values.size(); ++k)
            EXPECT_EQ(values[k], c.values[k]) << c.text << " piece " << k;
        for (size_t k = c.values.size(); k < 3; ++k)
            EXPECT_EQ(values[k], -1) << c.text << " piece " << k << " is beyond the pieces";
    }
}
