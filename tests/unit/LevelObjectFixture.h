#pragma once
// Small level files for the level-object tests: one rectangle per object, written as a level
// author's tool writes them, so they go through the real level reader.

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct FixtureObject {
    FixtureObject(std::string type, std::string idname, float x0, float y0, float x1, float y1,
                  std::map<std::string, std::string> attributes = {}, std::string targets = "")
        : type(std::move(type)), idname(std::move(idname)), x0(x0), y0(y0), x1(x1), y1(y1),
          attributes(std::move(attributes)), targets(std::move(targets))
    {
    }

    std::string type;
    std::string idname;
    // Corners: left, bottom, right, top.
    float x0, y0, x1, y1;
    std::map<std::string, std::string> attributes;
    std::string targets;
    bool solid = false;
    bool visible = true;
    float mass = 0.0f;
    std::string colour = "200,200,200,255";
    // "true" or "false"; left out when empty, so the kind's default holds.
    std::string entity;
};

inline std::string fixtureLevel(const std::vector<FixtureObject>& objects)
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" ?>\n<Level>\n<Objects>\n";
    for (const FixtureObject& o : objects) {
        xml << "<P type=\"" << o.type << "\" idname=\"" << o.idname << "\">\n<params targets=\"" << o.targets
            << "\" solid=\"" << (o.solid ? "true" : "false") << "\" visible=\"" << (o.visible ? "true" : "false")
            << (o.entity.empty() ? "" : "\" entity=\"" + o.entity)
            << "\" outlined=\"false\" outlinecolour=\"0,0,0,255\" outlinewidth=\"1\" texhscale=\"1\" "
               "texhshift=\"0\" texvscale=\"1\" texvshift=\"0\" texrotate=\"0\" texture=\"\" textured=\"false\" "
               "z-shift=\"0\" mass=\""
            << o.mass << "\" />\n<verts>\n";
        const float corners[4][2] = {{o.x0, o.y0}, {o.x1, o.y0}, {o.x1, o.y1}, {o.x0, o.y1}};
        for (const auto& c : corners)
            xml << "<v origin=\"" << c[0] << "," << c[1] << ",0\" colour=\"" << o.colour << "\" texcoords=\"0,0\" />\n";
        xml << "</verts>\n<attributes>\n";
        for (const auto& a : o.attributes)
            xml << "<a name=\"" << a.first << "\" value=\"" << a.second << "\" />\n";
        xml << "</attributes>\n</P>\n";
    }
    xml << "</Objects>\n</Level>\n";
    return xml.str();
}

// A floor from x -600 to 1400 with its top at y 0, and the start point at x 0 standing on it.
inline std::vector<FixtureObject> fixtureGround()
{
    FixtureObject floor{"default", "floor", -600, -40, 1400, 0};
    floor.solid = true;
    FixtureObject start{"spawnpoint", "start", -8, 1, 8, 17, {{"startpoint", "true"}}};
    start.visible = false;
    return {floor, start};
}
