/*
 * Checks the shipped level files themselves: the shape, mass and parameters of their objects,
 * their textures, unique names, the start point, pieces that would flicker, and views that would
 * show sky. The fixture loads one level per test and turns its objects into polygons, and the
 * geometry tests share a few helpers for area, overlap and number lists. Those helpers expect
 * convex counter-clockwise polygons, which the first parameterised test establishes, so when
 * several tests fail that one is worth reading first. The last two tests stand outside the
 * fixture: one opens the textures the levels name, the other runs the generators and compares
 * their output with the shipped files.
 */
#include <IL/il.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace {

// Names the levels for the parameterised tests and the texture test. A new level is covered by
// them only once it is added here; the generator test compares whole directories and does not use
// this list.
const char* const shippedLevels[] = {"test.xml",   "cave.xml",       "big.xml",        "corridor.xml", "outpost.xml",
                                     "hazards.xml", "bunker.xml", "serverroom.xml", "blockarena.xml", "tankyard.xml"};

// Every "params" attribute the level reader takes; only "entity" may be left out.
const char* const paramNames[] = {"targets",   "solid",     "outlined",  "outlinecolour", "outlinewidth",
                                  "texhscale", "texhshift", "texvscale", "texvshift",     "texrotate",
                                  "texture",   "textured",  "visible",   "z-shift",       "mass"};

// Kinds a level places that move by themselves.
const std::set<std::string> movingKinds = {"chaingungrunt", "plasmagrunt", "rocketgrunt", "shotgungrunt",
                                           "meleegrunt",    "sniper",      "kamikazegrunt", "spawnergrunt",
                                           "bacteria",      "egglayer",    "egg",           "swarmer",
                                           "engineer",      "destroyer",   "friendly",      "proxygrenade",
                                           "blockboss",     "bossblock"};

// The collision's axis table holds 32 axes for both polygons of a pair; the player has four corners.
const size_t maxCorners = 12;

// Serves for level corners and for texture coordinates alike.
struct Point {
    double x, y;
};

// The comma-separated numbers of a text; empty when any piece is no number.
std::vector<double> numbers(const char* text)
{
    // A missing attribute arrives as null and also gives an empty list, so callers need only check
    // the size.
    std::vector<double> out;
    if (!text)
        return out;
    const std::string s(text);
    size_t start = 0;
    // The bound includes s.size() so that a trailing comma leaves one last empty piece: "1,2," is
    // rejected, while "1,2" gives two numbers and ends with start one past the end.
    while (start <= s.size()) {
        size_t end = s.find(',', start);
        if (end == std::string::npos)
            end = s.size();
        const std::string piece = s.substr(start, end - start);
        char* stop = nullptr;
        const double v = std::strtod(piece.c_str(), &stop);
        // strtod stops at the first character it cannot use, so "3px" leaves stop on the p and is
        // refused. It also reads "nan" and "inf", which isfinite turns away.
        if (piece.empty() || *stop != '\0' || !std::isfinite(v))
            return {};
        out.push_back(v);
        start = end + 1;
    }
    return out;
}

// The shoelace sum, positive when the corners run counter-clockwise with y pointing up. The square
// (0,0), (1,0), (1,1), (0,1) adds up to 2 and gives 1; the same corners in reverse give -1.
double signedArea(const std::vector<Point>& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point& b = p[(i + 1) % p.size()];
        a += p[i].x * b.y - b.x * p[i].y;
    }
    return a / 2;
}

// Separating axes of two convex polygons; touching along an edge is no overlap.
bool overlaps(const std::vector<Point>& a, const std::vector<Point>& b)
{
    // Two convex polygons are apart exactly when the normal of some edge of one of them separates
    // their shadows, so the edges of both are tried and one gap settles it. Edges need some
    // length: a zero normal would flatten both shadows to 0 and report a gap.
    for (const std::vector<Point>* shape : {&a, &b}) {
        for (size_t i = 0; i < shape->size(); ++i) {
            const Point& p = (*shape)[i];
            const Point& q = (*shape)[(i + 1) % shape->size()];
            const double nx = q.y - p.y, ny = p.x - q.x;
            double amin = 1e300, amax = -1e300, bmin = 1e300, bmax = -1e300;
            for (const Point& c : a) {
                amin = std::min(amin, c.x * nx + c.y * ny);
                amax = std::max(amax, c.x * nx + c.y * ny);
            }
            for (const Point& c : b) {
                bmin = std::min(bmin, c.x * nx + c.y * ny);
                bmax = std::max(bmax, c.x * nx + c.y * ny);
            }
            // The normal is as long as its edge, and the projections grow with it. Scaling the
            // slack the same way makes it 1e-6 level units for short and long edges alike.
            const double slack = 1e-6 * std::hypot(nx, ny);
            if (amax <= bmin + slack || bmax <= amin + slack)
                return false;
        }
    }
    return true;
}

