#include "objects/SkyInfo.h"

#include <vector>

#include "core/app/Game.h"
#include "core/util/StringUtil.h"
#include "gameplay/GameplaySingleton.h"
#include "presentation/fx/SkyManager.h"

SkyInfo::SkyInfo()
{
    type = "skyinfo";
    thinks = true;
    thinkInterval = 200.0f;
    textured = false;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

SkyInfo::SkyInfo(const std::string& typeName) : SkyInfo()
{
    type = typeName;
}

SkyInfo::~SkyInfo() = default;

Body* SkyInfo::newInstance() const
{
    return new SkyInfo();
}

void SkyInfo::setParams(const std::map<std::string, std::string>& params)
{
    GameBody::setParams(params);
    for (const auto& param : params) {
        if (compareNoCase(param.first, "skies") == 0)
            skies = param.second;
        else if (compareNoCase(param.first, "initialsky") == 0)
            initialsky = param.second;
    }
}

void SkyInfo::init()
{
    GameBody::init();
    Game* game = gameplayGame();
    SkyManager* manager = game ? game->getSkyManager() : nullptr;
    if (!manager)
        return;
    manager->unloadAll();
    std::vector<std::string> names;
    tokenize(skies, ",", names);
    for (const std::string& name : names)
        manager->loadSkyByName(name);
    // No initial sky named: the first one that loaded stays, without a message about a sky
    // called "".
    if (!initialsky.empty())
        manager->switchSkyByName(initialsky);
}
