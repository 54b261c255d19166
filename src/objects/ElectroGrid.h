#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"

class IRenderer;
class TiXmlElement;
class TouchInfo;

// Sound keys of the grid: a hit, switching on, switching off.
constexpr int kGridHitSound = 37;
constexpr int kGridOnSound = 38;
constexpr int kGridOffSound = 39;
// Damage of a hit with "fatal", and how long a victim is then safe from touch hazards.
constexpr int kGridFatalDamage = 10000;
constexpr float kGridPainInterval = 100.0f;
// The player hears the grid switch only within this distance.
constexpr float kGridSwitchHearing = 512.0f;

// An electric barrier that switches itself on and off on a cycle. While on it is shown with
// glowing edges and hurts the player and the swarm drones that touch it.
class ElectroGrid : public GameBody {
public:
    ElectroGrid();
    // Only for the factory's prototype.
    explicit ElectroGrid(const std::string& typeName);
    ~ElectroGrid() override;

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // Switches once the current phase is over.
    void think(float dt) override;
    // GameBody's names, then "on", "pain", "timeon", "timeoff" and "fatal".
    void setParams(const std::map<std::string, std::string>& params) override;
    // The polygon's edges, added on top.
    void drawOverlay(IRenderer* renderer) override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    // Starts the current phase over, once per phase.
    void trigger(GameBody* activator) override;
    bool answersTriggers() const override { return true; }

    RGBAColour gridColour() const;
    RGBAColour edgeColour() const;

    bool on;
    int pain;
    // Game time of the next switch.
    float inverttime;
    // Phase lengths in ms; 0 means the grid never switches into that phase by itself.
    float timeon;
    float timeoff;
    bool wastriggered;
    bool fatal;

private:
    void paint();
};
