#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"

// Declares, when the level starts, the skies the level uses and the one shown first.
class SkyInfo : public GameBody {
public:
    SkyInfo();
    // Only for the factory's prototype.
    explicit SkyInfo(const std::string& typeName);
    ~SkyInfo() override;

    Body* newInstance() const override;
    // GameBody's names, then "skies" (names separated by commas) and "initialsky".
    void setParams(const std::map<std::string, std::string>& params) override;
    // Forgets the previous level's skies, loads this level's and shows the initial one.
    void init() override;

    std::string skies;
    std::string initialsky;
};
