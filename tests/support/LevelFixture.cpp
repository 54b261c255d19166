/*
 * Writes level XML as plain text. fixtureLevelXml puts a floor and a start point ahead of the
 * test's objects and sends each through fixtureObjectXml, which uses the two local helpers for
 * corners and booleans. Strings go in unescaped, so names, targets and attributes must not contain
 * quotes, ampersands or angle brackets.
 */
#include "support/LevelFixture.h"

#include <sstream>

namespace {

std::string corner(float x, float y)
{
    std::ostringstream out;
    out << "<v origin=\"" << x << "," << y << ",0\" colour=\"255,255,255,255\" texcoords=\"0,0\"/>";
    return out.str();
}

std::string flag(bool value)
{
    return value ? "true" : "false";
}

} // namespace

std::string fixtureObjectXml(const FixtureObject& o)
{
    std::ostringstream out;
    // Any type but "default" is marked as an entity, and textured follows from a non-empty texture
    // name. Corners run counter-clockwise: x = 0, y = 1 and size 16 give (0,1), (16,1), (16,17),
    // (0,17).
    out << "<P type=\"" << o.type << "\" idname=\"" << o.idname << "\"><params targets=\"" << o.targets
        << "\" solid=\"" << flag(o.solid) << "\" entity=\"" << flag(o.type != "default")
        << "\" outlined=\"false\" outlinecolour=\"0,0,0,255\" outlinewidth=\"1\" texhscale=\"1\" texhshift=\"0\" "
           "texvscale=\"1\" texvshift=\"0\" texrotate=\"0\" texture=\""
        << o.texture << "\" textured=\"" << flag(!o.texture.empty()) << "\" visible=\"" << flag(o.visible)
        << "\" z-shift=\"0\" mass=\"" << o.mass << "\"/><verts>" << corner(o.x, o.y) << corner(o.x + o.w, o.y)
        << corner(o.x + o.w, o.y + o.h) << corner(o.x, o.y + o.h) << "</verts><attributes>";
    // The map yields attributes sorted by name, not in the order the test added them.
    for (const auto& a : o.attributes)
        out << "<a name=\"" << a.first << "\" value=\"" << a.second << "\"/>";
    out << "</attributes></P>";
    return out.str();
}

std::string fixtureLevelXml(const std::vector<FixtureObject>& objects)
{
    FixtureObject floor;
    floor.type = "default";
    floor.idname = "floor";
    floor.x = -400;
    floor.y = -40;
    floor.w = 1600;
    floor.h = 40;
    floor.solid = true;
    FixtureObject start;
    start.type = "spawnpoint";
    start.idname = "start";
    start.y = 1;
    start.attributes["startpoint"] = "true";
    std::string xml = "<Level><Objects>" + fixtureObjectXml(floor) + fixtureObjectXml(start);
    for (const FixtureObject& o : objects)
        xml += fixtureObjectXml(o);
    return xml + "</Objects></Level>";
}
