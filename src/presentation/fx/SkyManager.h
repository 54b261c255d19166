#pragma once
#include <set>
#include <string>
#include <vector>

#include "core/util/Vector.h"

class BaseSky;
class IRenderer;
class OverlayEffect;
class QuadTree;

// Owns the loaded skies, knows the one that is drawn and switches between them behind a
// one-second fade from black. Sky names N stand for "data/sky/" + N + ".xml".
class SkyManager {
public:
    SkyManager();
    virtual ~SkyManager();
    SkyManager(const SkyManager&) = delete;
    SkyManager& operator=(const SkyManager&) = delete;

    // A sky that is not loaded is reported and the current one stays.
    virtual void switchSky(const std::string& path);
    // True when the sky is loaded now (or already was, or is a built-in name). The first sky
    // loaded while none is current becomes current, without a fade. A file that cannot be used
    // is reported once per run.
    virtual bool loadSky(const std::string& path);
    virtual void switchSkyByName(const std::string& name);
    virtual bool loadSkyByName(const std::string& name);
    // Built-in names load without a file and make no sky.
    virtual bool loadHardcodedSky(const std::string& path);
    // No sky is loaded or current afterwards; a running fade goes on.
    virtual void unloadAll();
    virtual void draw(IRenderer* renderer, const Vector& camera, const Vector& playerPoint, float dt);

    void addHardcodedSkies();
    // The particle manager deleted every system without telling the skies (a level unload).
    void forgetParticleSystems();
    // After a level load: a current sky whose systems the unload took starts them again.
    void restartEmitters();
    void deleteFade();
    BaseSky* findSky(const std::string& path) const;
    // "data/sky/" + name + ".xml", or the name itself when it already starts with "data/sky/".
    static std::string pathForName(const std::string& name);

    std::vector<std::string> builtinSkies;
    std::vector<BaseSky*> skies;
    BaseSky* currentSky;
    OverlayEffect* fadeOverlay;
    // Not owned: the level bodies that hide a lens flare; handed to every sky loaded.
    QuadTree* occluders;
    // Sky files already reported as unusable, so a level that asks again stays quiet.
    std::set<std::string> reportedFailures;
};
