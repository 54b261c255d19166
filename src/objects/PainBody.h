#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"
#include "objects/EffectToggle.h"

class TiXmlElement;
class TouchInfo;

// How long a victim of a pain volume is safe from every touch hazard after a hit.
constexpr float kPainBodyInterval = 100.0f;

// A damage volume switched by triggers: while on, every game object touching it is hurt.
// A trigger flips it; after "reverttimer" ms it flips back (never, without one), and until
// then further triggers are ignored.
class PainBody : public GameBody, public EffectToggle {
public:
    PainBody();
    // Only for the factory's prototype.
    explicit PainBody(const std::string& typeName);
    ~PainBody() override;

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // Flips back once the revert time has passed.
    void think(float dt) override;
    // GameBody's names, then "on", "reverttimer" and "pain".
    void setParams(const std::map<std::string, std::string>& params) override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    void trigger(GameBody* activator) override;
    bool answersTriggers() const override { return true; }

    // Damage of one hit.
    int pain;
};
