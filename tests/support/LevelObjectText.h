#pragma once
// Level objects as a level file writes them: a rectangle with its bottom-left corner at (x, y),
// its parameters and its attributes. For tests and fuzz targets that write levels of their own.

#include <string>

namespace leveltext {

inline std::string levelObject(const std::string& type, const std::string& idname, float x, float y, float w, float h,
                               bool solid = true, const std::string& attributes = "", float mass = 0,
                               const std::string& targets = "")
{
    auto corner = [](float cx, float cy) {
        return "<v origin=\"" + std::to_string(cx) + "," + std::to_string(cy) +
               ",0\" colour=\"255,255,255,255\" texcoords=\"0,0\"/>";
    };
    return "<P type=\"" + type + "\" idname=\"" + idname + "\"><params targets=\"" + targets + "\" solid=\"" +
           (solid ? "true" : "false") +
           "\" outlined=\"false\" outlinecolour=\"0,0,0,255\" outlinewidth=\"1\" texhscale=\"1\" texhshift=\"0\" "
           "texvscale=\"1\" texvshift=\"0\" texrotate=\"0\" texture=\"\" textured=\"false\" visible=\"true\" "
           "z-shift=\"0\" mass=\"" +
           std::to_string(mass) + "\"/><verts>" + corner(x, y) + corner(x + w, y) + corner(x + w, y + h) +
           corner(x, y + h) + "</verts><attributes>" + attributes + "</attributes></P>";
}

inline std::string attribute(const std::string& name, const std::string& value)
{
    return "<a name=\"" + name + "\" value=\"" + value + "\"/>";
}

} // namespace leveltext
