/*
 * Sets up the sky manager for a level and carries the sky on screen through a save. setParams
 * stores the names, which init then uses to fill the manager, so the parameters must be set first.
 * After a load, readState only remembers the saved sky and syncState switches to it, which works
 * only once init has loaded the list.
 */
#include "objects/SkyInfo.h"

#include <vector>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "gameplay/GameplaySingleton.h"
#include "presentation/fx/BaseSky.h"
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
    // Must come before the loads below, or it would throw out this level's skies as well.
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

void SkyInfo::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    if (!custom)
        return;
    const char* sky = custom->Attribute("currentsky");
    // A save without the attribute leaves this empty, and syncState then keeps the sky that init
    // chose.
    savedSky = sky ? sky : "";
}

void SkyInfo::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    if (!custom)
        return;
    Game* game = gameplayGame();
    SkyManager* manager = game ? game->getSkyManager() : nullptr;
    // Saves the path, not the name from the level's list; syncState looks it up and switches by
    // that same path.
    if (manager && manager->currentSky)
        setStringAttribute(custom, "currentsky", manager->currentSky->path);
}

void SkyInfo::syncState()
{
    GameBody::syncState();
    Game* game = gameplayGame();
    SkyManager* manager = game ? game->getSkyManager() : nullptr;
    // Only a sky the level still lists: an edited save names nothing else.
    if (manager && !savedSky.empty() && manager->findSky(savedSky))
        manager->switchSky(savedSky);
    // Used once: a later syncState must not pull the level back to the saved sky after a
    // transition has changed it.
    savedSky.clear();
}
