/*
 * Owns the loaded skies and the black fade shown after a switch. Skies are found by path, and at
 * most one of them is current; it is the only one drawn, with the fade over it. A sky has to be
 * loaded before switchSky can select it.
 */
#include "presentation/fx/SkyManager.h"

#include <algorithm>
#include <iostream>

#include "presentation/fx/BaseSky.h"
#include "presentation/fx/OverlayEffect.h"
#include "presentation/fx/SimpleFadeOverlay.h"

namespace {

const char* const skyDirectory = "data/sky/";
const float fadeSeconds = 1.0f;

} // namespace

SkyManager::SkyManager() : currentSky(nullptr), fadeOverlay(nullptr), occluders(nullptr) {}

SkyManager::~SkyManager()
{
    unloadAll();
    deleteFade();
}

void SkyManager::addHardcodedSkies()
{
    builtinSkies.push_back("data/sky/hcsky1.xml");
    builtinSkies.push_back("data/sky/hcsky2.xml");
}

std::string SkyManager::pathForName(const std::string& name)
{
    // A full path is returned as it is, so callers may pass either form; "desert" becomes
    // "data/sky/desert.xml".
    if (name.compare(0, std::string(skyDirectory).size(), skyDirectory) == 0)
        return name;
    return skyDirectory + name + ".xml";
}

BaseSky* SkyManager::findSky(const std::string& path) const
{
    for (BaseSky* sky : skies) {
        if (sky->path == path)
            return sky;
    }
    return nullptr;
}

bool SkyManager::loadHardcodedSky(const std::string&)
{
    return true;
}

bool SkyManager::loadSky(const std::string& path)
{
    if (std::find(builtinSkies.begin(), builtinSkies.end(), path) != builtinSkies.end())
        return loadHardcodedSky(path);
    if (findSky(path))
        return true;
    BaseSky* sky = new BaseSky();
    if (!sky->load(path)) {
        // insert reports true only for a path not yet in the set, so a sky that keeps failing is
        // tried on each call but printed once.
        if (reportedFailures.insert(path).second)
            std::cout << sky->loadError << std::endl;
        delete sky;
        return false;
    }
    skies.push_back(sky);
    // The first sky loaded becomes current at once, without a fade.
    if (!currentSky) {
        currentSky = sky;
        currentSky->activate();
    }
    return true;
}

void SkyManager::switchSky(const std::string& path)
{
    // Switching to the current sky would otherwise restart it and flash black.
    if (currentSky && currentSky->path == path)
        return;
    BaseSky* sky = findSky(path);
    if (!sky) {
        std::cout << "Tried to switch to a sky which hasn't been loaded: " << path << std::endl;
        return;
    }
    if (currentSky)
        currentSky->deactivate();
    currentSky = sky;
    currentSky->activate();
    // A fade may still be running from the last switch; it is freed before the pointer is
    // overwritten.
    deleteFade();
    fadeOverlay = SimpleFadeOverlay::fadeFromBlack(fadeSeconds);
}

bool SkyManager::loadSkyByName(const std::string& name)
{
    return loadSky(pathForName(name));
}

void SkyManager::switchSkyByName(const std::string& name)
{
    switchSky(pathForName(name));
}

void SkyManager::unloadAll()
{
    for (BaseSky* sky : skies)
        delete sky;
    skies.clear();
    // currentSky points at one of the skies just deleted. Cleared, it also lets the next loadSky
    // choose a new current sky.
    currentSky = nullptr;
}

void SkyManager::deleteFade()
{
    delete fadeOverlay;
    fadeOverlay = nullptr;
}

void SkyManager::forgetParticleSystems()
{
    for (BaseSky* sky : skies)
        sky->forgetSystems();
}

void SkyManager::restartEmitters()
{
    if (!currentSky)
        return;
    // Pruning comes first so that the test sees only what remains; activating while systems are
    // left would add a second set.
    currentSky->pruneSystems();
    if (currentSky->liveSystems.empty())
        currentSky->activate();
}

void SkyManager::draw(IRenderer* renderer, const Vector& camera, const Vector& playerPoint, float dt)
{
    if (currentSky) {
        // Handed over on every draw, since the current sky can change between frames.
        currentSky->occluders = occluders;
        currentSky->draw(renderer, camera, playerPoint, dt);
    }
    if (fadeOverlay) {
        fadeOverlay->draw(renderer, dt);
        // Tested after drawing, so even a fade of no length is seen for one frame before it is
        // deleted.
        if (!fadeOverlay->alive)
            deleteFade();
    }
}