// element points into the document it was read from and is valid only as long as that document.
// corners holds x and y alone, without corners whose origin could not be read.
struct LevelObject {
    const TiXmlElement* element = nullptr;
    std::string type, idname;
    std::vector<Point> corners;
};

// Each test of each level gets its own fixture, and so its own freshly loaded document.
class ShippedLevel : public ::testing::TestWithParam<const char*> {
protected:
    // The assertions here are fatal, and Google Test does not run the test body after a fatal
    // failure in SetUp, so the tests may rely on a loaded document and at least one object.
    void SetUp() override
    {
        path = std::string(BX_GAME_DIR) + "/maps/" + GetParam();
        ASSERT_TRUE(doc.LoadFile(path.c_str())) << path << ": " << doc.ErrorDesc() << " at row " << doc.ErrorRow();
        const TiXmlElement* root = doc.FirstChildElement();
        ASSERT_TRUE(root);
        const TiXmlElement* list = root->FirstChildElement("Objects");
        ASSERT_TRUE(list) << "no Objects element";
        for (const TiXmlElement* p = list->FirstChildElement("P"); p; p = p->NextSiblingElement("P")) {
            LevelObject o;
            o.element = p;
            o.type = p->Attribute("type") ? p->Attribute("type") : "";
            o.idname = p->Attribute("idname") ? p->Attribute("idname") : "";
            for (const TiXmlElement* verts = p->FirstChildElement("verts"); verts;
                 verts = verts->NextSiblingElement("verts"))
                for (const TiXmlElement* v = verts->FirstChildElement("v"); v; v = v->NextSiblingElement("v")) {
                    // A malformed origin is dropped here without a message; the polygon test
                    // notices it because the two corner counts then differ.
                    const std::vector<double> xyz = numbers(v->Attribute("origin"));
                    if (xyz.size() == 2 || xyz.size() == 3)
                        o.corners.push_back({xyz[0], xyz[1]});
                }
            objects.push_back(o);
        }
        ASSERT_FALSE(objects.empty());
    }

    // The raw elements in file order, malformed ones included. When none was dropped, index i here
    // is the same corner as index i in o.corners.
    std::vector<const TiXmlElement*> corners(const LevelObject& o) const
    {
        std::vector<const TiXmlElement*> out;
        for (const TiXmlElement* verts = o.element->FirstChildElement("verts"); verts;
             verts = verts->NextSiblingElement("verts"))
            for (const TiXmlElement* v = verts->FirstChildElement("v"); v; v = v->NextSiblingElement("v"))
                out.push_back(v);
        return out;
    }

    std::string path;
    TiXmlDocument doc;
    // Holds pointers into doc, so doc must not be reloaded while these are in use.
    std::vector<LevelObject> objects;
};

