#include "objects/Teleporter.h"

#include "core/util/StringUtil.h"
#include "core/world/TouchInfo.h"
#include "objects/JumpPad.h"
#include "objects/LevelObjectValues.h"

namespace {
const int kSoundTeleport = 19;
}

Teleporter::Teleporter() : changevelocity(false)
{
    type = "teleporter";
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

Teleporter::Teleporter(const std::string& typeName) : Teleporter()
{
    type = typeName;
}

Teleporter::~Teleporter() = default;

Body* Teleporter::newInstance() const
{
    return new Teleporter();
}

void Teleporter::setParams(const std::map<std::string, std::string>& levelParams)
{
    GameBody::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "changevelocity") == 0)
            changevelocity = parseBool(entry.second.c_str());
        else if (compareNoCase(entry.first, "exitvelocity") == 0)
            readBoundedVector(entry.second, exitvelocity, kLevelSpeedLimit);
    }
}

void Teleporter::init()
{
    GameBody::init();
    bodyKind = kLauncherBodyKind;
}

Body* Teleporter::destination() const
{
    // Bodies that leave the level drop out of the list; one already marked for removal is
    // as good as gone, so nobody is sent to where it was.
    if (targetBodies.empty() || !targetBodies.front() || targetBodies.front()->cancleanup)
        return nullptr;
    return targetBodies.front();
}

void Teleporter::onTouch(TouchInfo* info)
{
    Body* toucher = info ? info->other : nullptr;
    Body* exit = destination();
    if (!toucher || !exit || toucher == this)
        return;
    const Vector to = exit->pos;

    burstEffectAt("itemrespawn2", toucher->pos);
    burstEffectAt("itemrespawn2", to);
    // Current, previous and render positions at once, so the move is not drawn as a flight.
    toucher->setPosition(to);
    // Later contacts of this step test the corners where the body now is.
    Body::updateWorldVertices(toucher);
    if (changevelocity)
        toucher->vel.setXYZ(exitvelocity.x, exitvelocity.y, exitvelocity.z);
    playLevelSound(kSoundTeleport, renderpos);
    playLevelSound(kSoundTeleport, to);
}
