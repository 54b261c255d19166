#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/util/ColourCycler.h"
#include "core/util/RGBAColour.h"
#include "core/util/Vertex.h"
#include "objects/enemies/Emplacement.h"

// A lamp sweeping a light cone between two angles, resting at each end. A player caught in
// the light and in its sight sets off the alert and fires its targets, again every retrigger
// interval while he stays lit. Nothing hurts it.
class SearchLight : public Emplacement {
public:
    SearchLight();
    // Builds a factory prototype of that type name.
    explicit SearchLight(const std::string& typeName);

    ~SearchLight() override;
    Body* newInstance() const override;
    // The watch.
    void think(float dt) override;
    // The sweep and the cone, every step.
    void update(float dt) override;
    // "startangle", "endangle", "minangle", "speed", "conewidth", "conelength",
    // "untriggertimer", "timepaused". A negative speed sweeps down first.
    void setParams(const std::map<std::string, std::string>& params) override;
    // A restored light keeps its saved angle and applies no level.
    void syncState() override;
    // The sweep begins at the start angle.
    void applyStartState() override;
    void drawOverlay(IRenderer* renderer) override;
    // Also the rest it is taking at an end ("pauseduntil") and since when it has the player
    // in its light ("targetsince"): loaded, a resting light swept on at once, and one that had
    // the player sounded its alert again.
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    // The alert on a new target, and the targets fired when the interval allows.
    void setTarget(GameBody* newTarget) override;
    void clearTarget() override;
    // The targets fired now were fired before for the player's same stay in the light:
    // targets that act once per visit, as a checkpoint's save, skip such firings.
    bool firedDuringStay() const { return firingForSighting; }

    // The cone as a triangle: apex, first corner, second corner.
    std::vector<Vector> coneTriangle() const;

    ColourCycler edgePulse;
    int startAngle;
    int endAngle;
    int minAngle;
    bool sweepingUp;
    // Degrees per second.
    float speed;
    float currentAngle;
    float coneWidth;
    float coneLength;
    Vertex firstCorner;
    Vertex secondCorner;
    Vertex farCentre;
    Vertex apex;
    float retriggerInterval;
    float nextTriggerTime;
    float pauseTime;
    float pausedUntil;
    RGBAColour idleLineColour;
    RGBAColour alertLineColour;
    RGBAColour idleEdgeColour;
    RGBAColour alertEdgeColour;
    RGBAColour edgeColour;
    RGBAColour apexColour;
    // Point into the fields above, for the renderer's fan.
    std::vector<Vertex*> conePoints;
    std::vector<RGBAColour*> coneColours;
    bool firingForSighting = false;

    static constexpr float kWatchRange = 512.0f;
    // Angles beyond this many degrees are held there.
    static constexpr int kMaxAngle = 36000;
};