// Assertions guard what later lines index or dereference and end the test at the first such
// object; expectations let it go on and report further faults in the same run.
TEST_P(ShippedLevel, EveryObjectIsAnImmovableConvexCounterClockwisePolygon)
{
    for (const LevelObject& o : objects) {
        SCOPED_TRACE(o.idname + " (row " + std::to_string(o.element->Row()) + ")");
        ASSERT_FALSE(o.type.empty());
        ASSERT_FALSE(o.idname.empty());
        const TiXmlElement* params = o.element->FirstChildElement("params");
        ASSERT_TRUE(params);
        for (const char* name : paramNames)
            EXPECT_TRUE(params->Attribute(name)) << "no " << name;
        const std::vector<double> mass = numbers(params->Attribute("mass"));
        ASSERT_EQ(mass.size(), 1u);
        // Enemies, loose crates and race blocks are meant to move; nothing else may.
        const bool loose = o.idname.rfind("loosecrate", 0) == 0 || o.type == "raceblock";
        // rfind with position 0 tests for a prefix, so "loosecrate3" counts as loose and
        // "bigloosecrate" does not. Masses up to 1e-7 count as none, which is why the same limit
        // splits the three cases.
        if (movingKinds.count(o.type))
            EXPECT_GT(mass[0], 1e-7) << "an enemy of mass 0 could never move";
        else if (loose)
            EXPECT_GT(mass[0], 1e-7) << "a loose object without mass cannot be pushed";
        else
            EXPECT_LE(mass[0], 1e-7) << "level geometry must not move";
        EXPECT_EQ(numbers(params->Attribute("outlinecolour")).size(), 4u);
        EXPECT_EQ(numbers(params->Attribute("z-shift")).size(), 1u);

        const std::vector<const TiXmlElement*> vs = corners(o);
        // Compares readable corners with all corners, so a difference means some origin was
        // dropped while loading.
        ASSERT_EQ(o.corners.size(), vs.size()) << "an origin that is not two or three numbers";
        ASSERT_GE(vs.size(), 3u);
        EXPECT_LE(vs.size(), maxCorners);
        for (const TiXmlElement* v : vs) {
            const std::vector<double> c = numbers(v->Attribute("colour"));
            ASSERT_EQ(c.size(), 4u) << "row " << v->Row();
            for (double channel : c)
                EXPECT_TRUE(channel >= 0 && channel <= 255) << "row " << v->Row();
        }

        const std::vector<Point>& p = o.corners;
        // One lower bound covers two faults: clockwise corners give a negative area, and slivers
        // give one close to zero.
        EXPECT_GE(signedArea(p), 1.0) << "clockwise or without area";
        for (size_t i = 0; i < p.size(); ++i) {
            // Adding p.size() before subtracting keeps the unsigned index from wrapping at corner
            // 0, whose predecessor is the last corner.
            const Point& a = p[(i + p.size() - 1) % p.size()];
            const Point& b = p[i];
            const Point& c = p[(i + 1) % p.size()];
            EXPECT_GE(std::hypot(b.x - a.x, b.y - a.y), 0.5) << "edge into corner " << i;
            // The cross product of the edges into and out of b is positive for a left turn. From
            // (0,0) over (10,0) to (10,10) it is 100; going on straight to (20,0) makes it 0, so a
            // needless corner in the middle of an edge fails as well.
            EXPECT_GT((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x), 0.0) << "not convex at corner " << i;
        }
    }
}

TEST_P(ShippedLevel, TexturedObjectsNameExistingImagesWithSensibleCoordinates)
{
    for (const LevelObject& o : objects) {
        SCOPED_TRACE(o.idname + " (row " + std::to_string(o.element->Row()) + ")");
        const TiXmlElement* params = o.element->FirstChildElement("params");
        ASSERT_TRUE(params);
        const std::vector<const TiXmlElement*> vs = corners(o);
        // Coordinates must be on every corner or on none, even for objects that are not textured;
        // the checks after that are for textured objects only.
        size_t withCoords = 0;
        for (const TiXmlElement* v : vs)
            withCoords += v->Attribute("texcoords") ? 1 : 0;
        EXPECT_TRUE(withCoords == 0 || withCoords == vs.size()) << "texture coordinates on some corners only";
        const char* textured = params->Attribute("textured");
        if (!textured || std::string(textured) != "true")
            continue;

        const std::string texture = params->Attribute("texture") ? params->Attribute("texture") : "";
        ASSERT_FALSE(texture.empty());
        EXPECT_TRUE(fileExists(std::string(BX_GAME_DIR) + "/" + texture)) << texture;
        ASSERT_EQ(withCoords, vs.size());
        std::vector<Point> uv;
        for (const TiXmlElement* v : vs) {
            const std::vector<double> t = numbers(v->Attribute("texcoords"));
            ASSERT_EQ(t.size(), 2u) << "row " << v->Row();
            // Bounds the two coordinates together: (100, 20) passes with 120, (100, 30) fails with
            // 130.
            EXPECT_LE(std::fabs(t[0]) + std::fabs(t[1]), 128.0) << "row " << v->Row();
            uv.push_back({t[0], t[1]});
        }
        // Same turn as the corners: the picture is neither mirrored nor squashed to a line.
        EXPECT_GT(signedArea(uv), 1e-4);
    }
}

