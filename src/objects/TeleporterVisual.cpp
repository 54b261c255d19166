/*
 * Plays a single effect burst at its own position during set-up; beyond that the class just sets
 * its kind and flags and leaves the rest to GameBody.
 */
#include "objects/TeleporterVisual.h"

#include "objects/LevelObjectValues.h"

TeleporterVisual::TeleporterVisual()
{
    type = "teleportervisual";
    bodyKind = kTeleporterVisualBodyKind;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

TeleporterVisual::TeleporterVisual(const std::string& typeName) : TeleporterVisual()
{
    type = typeName;
}

TeleporterVisual::~TeleporterVisual() = default;

Body* TeleporterVisual::newInstance() const
{
    return new TeleporterVisual();
}

void TeleporterVisual::init()
{
    GameBody::init();
    burstEffectAt("teleporter", pos);
}
