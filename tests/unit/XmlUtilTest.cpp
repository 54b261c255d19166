/*
 * Checks the attribute setters and getters against real TinyXML text: values are written, turned
 * into XML through a file or a printer, parsed again and compared. Other tests feed hand-written
 * text with malformed numbers and missing names, or pass null elements. Vectors are compared
 * through toString(), because writing keeps six significant digits and the exact floats may not
 * come back.
 */
#include <gtest/gtest.h>

#include <tinyxml.h>

#include "core/util/XmlUtil.h"
#include "support/TestFiles.h"

namespace {

// Writes the document out and reads it back, so values go through real XML text.
std::string printed(const TiXmlDocument& doc)
{
    // CStr() points into the printer, so the text is copied into the returned string before the
    // printer is destroyed.
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.CStr();
}

}  // namespace

TEST(XmlUtil, WrittenValuesReadBackThroughAFile)
{
    TempDir dir;
    const std::string path = dir.file("attrs.xml");
    {
        TiXmlDocument doc;
        TiXmlElement* root = new TiXmlElement("P");
        // The document takes ownership of the element here, so nothing deletes it later.
        doc.LinkEndChild(root);
        setStringAttribute(root, "idname", "door & <one>");
        setIntAttribute(root, "health", -42);
        setBoolAttribute(root, "solid", true);
        setBoolAttribute(root, "visible", false);
        // 1234567 needs seven digits, so it is written as 1.23457e+06 and reads back as 1234570.
        setVectorAttribute(root, "pos", Vector(1.5f, -2, 1234567));
        setIntAttribute(root, "health", 7);  // overwrites
        ASSERT_TRUE(doc.SaveFile(path.c_str()));
    }
    const std::string text = readFile(path);
    EXPECT_NE(text.find("health=\"7\""), std::string::npos) << text;
    EXPECT_NE(text.find("solid=\"true\""), std::string::npos) << text;
    EXPECT_NE(text.find("visible=\"false\""), std::string::npos) << text;
    EXPECT_NE(text.find("pos=\"1.5,-2,1.23457e+06\""), std::string::npos) << text;

    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(path.c_str()));
    const TiXmlElement* root = doc.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Attribute("idname"), "door & <one>");
    EXPECT_EQ(getIntAttribute(root, "health"), 7);
    EXPECT_FLOAT_EQ(getFloatAttribute(root, "health"), 7);
    Vector pos;
    getVectorAttribute(root, "pos", pos);
    EXPECT_EQ(pos.toString(), "1.5,-2,1.23457e+06");
}

TEST(XmlUtil, ReadersFollowAtoiAndAtof)
{
    TiXmlDocument doc;
    // A number is read up to the first character that does not fit: 12abc gives 12, 1e3 gives
    // 1000, and abc gives 0, the same as a missing attribute.
    doc.Parse("<a i1=\"12abc\" i2=\"abc\" i3=\"  -5\" f1=\"2.5x\" f2=\"1e3\" f3=\"\" "
              "v2=\"1,2\" v1=\"7\" v4=\"1,2,3,4\"/>");
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
    const TiXmlElement* e = doc.RootElement();

    struct IntCase { const char* name; int expected; };
    for (const IntCase& c : {IntCase{"i1", 12}, IntCase{"i2", 0}, IntCase{"i3", -5}, IntCase{"missing", 0}})
        EXPECT_EQ(getIntAttribute(e, c.name), c.expected) << c.name;

    struct FloatCase { const char* name; float expected; };
    for (const FloatCase& c : {FloatCase{"f1", 2.5f}, FloatCase{"f2", 1000}, FloatCase{"f3", 0},
                               FloatCase{"missing", 0}})
        EXPECT_FLOAT_EQ(getFloatAttribute(e, c.name), c.expected) << c.name;

    struct VectorCase { const char* name; float x, y, z; };
    const VectorCase vectors[] = {
        {"v2", 1, 2, 9},      // two pieces keep the default z
        {"v1", 0, 0, 9},      // one piece changes nothing
        {"v4", 1, 2, 3},
        {"missing", 0, 0, 9},  // the default stays
    };
    for (const VectorCase& c : vectors) {
        // The starting z of 9 occurs in none of the vector texts, so a kept default can be told
        // from a parsed value.
        Vector v(0, 0, 9);
        getVectorAttribute(e, c.name, v);
        EXPECT_EQ(v.toString(), Vector(c.x, c.y, c.z).toString()) << c.name;
    }
}

TEST(XmlUtil, NullElementReadsAsMissing)
{
    // The setters have to return quietly on a null element; the check is that the test gets past
    // them.
    setIntAttribute(nullptr, "x", 1);
    setVectorAttribute(nullptr, "x", Vector(1, 2, 3));
    EXPECT_EQ(getIntAttribute(nullptr, "x"), 0);
    EXPECT_EQ(getFloatAttribute(nullptr, "x"), 0);
    Vector v(4, 5, 6);
    getVectorAttribute(nullptr, "x", v);
    EXPECT_EQ(v.toString(), "4,5,6");

    // Element text round trip in memory, as save games are written.
    TiXmlDocument doc;
    TiXmlElement* save = new TiXmlElement("save");
    doc.LinkEndChild(save);
    // The largest 32-bit signed value would lose digits if it passed through a float on the way.
    setIntAttribute(save, "nextbodyid", 2147483647);
    TiXmlDocument back;
    back.Parse(printed(doc).c_str());
    EXPECT_EQ(getIntAttribute(back.RootElement(), "nextbodyid"), 2147483647);
}
