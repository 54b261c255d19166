#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"

class TiXmlElement;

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
    // GameBody's attributes, then "currentsky": the sky on screen when the game was saved,
    // which a load shows again instead of the level's first one.
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    void syncState() override;

    std::string skies;
    std::string initialsky;
    // Read from a save; shown once the level's skies are loaded.
    std::string savedSky;
};
