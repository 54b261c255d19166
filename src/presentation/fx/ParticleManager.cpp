/*
 * Owns the particle definitions and the running systems, and steps, culls and draws those systems.
 * Definitions are stored by id; createSystem looks one up, picks a class by the same id and
 * appends the new system to the list. advance cuts elapsed time into fixed steps for update, which
 * deletes each system that ends after telling its observers. Systems point at their definitions
 * without owning them, so a definition has to outlive every system made from it.
 */
#include "presentation/fx/ParticleManager.h"

#include <GL/gl.h>
#include <tinyxml.h>

#include <iostream>

#include "core/resources/FileOps.h"
#include "core/resources/ResourceManager.h"
#include "core/util/Plane.h"
#include "core/util/Vector.h"
#include "presentation/fx/LightningParticleSystem.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/ParticleSystemParams.h"
#include "presentation/fx/PlasmaParticleSystem.h"
#include "presentation/fx/RailParticleSystem.h"
#include "presentation/fx/TextParticleSystem.h"
#include "presentation/fx/TracerParticleSystem.h"
#include "presentation/render/Frustum.h"
#include "presentation/render/IRenderer.h"

ParticleManager::ParticleManager() : nextSerial(0), renderer(nullptr) {}

ParticleManager::~ParticleManager()
{
    shutdown();
}

void ParticleManager::init()
{
    // createSystem falls back on this entry; without it an unknown id would give a null pointer.
    addDefaultDefinition();
}

void ParticleManager::deleteSystems()
{
    // Observers are not told here, so anyone holding a pointer to a system has to drop it on their
    // own.
    for (ParticleSystem* system : systems)
        delete system;
    systems.clear();
}

void ParticleManager::shutdown()
{
    // Systems go first because they point at definitions. All containers are left empty, so the
    // destructor can run this again after an explicit call.
    deleteSystems();
    for (auto& entry : definitions)
        delete entry.second;
    definitions.clear();
    for (ParticleSystemParams* definition : retiredDefinitions)
        delete definition;
    retiredDefinitions.clear();
}

// Takes ownership of the definition. A later one with the same id replaces the earlier, for new
// systems only.
void ParticleManager::storeDefinition(ParticleSystemParams* definition)
{
    auto found = definitions.find(definition->id);
    if (found == definitions.end()) {
        definitions[definition->id] = definition;
        return;
    }
    ParticleSystemParams* old = found->second;
    found->second = definition;
    // A live system may still point at the old one.
    bool inUse = false;
    for (ParticleSystem* system : systems) {
        if (system->params == old) {
            inUse = true;
            break;
        }
    }
    // A retired definition can no longer be found by id and is kept until shutdown, even if its
    // last system ends sooner.
    if (inUse)
        retiredDefinitions.push_back(old);
    else
        delete old;
}

void ParticleManager::addDefaultDefinition()
{
    ParticleSystemParams* d = new ParticleSystemParams();
    // A definition of the same id read from a file takes this one's place.
    d->id = "default";
    d->texture = "particles/defaultparticle.tga";
    d->flowRate = 50;
    d->initialParticles = 0;
    d->maxParticles = 32;
    d->vel.setXYZ(5, 5, 0);
    d->colour.setRGBA(255, 255, 255, 255);
    d->dimension.setWHD(8, 8, 0);
    d->endDimension.setWHD(8, 8, 0);
    d->systemLifeTime = 2;
    d->particleLifeTime = 1;
    d->blendMode = 1;
    d->generationShape = "point";
    d->glowSteps = 1;
    storeDefinition(d);
}

void ParticleManager::loadDefinitions(const std::string& path)
{
    std::string nativePath = toNativePath(path);
    TiXmlDocument document;
    if (!loadXmlDocument(document, nativePath)) {
        std::cout << "Could not load particle defs file: " << nativePath << std::endl;
        return;
    }
    TiXmlElement* root = document.FirstChildElement();
    // A document without a root element adds nothing and is not reported.
    if (!root)
        return;
    for (TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
        ParticleSystemParams* definition = new ParticleSystemParams();
        // The id has to be read before storing, as it is the key.
        definition->readFrom(element, nativePath);
        storeDefinition(definition);
    }
}

ParticleSystemParams* ParticleManager::findDefinition(const std::string& id)
{
    auto found = definitions.find(id);
    return found == definitions.end() ? nullptr : found->second;
}

// The manager keeps ownership of the returned system and deletes it once it ends, so callers must
// not delete it or hold the pointer past that point.
ParticleSystem* ParticleManager::createSystem(const std::string& id)
{
    ParticleSystemParams* definition = findDefinition(id);
    if (!definition) {
        // Once per id: effects ask for their definition many times a second.
        if (reportedMissing.insert(id).second)
            std::cout << "Couldn't find particle def " << id << ", falling back to default" << std::endl;
        definition = findDefinition("default");
        if (!definition)
            return nullptr;
    }
    // The class follows the id asked for, the look the definition found.
    ParticleSystem* system = newSystemFor(id);
    // The serial grows with each system, so it tells a new system from a deleted one whose address
    // it happens to reuse.
    system->serial = nextSerial++;
    system->params = definition;
    // These values are filled in before init, so that init already finds the definition and its
    // limits in place.
    system->lifeTime = definition->systemLifeTime;
    system->maxParticles = definition->maxParticles;
    system->init();
    systems.push_back(system);
    return system;
}

