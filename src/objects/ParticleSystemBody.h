#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"
#include "objects/EffectToggle.h"
#include "presentation/fx/ParticleSystemObserver.h"

class ParticleSystem;
class TiXmlElement;

// How long a switched-off effect keeps its particles running out.
constexpr float kParticleBodyStopSeconds = 10.0f;

// A particle effect from the definition file, switched on and off by triggers with the same
// toggle as the pain volume. The effect stays where it started and is not attached.
class ParticleSystemBody : public GameBody, public EffectToggle, public ParticleSystemObserver {
public:
    ParticleSystemBody();
    // Only for the factory's prototype.
    explicit ParticleSystemBody(const std::string& typeName);
    // The running effect is left to run out by itself.
    ~ParticleSystemBody() override;

    Body* newInstance() const override;
    void think(float dt) override;
    // GameBody's names, then "on", "reverttimer" and "systemid".
    void setParams(const std::map<std::string, std::string>& params) override;
    // Starts the effect of a body that is on (also one loaded on from a save game).
    void init() override;
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    void trigger(GameBody* activator) override;
    bool answersTriggers() const override { return true; }

    virtual void startSystem();
    // The running effect, if any, runs out and is forgotten.
    void stopSystem();
    // A system of its own that ended by its lifetime is forgotten.
    void onSystemEnded(ParticleSystem* ended) override;

    // The particle definition id; an unknown one gives the "default" effect.
    std::string systemid;
    // Not owned; null when none runs.
    ParticleSystem* system;

private:
    // Starts or stops the effect to match `on`.
    void follow();
    // The system is still one the particle manager runs (none is deleted behind our back).
    bool systemAlive() const;
};
