/*
 * Checks parts of the menus: the faces drifting over the interface, the proposed save name, the
 * reading of adventure files and the committed menu pictures. The face tests share a fixture
 * holding one area; each calls onShow first to fill it, then places faces by hand and advances
 * time through step. The save and adventure tests write their input into a temporary directory and
 * compare names, fields or printed text. The last two tests read the real game directory, and the
 * final one also runs the picture generator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/gui/Picture.h"
#include "frontend/menus/Adventure.h"
#include "frontend/menus/BouncingSmileys.h"
#include "frontend/menus/GUISmiley.h"
#include "frontend/menus/NewAdventureMenu.h"
#include "support/RenderTestSupport.h"
#include "support/TestFiles.h"

namespace {

// The faces' area as the interface lays it out for an 800 by 600 window.
class BouncingSmileysTest : public ::testing::Test {
protected:
    // The y given is the top edge and the area extends downward, so this one covers y from 30 to
    // 600.
    BouncingSmileysTest() { area.setBounds(0, 600, 800, 570); }

    // Tests only the picture's top-left corner, so a face overhanging the right or bottom edge
    // still counts as inside.
    bool inside(const GUISmiley* s) const
    {
        const Picture* p = s->picture;
        return p->x >= area.x && p->x <= area.x + area.w && p->y <= area.y && p->y >= area.y - area.h;
    }

    BouncingSmileys area;
};

} // namespace

TEST_F(BouncingSmileysTest, FacesStartInsideTheAreaAtModestSpeeds)
{
    area.onShow();
    ASSERT_EQ(50u, area.sprites.size());
    for (const GUISmiley* s : area.sprites) {
        EXPECT_TRUE(inside(s)) << s->picture->x << "," << s->picture->y;
        // Rightward or upward from 10 to just below 50; leftward or downward from -50 to just below -10.
        for (float v : {s->velocity.x, s->velocity.y}) {
            // A speed of exactly 0 takes the else branch and fails there, so a face may not stand
            // still along either axis.
            if (v > 0) {
                EXPECT_GE(v, 10.0f);
                EXPECT_LT(v, 50.0f);
            } else {
                EXPECT_GE(v, -50.0f);
                EXPECT_LT(v, -10.0f);
            }
        }
        EXPECT_FLOAT_EQ(32, s->picture->w);
        EXPECT_FALSE(s->picture->raiseOnFocus);
    }
    // Showing the area again adds another 50 faces and keeps those already there.
    area.onShow();
    EXPECT_EQ(100u, area.sprites.size());
}

TEST_F(BouncingSmileysTest, AFaceLeavesTheAreaWhollyBeforeItTurnsBack)
{
    area.onShow();
    GUISmiley* s = area.sprites[0];
    s->picture->x = 790;
    s->picture->y = 300;
    s->velocity.setXY(30, 0);
    int steps = 0;
    // Each step moves the face by 3, so from 790 it passes 800 on the fourth, at 802. The limit of
    // 100 steps ends the loop if the face never turns.
    while (s->velocity.x > 0 && steps < 100) {
        area.step(0.1f);
        ++steps;
    }
    ASSERT_LT(steps, 100) << "never turned";
    EXPECT_FLOAT_EQ(-30, s->velocity.x);
    EXPECT_GT(s->picture->x, 800);
    EXPECT_LT(s->picture->x, 800 + 3.01f) << "at most one step beyond the edge";
}

TEST_F(BouncingSmileysTest, AfterTheAreaShrinksEveryFaceIsBackInsideAndStaysThere)
{
    area.onShow();
    // A 640 by 480 window: the area loses its right and bottom parts.
    area.setBounds(0, 480, 640, 450);
    // Overlapping the new area is enough here: setBounds itself must bring the faces back, before
    // any step runs.
    for (const GUISmiley* s : area.sprites)
        EXPECT_TRUE(area.intersects(s->picture->x, s->picture->y, 32, 32))
            << s->picture->x << "," << s->picture->y;

    // A long run: no face drifts away for good.
    for (int i = 0; i < 2000; ++i)
        area.step(0.05f);
    // The limits lie well beyond the edges because a face may leave wholly before turning: 740 is
    // the right edge plus 100, 580 the top edge plus 100.
    for (const GUISmiley* s : area.sprites) {
        EXPECT_GT(s->picture->x, -100);
        EXPECT_LT(s->picture->x, 740);
        EXPECT_GT(s->picture->y, -100);
        EXPECT_LT(s->picture->y, 580);
    }
}

TEST_F(BouncingSmileysTest, AFaceOutsideThatIsComingBackIsNotTurnedAway)
{
    area.onShow();
    GUISmiley* s = area.sprites[0];
    s->picture->x = 900;
    s->picture->y = 300;
    s->velocity.setXY(-20, 0);
    // After this step the face is at 898, still beyond the edge at 800. Turning on position alone
    // would reverse it here and send it further out.
    area.step(0.1f);
    EXPECT_FLOAT_EQ(-20, s->velocity.x);
}

TEST_F(BouncingSmileysTest, APressBetweenTheFacesHitsNothing)
{
    area.onShow();
    // With every face at x 700, none can cover the point at x 400, wherever its random start put
    // it.
    for (GUISmiley* s : area.sprites)
        s->picture->x = 700;
    // This face covers x from 10 to 42 and y from 558 to 590, so the point (20, 580) lies on it.
    // The hit returned is the picture, not the face that owns it.
    area.sprites[0]->picture->setBounds(10, 590, 32, 32);
    EXPECT_EQ(nullptr, area.componentAt(400, 300));
    EXPECT_EQ(area.sprites[0]->picture, area.componentAt(20, 580));
}

TEST(NewAdventureSaveNames, TheFirstFreeNumberIsProposed)
{
    TempDir dir;
    // Save names are looked up under the relative path "saves/", so the test must run inside its
    // own directory to see no other saves.
    ScopedWorkingDir cwd(dir.path());
    EXPECT_EQ("save001", NewAdventureMenu::proposeSaveName());
    // A later number being taken does not matter: the lowest gap is proposed, not the highest
    // number plus one.
    writeFile("saves/save002.xml", "<save/>");
    EXPECT_EQ("save001", NewAdventureMenu::proposeSaveName());
    for (const char* taken : {"saves/save001.xml", "saves/save003.xml", "saves/save004.xml"})
        writeFile(taken, "<save/>");
    EXPECT_EQ("save005", NewAdventureMenu::proposeSaveName());
    // A picture alone is no save.
    writeFile("saves/save005.png", "");
    EXPECT_EQ("save005", NewAdventureMenu::proposeSaveName());
    // With all 999 numbers taken, the last is proposed although it exists. Empty files count as
    // taken too, since only the .xml name matters.
    for (int k = 1; k <= 999; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "saves/save%03d.xml", k);
        writeFile(name, "");
    }
    EXPECT_EQ("save999", NewAdventureMenu::proposeSaveName());
}

TEST(AdventureFiles, ReadTheRootAttributesAndRefuseWhatIsNoAdventure)
{
    TempDir dir;
    // The root element may have any name, and an attribute it lacks leaves its field empty. The
    // child's name "x" must not replace "Reef".
    const struct {
        const char* content;
        bool loads;
        const char* name;
        const char* start;
        const char* description;
        const char* intro;
        // Why a refused file is skipped, after the line naming it.
        const char* why;
    } cases[] = {
        {"<adventure name=\"Reef\" startlevel=\"cave\" description=\"Dive.\" introscene=\"data/cutscenes/a.xml\">"
         "<ignored name=\"x\"/></adventure>",
         true, "Reef", "cave", "Dive.", "data/cutscenes/a.xml", ""},
        {"<anything startlevel=\"test\"/>", true, "", "test", "", "", ""},
        {"<adventure\n name=\"Half\"", false, "", "", "", "", " is no adventure: line 2: Error parsing Element."},
        {"<?xml version=\"1.0\"?><!-- no element -->", false, "", "", "", "", " is no adventure: it holds no element"},
        {"", false, "", "", "", "", " is no adventure: the file is empty"},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string path = dir.file("a" + std::to_string(i++) + ".xml");
        writeFile(path, c.content);
        Adventure a;
        StdoutCapture out;
        EXPECT_EQ(c.loads, a.load(path));
        const std::string printed = out.text();
        if (!c.loads) {
            // Position 0 means the message must open the output; more text may follow it.
            EXPECT_EQ(0u, printed.find("Can't load save file: " + path + "\n" + path + c.why)) << printed;
        }
        // Checked for refused files as well: the broken one names "Half", yet nothing of it may
        // reach the fields.
        EXPECT_EQ(c.name, a.name);
        EXPECT_EQ(c.start, a.startLevel);
        EXPECT_EQ(c.description, a.description);
        EXPECT_EQ(c.intro, a.introScene);
    }
    Adventure missing;
    StdoutCapture out;
    EXPECT_FALSE(missing.load(dir.file("none.xml")));
    EXPECT_NE(std::string::npos, out.text().find(dir.file("none.xml") + " is no adventure: the file cannot be read"))
        << out.text();
}

// Every shipped adventure names a shipped level and, when it has one, a shipped cut-scene.
TEST(AdventureFiles, ShippedAdventuresStartOnShippedLevels)
{
    const std::string game = BX_GAME_DIR;
    int count = 0;
    for (const char* file : {"01_proving_ground.xml", "02_caverns.xml", "03_iron_works.xml"}) {
        SCOPED_TRACE(file);
        Adventure a;
        ASSERT_TRUE(a.load(game + "/data/adventures/" + file));
        EXPECT_FALSE(a.name.empty());
        EXPECT_FALSE(a.description.empty());
        // The start level is a bare name completed with "maps/" and ".xml", while the intro scene
        // is already a path from the game directory.
        EXPECT_TRUE(fileExists(game + "/maps/" + a.startLevel + ".xml")) << a.startLevel;
        if (!a.introScene.empty()) {
            EXPECT_TRUE(fileExists(game + "/" + a.introScene)) << a.introScene;
        }
        ++count;
    }
    EXPECT_EQ(3, count);
}

TEST(MenuImages, CommittedPicturesAreTheGeneratorsOutput)
{
    TempDir out;
    const std::string command = "/usr/bin/python3 '" + std::string(BX_SOURCE_DIR) +
                                "/tools/make_menu_images.py' --out '" + out.path() + "' > '" +
                                out.file("log.txt") + "' 2>&1";
    // Without a successful run there is nothing to compare, so the test stops here and shows the
    // generator's log.
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(out.file("log.txt"));
    for (const char* name : {"defaultgame.png", "debugsmiley.png", "cutscenes/cavemouth.png", "cutscenes/deepshaft.png",
                             "cutscenes/vaultdoor.png"}) {
        SCOPED_TRACE(name);
        const std::string committed = std::string(BX_GAME_DIR) + "/data/images/" + name;
        ASSERT_TRUE(fileExists(committed));
        // The match is byte for byte, so a change to the generator's output needs the committed
        // pictures renewed with it. Comparing inside EXPECT_TRUE keeps raw image bytes out of the
        // failure message.
        EXPECT_TRUE(readFile(out.file(std::string("images/") + name)) == readFile(committed))
            << "differs from the generator's output";
        int w = 0, h = 0;
        std::vector<Rgba> pixels;
        EXPECT_TRUE(readTestImage(committed, w, h, pixels)) << "DevIL cannot read it";
    }
}
