#include <gtest/gtest.h>

#include "core/util/StringUtil.h"

TEST(StringUtil, TokenizeDropsEmptyPiecesAndAppends)
{
    struct Case { const char* text; const char* delims; std::vector<std::string> expected; };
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
    std::vector<std::string> out{"keep"};
    tokenize("x,y", ",", out);
    EXPECT_EQ(out, (std::vector<std::string>{"keep", "x", "y"}));
}

TEST(StringUtil, CompareNoCase)
{
    EXPECT_EQ(compareNoCase("Return", "return"), 0);
    EXPECT_EQ(compareNoCase("abc", "abd"), 1);
    EXPECT_EQ(compareNoCase("abd", "abc"), -1);
    EXPECT_EQ(compareNoCase("ab", "abc"), 1);
    EXPECT_EQ(compareNoCase("abc", "ab"), -1);
    EXPECT_EQ(compareNoCase("", ""), 0);
    EXPECT_EQ(toLowerCase("VSync_X1"), "vsync_x1");
}

TEST(StringUtil, SplitAtLastDot)
{
    std::string base = "old", ext = "old";
    EXPECT_TRUE(splitAtLastDot(base, ext, "save1.xml"));
    EXPECT_EQ(base, "save1");
    EXPECT_EQ(ext, ".xml");
    EXPECT_TRUE(splitAtLastDot(base, ext, "a.b.c"));
    EXPECT_EQ(base, "a.b");
    EXPECT_EQ(ext, ".c");
    EXPECT_TRUE(splitAtLastDot(base, ext, "dir.old/file"));
    EXPECT_EQ(base, "dir");
    EXPECT_EQ(ext, ".old/file");
    EXPECT_FALSE(splitAtLastDot(base, ext, "noextension"));
    EXPECT_EQ(base, "");
    EXPECT_EQ(ext, "");
}

TEST(StringUtil, FormatDecimalCutsWithoutRounding)
{
    EXPECT_EQ(formatDecimal(3.149, 3), "3.14");
    EXPECT_EQ(formatDecimal(3.149, 0), "3");
    EXPECT_EQ(formatDecimal(2, 3), "2");
    EXPECT_EQ(formatDecimal(0.5, 2), "0.5");
    EXPECT_EQ(formatDecimal(12.345, 3), "12.34");
}

TEST(StringUtil, BoolText)
{
    EXPECT_TRUE(parseBool("true"));
    for (const char* no : {"True", "1", "yes", " true", ""})
        EXPECT_FALSE(parseBool(no)) << no;
    EXPECT_FALSE(parseBool(nullptr));
    EXPECT_EQ(boolToString(true), "true");
    EXPECT_EQ(boolToString(false), "false");
    EXPECT_EQ(floatToString(0.1f), "0.1");
    EXPECT_EQ(floatToString(1234567.f), "1.23457e+06");
}