// Targets, wave events, race goals, spawn names and "warpto" reach every object of a name: a
// wall named as the race block is would be warped to and linked in its place.
TEST_P(ShippedLevel, NoTwoObjectsShareAnIdName)
{
    std::map<std::string, std::string> seen;
    for (const LevelObject& o : objects) {
        // emplace leaves an existing entry alone, so on a clash placed.first is the earlier object
        // and the message can give both types.
        const auto placed = seen.emplace(o.idname, o.type);
        EXPECT_TRUE(placed.second) << "'" << o.idname << "' names a \"" << placed.first->second << "\" and a \""
                                   << o.type << "\"";
    }
}

// Finds the spawn point whose startpoint attribute is "true", works out where the player's box
// would be, and tests that box against every other solid object: once in place, where it must be
// free, and once lowered, where it must hit something.
TEST_P(ShippedLevel, HasOneStartPointWhereThePlayerStandsClearOnTheGround)
{
    std::vector<const LevelObject*> starts;
    for (const LevelObject& o : objects) {
        if (o.type != "spawnpoint")
            continue;
        for (const TiXmlElement* list = o.element->FirstChildElement("attributes"); list;
             list = list->NextSiblingElement("attributes"))
            for (const TiXmlElement* a = list->FirstChildElement("a"); a; a = a->NextSiblingElement("a"))
                if (a->Attribute("name") && std::string(a->Attribute("name")) == "startpoint" && a->Attribute("value") &&
                    std::string(a->Attribute("value")) == "true")
                    starts.push_back(&o);
    }
    // Exactly one, and fatal, because starts[0] is read next.
    ASSERT_EQ(starts.size(), 1u);
    const LevelObject& start = *starts[0];
    const TiXmlElement* params = start.element->FirstChildElement("params");
    ASSERT_TRUE(params);
    EXPECT_STREQ(params->Attribute("solid"), "false") << "the player would collide with its own spawn point";

    // The player is placed at the centroid, so look at its 16 by 16 box there.
    const std::vector<Point>& p = start.corners;
    const double a = signedArea(p);
    ASSERT_GT(a, 0);
    // The area centroid, not the mean of the corners: every edge is weighted by its cross product
    // and the sum divided by six times the area, so the area must not be zero. For a square from 0
    // to 16 the x sum is 12288, and 12288 / (6 * 256) gives 8.
    double cx = 0, cy = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point& q = p[(i + 1) % p.size()];
        const double c = p[i].x * q.y - q.x * p[i].y;
        cx += (p[i].x + q.x) * c;
        cy += (p[i].y + q.y) * c;
    }
    cx /= 6 * a;
    cy /= 6 * a;
    const auto box = [&](double dy) {
        return std::vector<Point>{{cx - 8, cy - 8 + dy}, {cx + 8, cy - 8 + dy}, {cx + 8, cy + 8 + dy}, {cx - 8, cy + 8 + dy}};
    };
    bool ground = false;
    for (const LevelObject& o : objects) {
        const TiXmlElement* op = o.element->FirstChildElement("params");
        // The start point itself is left out, as the player's box lies within its own centroid by
        // design of the test; objects that are not solid neither block nor carry.
        if (&o == &start || !op || !op->Attribute("solid") || std::string(op->Attribute("solid")) != "true")
            continue;
        EXPECT_FALSE(overlaps(box(0), o.corners)) << "the player starts inside " << o.idname;
        // Touching is no overlap, so a player standing exactly on a floor is clear of it, and the
        // box lowered by 4 finds that floor. With the centroid at y 8 the box ends at 0: a floor
        // with its top at 0 or -3 counts as ground, one at -5 does not.
        ground = ground || overlaps(box(-4), o.corners);
    }
    EXPECT_TRUE(ground) << "nothing solid within 4 units under the start point";
}

// Two drawn pieces in one plane flicker where they cover each other.
TEST_P(ShippedLevel, DrawnPiecesAtOneDepthDoNotOverlap)
{
    // A drawn object with its depth and its bounding box, kept so that most pairs can be dismissed
    // without the full polygon test.
    struct Piece {
        const LevelObject* object;
        double z, xmin, xmax, ymin, ymax;
    };
    std::vector<Piece> pieces;
    for (const LevelObject& o : objects) {
        const TiXmlElement* params = o.element->FirstChildElement("params");
        if (!params || !params->Attribute("visible") || std::string(params->Attribute("visible")) != "true" ||
            o.corners.empty())
            continue;
        // The box starts inside out, so the first corner sets all four sides. A missing z-shift
        // counts as depth 0.
        Piece p{&o, std::atof(params->Attribute("z-shift") ? params->Attribute("z-shift") : "0"), 1e300, -1e300,
                1e300, -1e300};
        for (const Point& c : o.corners) {
            p.xmin = std::min(p.xmin, c.x);
            p.xmax = std::max(p.xmax, c.x);
            p.ymin = std::min(p.ymin, c.y);
            p.ymax = std::max(p.ymax, c.y);
        }
        pieces.push_back(p);
    }
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            const Piece& a = pieces[i];
            const Piece& b = pieces[j];
            // Depths are compared exactly, since only pieces in the very same plane compete. Boxes
            // that merely touch are skipped too, in line with overlaps().
            if (a.z != b.z || a.xmax <= b.xmin || b.xmax <= a.xmin || a.ymax <= b.ymin || b.ymax <= a.ymin)
                continue;
            EXPECT_FALSE(overlaps(a.object->corners, b.object->corners))
                << a.object->idname << " and " << b.object->idname << " at z-shift " << a.z;
        }
}

