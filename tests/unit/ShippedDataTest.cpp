/*
 * Checks the shipped gamevars.xml and keymaps.xml against what the game's own lookups need:
 * complete records, values that parse as their declared type, and names that stay unique when case
 * is ignored. Each test loads one file from BX_GAME_DIR through loadRecords, stops if no records
 * came back, then walks them while filling a set or maps of what it has seen. Those collections
 * catch duplicates during the walk and afterwards show whether the names and key codes that the
 * code relies on are present.
 */
#include <gtest/gtest.h>

#include <SDL_keysym.h>
#include <tinyxml.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

std::string lower(std::string s)
{
    // std::tolower is undefined for negative values, which bytes above 127 become where char is
    // signed, hence the cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool hasSpace(const std::string& s)
{
    for (char c : s)
        if (std::isspace(static_cast<unsigned char>(c))) return true;
    return false;
}

// The game reads every element child of the root as one record, whatever its name.
std::vector<const TiXmlElement*> loadRecords(TiXmlDocument& doc, const std::string& path)
{
    // The pointers belong to doc, so the caller must keep doc alive while using them. ADD_FAILURE
    // does not stop the test: an empty list comes back and the caller has to assert on it.
    std::vector<const TiXmlElement*> records;
    if (!doc.LoadFile(path.c_str())) {
        ADD_FAILURE() << path << ": " << doc.ErrorDesc() << " at row " << doc.ErrorRow();
        return records;
    }
    const TiXmlElement* root = doc.FirstChildElement();
    if (!root) {
        ADD_FAILURE() << path << " has no root element";
        return records;
    }
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement())
        records.push_back(e);
    return records;
}

// The whole string must be one decimal number: "12" passes, while "12x" stops at the x and fails.
// Empty text is refused first, since strtol would leave end on the terminator and look successful.
bool parsesAsInt(const std::string& s)
{
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a leftover error would fail a good
    // value.
    errno = 0;
    std::strtol(s.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// Range is not checked here as it is for integers: "0.5" and "1e3" pass, and so does a number too
// large for a double.
bool parsesAsFloat(const std::string& s)
{
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return *end == '\0';
}

} // namespace

TEST(ShippedGameVars, EveryRecordIsCompleteTypedAndUnique)
{
    const std::string path = std::string(BX_GAME_DIR) + "/data/gamevars.xml";
    TiXmlDocument doc;
    const std::vector<const TiXmlElement*> records = loadRecords(doc, path);
    ASSERT_FALSE(records.empty()) << path;

    std::set<std::string> seen;
    for (const TiXmlElement* e : records) {
        const char* name = e->Attribute("name");
        const char* value = e->Attribute("value");
        const char* description = e->Attribute("description");
        const char* type = e->Attribute("type");
        const int row = e->Row();
        // Fatal, because the name is used as a string from here on; the row is all that identifies
        // a nameless record.
        ASSERT_TRUE(name && *name) << "record without a name at row " << row;
        SCOPED_TRACE(name);
        // Only a missing attribute fails here. An empty value is fine for a string but fails the
        // int and float checks below.
        ASSERT_TRUE(value) << "no value";
        ASSERT_TRUE(type) << "no type";
        EXPECT_TRUE(description && *description) << "no description";
        EXPECT_FALSE(hasSpace(name)) << "a name with a space cannot be typed as a command";
        // config.txt stores "name value" and reading it back keeps only the first word.
        EXPECT_FALSE(hasSpace(value)) << "a value with a space does not survive the config file";

        const std::string t = lower(type);
        if (t == "int")
            EXPECT_TRUE(parsesAsInt(value)) << "int value '" << value << "'";
        else if (t == "float")
            EXPECT_TRUE(parsesAsFloat(value)) << "float value '" << value << "'";
        else
            EXPECT_EQ(t, "string") << "unknown type '" << type << "'";

        EXPECT_TRUE(seen.insert(lower(name)).second) << "declared twice (the registry ignores case)";
    }

    // The sound system looks these up without creating them, so they must be declared.
    for (const char* required : {"volume", "soundfrequency", "soundbuffer", "soundchannels"})
        EXPECT_EQ(seen.count(required), 1u) << required << " is not declared";
}

TEST(ShippedKeymap, CodesAndNamesAreUniqueAndNameTheKeysTheCodeUses)
{
    const std::string path = std::string(BX_GAME_DIR) + "/data/keymaps.xml";
    TiXmlDocument doc;
    const std::vector<const TiXmlElement*> records = loadRecords(doc, path);
    ASSERT_FALSE(records.empty()) << path;

    std::map<int, std::string> byCode;
    std::map<std::string, int> byLowerName;
    for (const TiXmlElement* e : records) {
        const char* code = e->Attribute("sdlcode");
        const char* name = e->Attribute("keyname");
        const int row = e->Row();
        ASSERT_TRUE(code && name) << "entry without sdlcode or keyname at row " << row;
        SCOPED_TRACE(std::string(code) + " " + name);
        ASSERT_TRUE(parsesAsInt(code));
        const int sdl = std::atoi(code);
        EXPECT_GT(sdl, SDLK_UNKNOWN);
        EXPECT_LT(sdl, SDLK_LAST);
        EXPECT_FALSE(*name == '\0' || hasSpace(name)) << "a bind cannot name this key";
        // On a duplicate, emplace keeps the first name, so the table check further down compares
        // against that one.
        EXPECT_TRUE(byCode.emplace(sdl, name).second) << "code listed twice";
        // Binds lower-case key names, so names differing only in case would share one bind.
        EXPECT_TRUE(byLowerName.emplace(lower(name), sdl).second) << "name listed twice";
    }

    // The console compares these names without regard to case; the menus compare
    // "ESCAPE" exactly, and shifted text entry appends a letter key's own name.
    struct Expected { const char* name; int code; bool exactCase; };
    // Letter codes are those of the lower-case character while the names must be upper case:
    // SDLK_a is 97, yet its entry has to read "A".
    const Expected expected[] = {
        {"return", SDLK_RETURN, false},       {"kp_enter", SDLK_KP_ENTER, false},
        {"backspace", SDLK_BACKSPACE, false}, {"pageup", SDLK_PAGEUP, false},
        {"pagedown", SDLK_PAGEDOWN, false},   {"up", SDLK_UP, false},
        {"down", SDLK_DOWN, false},           {"tab", SDLK_TAB, false},
        {"`", SDLK_BACKQUOTE, false},         {"ESCAPE", SDLK_ESCAPE, true},
        {"space", SDLK_SPACE, false},         {"A", SDLK_a, true},
        {"Z", SDLK_z, true},                  {"1", SDLK_1, true},
    };
    for (const Expected& x : expected) {
        SCOPED_TRACE(x.name);
        // Looked up by code, so a correct name attached to the wrong key fails too.
        const auto it = byCode.find(x.code);
        ASSERT_NE(it, byCode.end()) << "code " << x.code << " has no name";
        if (x.exactCase)
            EXPECT_EQ(it->second, x.name);
        else
            EXPECT_EQ(lower(it->second), lower(x.name));
    }
}
