#pragma once
#include <map>
#include <string>

#include "core/util/Vector.h"
#include "gameplay/GameBody.h"
#include "objects/TravelPath.h"

class TiXmlElement;

// A sliding door: triggered while fully closed, it travels by `offset` at `speed`, stays open
// for `timeopen` ms (for good when that is 0 or less) and slides back. It moves through the
// world's integration as a non-mass mover, so nothing it meets stops it.
class Door : public GameBody, public TravelPath {
public:
    Door();
    // Only for the factory's prototype.
    explicit Door(const std::string& typeName);

    // Overrides, in slot order.
    ~Door() override;
    Body* newInstance() const override;
    // Starts closing when due, and puts the door onto its goal once it has reached or passed it.
    void think(float dt) override;
    // Stops on the goal at the step that reaches it.
    void update(float dt) override;
    // GameBody's names, then "timeopen", "openoffset" and "speed".
    void setParams(const std::map<std::string, std::string>& params) override;
    // The closed position is where the level put the door, unless a save game said otherwise.
    void init() override;
    // Clip volumes do not stop a door; they still stop everything else.
    bool canCollideWith(Body* other) override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    // Opens a fully closed door; the activator does not matter.
    void trigger(GameBody* activator) override;
    bool answersTriggers() const override { return true; }

    // An offset of zero length, or a speed of 0 or less, has been reported once already.
    bool reportedNoTravel;
    bool reportedNoSpeed;

private:
    // `Door "<idname>" <problem>` to the log and the console.
    void reportDoorProblem(const std::string& problem) const;
};