// The test room stands on the ground under its sky and the cave opens onto its sky at both
// ends; every other level but the long benchmark one is closed. Wherever the player goes the
// camera must show level, never the sky where it cannot be: under the ground or through a
// closed level's walls.
TEST_P(ShippedLevel, TheViewShowsLevelWhereverTheSkyCannotBe)
{
    const std::string name = GetParam();
    if (name == "big.xml")
        GTEST_SKIP() << "the long benchmark level is open to its sky by design";
    // The camera, 256 units from the level, sees 256 units above and below its centre and 256
    // times the window's aspect to either side: up to a 4:1 window.
    const double reachX = 1024, reachY = 256;
    // Scenery is whatever is drawn and hides the sky; solids are the part of it the player can
    // stand on. Objects of other types cover nothing here, even if they are visible.
    std::vector<const LevelObject*> scenery, solids;
    for (const LevelObject& o : objects) {
        const TiXmlElement* params = o.element->FirstChildElement("params");
        const auto is = [&](const char* flag) {
            return params && params->Attribute(flag) && std::string(params->Attribute(flag)) == "true";
        };
        if ((o.type == "default" || o.type == "detail") && is("visible")) {
            scenery.push_back(&o);
            if (is("solid"))
                solids.push_back(&o);
        }
    }
    // A point is inside a convex counter-clockwise piece when it lies to the left of every edge.
    // The >= takes in points on an edge, so the seam between two adjoining pieces is no hole.
    const auto inside = [](const std::vector<const LevelObject*>& pieces, double x, double y) {
        for (const LevelObject* o : pieces) {
            const std::vector<Point>& p = o->corners;
            bool in = true;
            for (size_t i = 0; i < p.size() && in; ++i) {
                const Point& a = p[i];
                const Point& b = p[(i + 1) % p.size()];
                in = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) >= 0;
            }
            if (in)
                return true;
        }
        return false;
    };
    // How far the scenery reaches to either side; only the cave's rule below uses it.
    double left = 1e300, right = -1e300;
    for (const LevelObject* o : scenery)
        for (const Point& c : o->corners) {
            left = std::min(left, c.x);
            right = std::max(right, c.x);
        }
    // Where the sky may show: above the test room's ground, beside the cave's rock.
    const auto skyMayShow = [&](double x, double y) {
        if (name == "test.xml")
            return y > 0;
        if (name == "cave.xml")
            return x < left || x > right;
        return false;
    };
    // Where the camera goes: every placed object, and the player standing on every corner of
    // the level's solid pieces that has the level's open space above it (the bottom of a pit).
    std::vector<std::pair<Point, std::string>> views;
    // Takes the mean of the corners as the place of the object, which is close enough for a camera
    // position.
    for (const LevelObject& o : objects) {
        if (o.type == "default" || o.type == "detail" || o.corners.empty())
            continue;
        Point c{0, 0};
        for (const Point& p : o.corners) {
            c.x += p.x / o.corners.size();
            c.y += p.y / o.corners.size();
        }
        views.push_back({c, o.idname});
    }
    // Raised by 8, half the player's 16 units, a corner gives the centre of a player standing on
    // it. It counts only if there is scenery behind that point and no solid piece: the floor
    // corner (100, 0) is viewed from (100, 8).
    for (const LevelObject* o : solids)
        for (const Point& p : o->corners)
            if (inside(scenery, p.x, p.y + 8) && !inside(solids, p.x, p.y + 8))
                views.push_back({{p.x, p.y + 8}, "a corner of " + o->idname});
    for (const auto& view : views) {
        const Point& c = view.first;
        int holes = 0;
        Point first{0, 0};
        // Samples the view every 32 units, 65 columns by 17 rows or 1105 points. The order of the
        // conditions matters: holes++ runs only for a point that is neither allowed sky nor
        // covered, so it counts the holes and lets the first one be remembered for the message.
        for (double dx = -reachX; dx <= reachX; dx += 32)
            for (double dy = -reachY; dy <= reachY; dy += 32)
                if (!skyMayShow(c.x + dx, c.y + dy) && !inside(scenery, c.x + dx, c.y + dy) && holes++ == 0)
                    first = {c.x + dx, c.y + dy};
        EXPECT_EQ(holes, 0) << "the sky shows through the level at (" << first.x << ", " << first.y
                            << ") seen from " << view.second;
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, ShippedLevel, ::testing::ValuesIn(shippedLevels),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The part before the dot names the test, "cave.xml" giving "cave",
                             // because Google Test accepts only letters, digits and underscores in
                             // these names.
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST(ShippedLevelTextures, AreTiledPowerOfTwoRgbaImages)
{
    // A set, so a texture used by many objects or levels is opened once. Any texture named counts,
    // whether or not its object is marked as textured.
    std::set<std::string> named;
    for (const char* level : shippedLevels) {
        TiXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile((std::string(BX_GAME_DIR) + "/maps/" + level).c_str())) << level;
        TiXmlHandle objects = TiXmlHandle(doc.FirstChildElement()).FirstChild("Objects");
        for (const TiXmlElement* p = objects.FirstChild("P").ToElement(); p; p = p->NextSiblingElement("P"))
            if (const TiXmlElement* params = p->FirstChildElement("params"))
                if (params->Attribute("texture") && *params->Attribute("texture"))
                    named.insert(params->Attribute("texture"));
    }
    ASSERT_FALSE(named.empty());
    // DevIL has to be initialised before any other call to it.
    ilInit();
    for (const std::string& texture : named) {
        SCOPED_TRACE(texture);
        ILuint image = 0;
        ilGenImages(1, &image);
        // The load and the queries below work on the bound image, so binding must come first.
        ilBindImage(image);
        ASSERT_TRUE(ilLoadImage((std::string(BX_GAME_DIR) + "/" + texture).c_str()));
        const int w = ilGetInteger(IL_IMAGE_WIDTH), h = ilGetInteger(IL_IMAGE_HEIGHT);
        // A power of two has a single bit set, so w & (w - 1) clears it to 0: 64 & 63 is 0, while
        // 96 & 95 leaves 64. Zero would pass that test as well, hence the check for a positive
        // size.
        EXPECT_TRUE(w > 0 && (w & (w - 1)) == 0 && h > 0 && (h & (h - 1)) == 0) << w << "x" << h;
        EXPECT_EQ(ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL), 4);
        ilDeleteImages(1, &image);
    }
}

