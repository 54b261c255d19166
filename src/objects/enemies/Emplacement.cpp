#include "objects/enemies/Emplacement.h"

#include "gameplay/CombatHelpers.h"
#include "objects/LevelObjectValues.h"
#include "presentation/render/IRenderer.h"

Emplacement::Emplacement(const std::string& typeName) : EnemyBase(typeName)
{
    bHasGlow = false;
    aimDirection.setXYZ(-1.0f, 0.0f, 0.0f);
    health = 100;
}

void Emplacement::onTargetAcquired()
{
    playSoundHere(kAlertSound);
}

void Emplacement::spawnDeathEffects()
{
    explode(*this);
}

void Emplacement::showImage(const char* image)
{
    if (texture != image)
        setTexture(image);
}

void Emplacement::explode(GameBody& body)
{
    if (!body.showdamage)
        return;
    startParticleSystemAt("explosionshock", raised(body.pos, 0.1f));
    startParticleSystemAt("explosionfire", raised(body.pos, 0.2f));
    startParticleSystemAt("explosionspark", raised(body.pos, 0.2f));
    playLevelSound(kExplosionSound, body.pos);
}

void Emplacement::restoreDrawState(IRenderer* renderer)
{
    renderer->blendAlpha();
    renderer->enableTexturing(true);
    renderer->colour4ub(255, 255, 255, 255);
}
