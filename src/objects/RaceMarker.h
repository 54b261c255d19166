#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"
#include "objects/TriggerArming.h"

class DefaultGameplay;
class TiXmlElement;

// Pictures of a race marker: its own while idle, red checkers while armed, plain checkers
// again once it disarms.
extern const char* const kCheckersImage;
extern const char* const kCheckersRedImage;

// What the race markers share: the arming fields with their level keys and saved attributes,
// and the think that shows red checkers while armed. The kinds differ only in what their
// touch does.
class RaceMarker : public GameBody, public TriggerArming {
public:
    RaceMarker();
    ~RaceMarker() override;

    // Tells the level's author of "targets" given to it: it never fires them.
    void init() override;
    // Red checkers while armed, plain checkers at the moment it disarms.
    void think(float dt) override;
    // GameBody's names, then "untriggertimer" and "triggeronce".
    void setParams(const std::map<std::string, std::string>& params) override;
    // GameBody's attributes, then "triggered", "untriggertime", "lasttouch" and
    // "lasttouchsteps".
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;

protected:
    // The think above; true when the marker disarmed just now.
    bool showArmedAndDisarm();
    // Nothing happens while armed, and only the player's touch counts.
    bool readyFor(TouchInfo* info) const;
    // What a touch of the player is to the markers whose arrival announces something: at a
    // disarmed marker it arms it; once he arrives, and again each time it has disarmed while he
    // stays on it. Those markers announce once per visit instead of at every disarm.
    enum class Visit { None, Arrives, Rearms };
    Visit playerVisit(TouchInfo* info);
};

// The installed race rules, or null when the rules are of another kind (nothing to call).
DefaultGameplay* raceRules();