// The levels and their textures are generated: a hand edit of the output would be lost.
TEST(ShippedLevelFiles, AreWhatTheGeneratorsWrite)
{
    // Pairs a script with the directory, relative to the game's, that holds its shipped output.
    const struct {
        const char* script;
        const char* committed;
    } generators[] = {{"make_levels.py", "/maps"}, {"make_level_textures.py", "/data/images/levels"}};
    for (const auto& g : generators) {
        SCOPED_TRACE(g.script);
        // A new directory for each script, so the files of one cannot turn up in the comparison of
        // the other.
        TempDir out;
        const std::string command = "/usr/bin/python3 '" + std::string(BX_SOURCE_DIR) + "/tools/" + g.script +
                                    "' --out '" + out.file("files") + "' > '" + out.file("log.txt") + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << readFile(out.file("log.txt"));
        const std::string committed = std::string(BX_GAME_DIR) + g.committed;
        // Comparing the sets of names catches both directions: a generated file that was not
        // added, and a shipped file the script no longer writes.
        const std::set<std::string> generated = filesIn(out.file("files"));
        EXPECT_EQ(generated, filesIn(committed));
        // EXPECT_TRUE on the comparison, because EXPECT_EQ would print both contents in full, and
        // some of these files are images.
        for (const std::string& name : generated)
            EXPECT_TRUE(readFile(out.file("files/" + name)) == readFile(committed + "/" + name))
                << name << " differs from the generator's output";
    }
}

} // namespace
