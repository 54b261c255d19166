/*
 * Switches to the named sky when the player touches the strip, using the trigger state of its base
 * class to keep repeated touches from switching again. The name comes from the level parameters
 * and goes to the sky manager unchecked.
 */
#include "objects/SkyTransition.h"

#include "core/app/Game.h"
#include "core/util/StringUtil.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameplaySingleton.h"
#include "presentation/fx/SkyManager.h"

SkyTransition::SkyTransition()
{
    type = "skytransition";
}

SkyTransition::SkyTransition(const std::string& typeName) : SkyTransition()
{
    type = typeName;
}

SkyTransition::~SkyTransition() = default;

Body* SkyTransition::newInstance() const
{
    return new SkyTransition();
}

void SkyTransition::onTouch(TouchInfo* info)
{
    if (triggered || !info || !isPlayerBody(info->other))
        return;
    // Arms before the manager is looked up, so the touch counts even when there is no sky manager.
    arm();
    Game* game = gameplayGame();
    if (SkyManager* manager = game ? game->getSkyManager() : nullptr)
        manager->switchSkyByName(sky);
}

void SkyTransition::setParams(const std::map<std::string, std::string>& params)
{
    Trigger::setParams(params);
    for (const auto& param : params) {
        if (compareNoCase(param.first, "sky") == 0)
            sky = param.second;
    }
}
