#pragma once
#include <string>

// One entry of "data/adventures/": its name, the level it starts on, its description and the
// cut-scene that may open it.
class Adventure {
public:
    virtual ~Adventure();
    // Reads the root element's attributes from the file on disk; false (and a message naming
    // the file) when it cannot be read, is not well-formed or holds no element.
    virtual bool load(const std::string& path);

    std::string name;
    std::string startLevel;
    std::string description;
    // Optional ("introscene"): a cut-scene played before the first level; its end loads it.
    std::string introScene;
};
