#pragma once
// Small level files for tests that load them through the real level reader: a floor, a start
// point and whatever objects the test wires together by id name.

#include <map>
#include <string>
#include <vector>

struct FixtureObject {
    std::string type;
    std::string idname;
    float x = 0, y = 0;     // bottom-left corner
    float w = 16, h = 16;
    std::string targets;
    std::map<std::string, std::string> attributes;
    bool solid = false;
    bool visible = true;
    std::string texture;
    float mass = 0;
};

// One "P" element with a rectangle from (x, y) to (x + w, y + h).
std::string fixtureObjectXml(const FixtureObject& object);

// A level whose floor runs from x = -400 to 1200 with its top at y = 0, the start point at
// (0, 1) and the given objects after them.
std::string fixtureLevelXml(const std::vector<FixtureObject>& objects);