// Names are matched exactly; any other id gets the plain system. Asking for "rail" with no such
// definition still gives a rail system, with the default look.
ParticleSystem* ParticleManager::newSystemFor(const std::string& id)
{
    if (id == "rail")
        return new RailParticleSystem(renderer);
    if (id == "tracer")
        return new TracerParticleSystem(renderer);
    if (id == "lightning")
        return new LightningParticleSystem(renderer);
    if (id == "plasma")
        return new PlasmaParticleSystem(renderer);
    if (id == "text")
        return new TextParticleSystem(renderer);
    return new ParticleSystem(renderer);
}

int ParticleManager::countParticles()
{
    int total = 0;
    for (ParticleSystem* system : systems)
        total += system->aliveCount;
    return total;
}

bool ParticleManager::isOutsideFrustum(const Frustum* frustum, const Vector& point)
{
    if (!frustum)
        return false;
    for (const Plane* plane : frustum->planes) {
        // A point is outside as soon as it lies behind one plane. With normal (1, 0, 0) and
        // distance 10, x = 4 gives 4 - 10 = -6, which is outside. Only the point counts, not the
        // size of what is drawn there.
        if (plane && plane->normal.dot(point) - plane->distance < 0)
            return true;
    }
    return false;
}

bool ParticleManager::isOutsideView(const Frustum* frustum, const ParticleSystem* system)
{
    const Vector& a = system->origin;
    const Vector& b = system->endPoint;
    if (!frustum || !system->spansEndpoints())
        return isOutsideFrustum(frustum, a);
    for (const Plane* plane : frustum->planes) {
        // Both ends must be behind the same plane. Ends behind different planes may still have the
        // middle of the beam in view, so such a system is kept.
        if (plane && plane->normal.dot(a) - plane->distance < 0 && plane->normal.dot(b) - plane->distance < 0)
            return true;
    }
    return false;
}

void ParticleManager::update(float dt, IRenderer* view)
{
    const Frustum* frustum = view ? view->frustum() : nullptr;
    // By index: observers of an ending system may append new ones, which are stepped too.
    for (std::size_t i = 0; i < systems.size();) {
        ParticleSystem* system = systems[i];
        // Each system's step waits on memory when there are many; have the next ones on their
        // way meanwhile (the one after next only its own fields, which the prefetch of the
        // next one's particles reads a step later). This one's step asks for the next one's
        // first particles as it ends; those a short step does not reach are asked for now.
        if (i + 2 < systems.size())
            systems[i + 2]->prefetchFields();
        ParticleSystem* next = i + 1 < systems.size() ? systems[i + 1] : nullptr;
        if (next)
            next->prefetchParticles(ParticleSystem::prefetchAhead - system->aliveCount);
        system->setFollowing(next);
        // An inactive system stays in the list, neither stepped nor deleted, until it is made
        // active again or all systems are deleted.
        if (!system->active) {
            ++i;
            continue;
        }
        // A system out of view may get a reduced step, but only while its last full one is at most
        // 0.1 s old by its own clock. Past that it gets a full step even out of view.
        bool skip = system->cullable && system->visible && system->clock - system->lastFullStep <= 0.1f &&
                    isOutsideView(frustum, system);
        if (system->update(dt, skip)) {
            ++i;
            continue;
        }
        // Observers are told while the system still exists, so they can read it and let go of
        // their pointers.
        system->notifyObservers();
        // Observers may have made new systems; they are appended, so this one is still at i.
        systems.erase(systems.begin() + static_cast<std::ptrdiff_t>(i));
        // The index stays put, because the erase moved the next system into this slot.
        delete system;
    }
}

int ParticleManager::advance(float& accumulator, IRenderer* view)
{
    int steps = 0;
    // The remainder stays in the accumulator for the next call: two and a half steps' worth of
    // time runs two steps and leaves half of one. A long frame is caught up in full, with as many
    // steps as it takes.
    while (accumulator >= stepSeconds) {
        update(stepSeconds, view);
        accumulator -= stepSeconds;
        ++steps;
    }
    return steps;
}

void ParticleManager::draw(IRenderer* view)
{
    if (!view)
        return;
    const Frustum* frustum = view->frustum();
    view->enableBlend(true);
    view->enableTexturing(true);
    // Particles do not write depth, so they cannot cut holes into one another whatever order they
    // are drawn in.
    glDepthMask(GL_FALSE);
    for (ParticleSystem* system : systems) {
        if (!system->visible)
            continue;
        // The same test as in update, so beams with one end out of view stay visible.
        if (system->cullable && isOutsideView(frustum, system))
            continue;
        system->draw();
    }
    glDepthMask(GL_TRUE);
    // Systems may leave additive blending on, so alpha blending is set for whatever is drawn next.
    view->blendAlpha();
}

void ParticleManager::reloadTextures(IRenderer* view)
{
    for (ParticleSystem* system : systems)
        system->reloadTexture(view);
}

void ParticleManager::destroyAllSystems()
{
    deleteSystems();
}
