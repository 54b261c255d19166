/*
 * Runs at most one particle effect for the body and keeps it in step with the toggle: init, a
 * trigger and the timed revert can each lead to startSystem or stopSystem. The particle manager
 * holds the running systems, so the body keeps a plain pointer, looks it up in the manager's list
 * before stopping or detaching from it, and observes the system to forget it when it ends.
 */
#include "objects/ParticleSystemBody.h"

#include <algorithm>

#include <tinyxml.h>

#include "core/util/StringUtil.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"

ParticleSystemBody::ParticleSystemBody() : system(nullptr)
{
    type = "particlesystembody";
    thinks = true;
    thinkInterval = 200.0f;
    textured = false;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

ParticleSystemBody::ParticleSystemBody(const std::string& typeName) : ParticleSystemBody()
{
    type = typeName;
}

ParticleSystemBody::~ParticleSystemBody()
{
    // The effect may outlive the body; it must not call back into it.
    if (systemAlive())
        system->removeObserver(this);
    system = nullptr;
}

Body* ParticleSystemBody::newInstance() const
{
    return new ParticleSystemBody();
}

void ParticleSystemBody::setParams(const std::map<std::string, std::string>& params)
{
    GameBody::setParams(params);
    readToggleParams(params);
    for (const auto& param : params) {
        if (compareNoCase(param.first, "systemid") == 0)
            systemid = param.second;
    }
}

void ParticleSystemBody::init()
{
    GameBody::init();
    if (on)
        startSystem();
}

bool ParticleSystemBody::systemAlive() const
{
    // Only the address is compared and `system` is not dereferenced, so the question can be asked
    // even after the system has left the manager's list.
    return system &&
           std::find(particleManager.systems.begin(), particleManager.systems.end(), system) != particleManager.systems.end();
}

void ParticleSystemBody::startSystem()
{
    // Never two effects from one body.
    stopSystem();
    system = particleManager.createSystem(systemid);
    if (!system)
        return;
    const Vector at(pos.x, pos.y, pos.z + 0.2f);
    system->setEndpoints(at, at);
    system->emitInitialBurst();
    system->addObserver(this);
}

void ParticleSystemBody::stopSystem()
{
    if (systemAlive()) {
        system->stopAfter(kParticleBodyStopSeconds);
        system->removeObserver(this);
    }
    system = nullptr;
}

void ParticleSystemBody::onSystemEnded(ParticleSystem* ended)
{
    // Only the end of the current effect clears the pointer; the end of another one must not make
    // the body lose track of what it runs now.
    if (ended == system)
        system = nullptr;
}

void ParticleSystemBody::follow()
{
    if (on)
        startSystem();
    else
        stopSystem();
}

void ParticleSystemBody::trigger(GameBody*)
{
    // Only a flip is followed: calling follow() without one while on would stop the running effect
    // and start a new burst.
    if (toggle())
        follow();
}

void ParticleSystemBody::think(float)
{
    if (revertIfDue())
        follow();
}

void ParticleSystemBody::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    readToggleState(custom);
}

void ParticleSystemBody::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    writeToggleState(custom);
}
