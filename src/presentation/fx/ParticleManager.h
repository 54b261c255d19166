#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

class Frustum;
class IRenderer;
class ParticleSystem;
class ParticleSystemParams;
class Vector;

// Owns every particle definition and every live particle system. Game code asks for a system
// by definition id and never deletes it; the manager deletes it once it has ended, after telling
// its observers.
class ParticleManager {
public:
    // Length of one particle step.
    static constexpr float stepSeconds = 1.0f / 120.0f;

    ParticleManager();
    // Same as shutdown().
    virtual ~ParticleManager();
    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    virtual void init();
    // Deletes every system (telling no observer) and every definition.
    virtual void shutdown();
    // Stores the built-in "default" definition, replacing a stored one.
    virtual void addDefaultDefinition();
    // Reads a definition file; definitions stored so far stay when it cannot be read.
    virtual void loadDefinitions(const std::string& path);
    // A new, started system from the definition of that id, or of "default" when there is
    // none (reported once per id). Null only when "default" is missing too. Keeps ownership.
    virtual ParticleSystem* createSystem(const std::string& id);
    // A new, not yet started object of the class that serves the id.
    virtual ParticleSystem* newSystemFor(const std::string& id);
    virtual int countParticles();
    // One particle step; systems that have ended are reported to their observers and deleted.
    virtual void update(float dt, IRenderer* renderer);
    virtual void draw(IRenderer* renderer);
    // After the renderer dropped its textures.
    virtual void reloadTextures(IRenderer* renderer);
    // Level unload: deletes every live system without telling observers.
    virtual void destroyAllSystems();

    // Runs update(stepSeconds) while the accumulator holds a whole step, taking each step off
    // it; returns the number of steps run.
    int advance(float& accumulator, IRenderer* renderer);

    // The program's renderer, handed to systems made from now on (image binding, drawing).
    void setRenderer(IRenderer* value) { renderer = value; }
    IRenderer* getRenderer() const { return renderer; }
    // Null when no definition has that id.
    ParticleSystemParams* findDefinition(const std::string& id);

    // A point on a plane counts as inside. A null frustum holds everything.
    static bool isOutsideFrustum(const Frustum* frustum, const Vector& point);
    // Whether a system cannot be seen: its origin outside the view, or for a beam both ends
    // beyond the same side of it, so a beam from off screen into the view still shows.
    static bool isOutsideView(const Frustum* frustum, const ParticleSystem* system);

    // In creation order. Contiguous, so a step over many systems does not chase list links.
    std::vector<ParticleSystem*> systems;
    std::map<std::string, ParticleSystemParams*> definitions;
    int nextSerial;

private:
    void storeDefinition(ParticleSystemParams* definition);
    void deleteSystems();

    IRenderer* renderer;
    // Definitions replaced while a live system still pointed at them; freed at shutdown.
    std::vector<ParticleSystemParams*> retiredDefinitions;
    // Ids already reported missing.
    std::set<std::string> reportedMissing;
};

extern ParticleManager particleManager;
