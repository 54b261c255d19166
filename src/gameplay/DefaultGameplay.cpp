#include "gameplay/DefaultGameplay.h"

#include <tinyxml.h>

#include <algorithm>
#include <iostream>

#include "core/app/Game.h"
#include "core/app/LevelFile.h"
#include "core/app/GameResourceBundle.h"
#include "core/console/Console.h"
#include "core/console/GameVar.h"
#include "core/util/Bounds.h"
#include "core/util/StringUtil.h"
#include "core/world/Body.h"
#include "core/world/QuadTree.h"
#include "gameplay/GameplayInput.h"
#include "gameplay/GameplaySingleton.h"
#include "gameplay/Player.h"
#include "gameplay/weapons/LightningWeapon.h"
#include "gameplay/weapons/WeaponDefinitions.h"
#include "gameplay/weapons/WeaponMappings.h"
#include "objects/GameBodyFactory.h"
#include "objects/RaceBlock.h"
#include "objects/SpawnPoint.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"

namespace {

const int announceCentre = 8;

} // namespace

DefaultGameplay::DefaultGameplay() = default;

DefaultGameplay::~DefaultGameplay()
{
    delete bodyFactory;
    bodyFactory = nullptr;
    // The singleton may outlive these rules; it must not keep pointing into them.
    if (GameplaySingleton* singleton = GameplaySingleton::existing()) {
        if (singleton->gameplay == this)
            singleton->gameplay = nullptr;
        if (singleton->hud == &hud)
            singleton->hud = nullptr;
    }
}

bool DefaultGameplay::init(GameResourceBundle* resources)
{
    std::cout << "============ INIT GAMEPLAY ============" << std::endl;

    initWeaponMappings();

    // A second init must not add a second set of items to the same HUD.
    if (hud.items.empty())
        hud.createItems();
    hud.resize(screenWidth, screenHeight);

    // A second init keeps the factory: the Game's own factory falls back to it.
    if (!bodyFactory) {
        bodyFactory = new GameBodyFactory();
        bodyFactory->registerPrototypes();
    }

    GameplaySingleton* singleton = GameplaySingleton::instance();
    if (singleton->resources != resources) {
        delete singleton->resources;
        singleton->resources = resources;
    }
    singleton->hud = &hud;
    singleton->gameplay = this;
    // Rules installed after the player exists take over the Game's player.
    if (resources && resources->player && !player)
        player = dynamic_cast<Player*>(resources->player);

    drawTimerVar = getGameVar("drawtimer");
    maxGibsVar = getGameVar("maxgibs");

    registerGameRuleCommands();

    loadWeaponDefinitions();
    return true;
}

bool DefaultGameplay::shutdown()
{
    delete bodyFactory;
    bodyFactory = nullptr;
    if (GameplaySingleton* singleton = GameplaySingleton::existing()) {
        // Rules that are no longer installed leave the installed ones their singleton.
        if (!singleton->gameplay || singleton->gameplay == this)
            GameplaySingleton::destroy();
    }
    std::cout << "============ SHUTDOWN GAMEPLAY ============" << std::endl;
    return true;
}

Body* DefaultGameplay::createBody(const std::string& type)
{
    if (!bodyFactory)
        return nullptr;
    Body* body = bodyFactory->create(type);
    if (type == "player") {
        player = dynamic_cast<Player*>(body);
        if (GameplaySingleton* singleton = GameplaySingleton::existing()) {
            if (singleton->resources)
                singleton->resources->player = player;
        }
    }
    return body;
}

BodyFactory* DefaultGameplay::getBodyFactory()
{
    return bodyFactory;
}

void DefaultGameplay::preStep() {}

void DefaultGameplay::update(float dt)
{
    BasicTimer& clock = GameplaySingleton::instance()->clock;
    // The world only steps while the clocks run; a hold still marked here was released
    // without a resume, and leaving it would make the next pause a no-op.
    clock.paused = false;
    if (raceActive)
        raceTimer.paused = false;
    clock.tick();
    if (raceActive)
        raceTimer.tick();
    const float g = clock.now - clock.start;

    hud.player = player;
    hud.update(dt);

    std::list<Body*>& bodies = gameplayGame()->bodies;
    // The next body is fetched first, so a body that takes itself out of the list in its
    // update or think does not break the walk; bodies added meanwhile join at the end.
    for (auto it = bodies.begin(); it != bodies.end();) {
        Body* body = *it;
        ++it;
        body->update(dt);
        // A body killed earlier in this step waits for its removal: no last shot, no egg.
        if (body->thinks && !body->cancleanup && body->nextthink < g) {
            body->think(dt);
            body->nextthink = g + body->thinkInterval;
        }
    }
}

void DefaultGameplay::postStep() {}

void DefaultGameplay::restartTimer(BasicTimer& timer, bool held)
{
    timer.interval = 1000.0f;
    timer.running = true;
    timer.start = timer.now = timer.last = currentTicks();
    // A clock restarted while held stays held from this moment: the resume then starts it
    // at 0 instead of measuring from a pause time of the old level.
    timer.paused = held;
    timer.pauseTime = timer.now;
}

bool DefaultGameplay::clocksHeld() const
{
    const GameplaySingleton* singleton = GameplaySingleton::existing();
    return singleton && singleton->clock.paused;
}

void DefaultGameplay::respawnPlayer(const std::string& level, const std::string& spawnName)
{
    Game* game = gameplayGame();
    BasicTimer& clock = GameplaySingleton::instance()->clock;

    // A save game puts the player back where it found him.
    const bool restoringSave = stateRestored;
    if (!stateRestored) {
        const float g = clock.now - clock.start;
        if (player) {
            // Power-up ends are game times; they move with the clock so the time left carries over.
            player->quadtime -= g;
            player->nextpaintime -= g;
            if (player->hasquad)
                player->startQuadEffect();
            player->invinctime -= g;
            if (player->hasinvinc)
                player->startInvincibilityEffect();
            player->inventory.moveTimes(-g);
            player->finishRevive();
        }
        const bool held = clock.paused;
        // A race does not outlive its level: the next one may have no finish line.
        raceActive = false;
        restartTimer(clock, held);
        restartTimer(raceTimer, false);
    }
    stateRestored = false;

    int liveGibs = 0;
    for (Body* body : game->bodies) {
        if (body->type == "gib" && !body->cancleanup)
            ++liveGibs;
        if (body->type != "spawnpoint")
            continue;
        SpawnPoint* point = dynamic_cast<SpawnPoint*>(body);
        if (point && std::find(spawnPoints.begin(), spawnPoints.end(), point) == spawnPoints.end())
            spawnPoints.push_back(point);
    }
    // The budget counts only gibs that exist: none on a fresh level, the restored ones after a load.
    gibsInUse = liveGibs;

    Body* playerBody = player ? static_cast<Body*>(player) : game->getPlayer();

    SpawnPoint* point = nullptr;
    if (!spawnName.empty())
        point = findSpawnPoint(spawnName);
    const std::string levelFile = levelFilePath(game->currentLevelName);
    if (!spawnName.empty() && !point && !restoringSave)
        reportLevelProblem(levelFile + ": no spawn point is named \"" + spawnName +
                           "\"; the player starts at the level's start point");
    if (!point)
        point = findActiveSpawnPoint();
    // Left where he was in the last level: perhaps inside a wall or over nothing.
    if (!point && !restoringSave && !game->currentLevelName.empty())
        reportLevelProblem(levelFile + " has no spawn point with \"startpoint\" \"true\"; the player stays where he was");
    if (point && playerBody) {
        playerBody->setPosition(point->pos);
        point->playSpawnEffect();
    }

    if (playerBody) {
        // The corners must stand at the new place before the tree files the body by them.
        Body::updateWorldVertices(playerBody);
        GameplaySingleton* singleton = GameplaySingleton::instance();
        QuadTree* root = singleton->resources && singleton->resources->quadTree ? singleton->resources->quadTree
                                                                                 : &game->quadTree;
        root->reinsert(playerBody);
        playerBody->isfiring = false;
        playerBody->nextthink = 0.0f;
    }
    if (player)
        player->inventory.init();
    hud.clearMessageTimers();
}

void DefaultGameplay::clearSpawnPoints()
{
    GameplaySingleton::instance()->clock.running = false;
    spawnPoints.clear();
    // The gibs go with the level; the next one starts with the whole budget.
    gibsInUse = 0;
}

void DefaultGameplay::draw(IRenderer* renderer, float dt)
{
    if (!renderer)
        return;
    renderer->begin2D();
    renderer->enableTexturing(true);
    if (drawTimerVar && drawTimerVar->intValue > 0) {
        const std::string text = "Level Time: " + floatToString(gameTime() / 1000.0f);
        if (FontRenderer* fonts = renderer->fontRenderer()) {
            fonts->selectFont("vera", 14);
            fonts->drawShadowText(20.0f, 60.0f, text);
        }
    }
    renderer->end2D();
}

void DefaultGameplay::drawHud(IRenderer* renderer, float dt)
{
    hud.draw(renderer, dt);
}

SpawnPoint* DefaultGameplay::findNearestSpawnPoint(Body* body)
{
    if (!body || spawnPoints.empty())
        return nullptr;
    SpawnPoint* best = spawnPoints.front();
    float bestDistance = distanceSquared2D(best->pos, body->pos);
    for (SpawnPoint* point : spawnPoints) {
        const float d = distanceSquared2D(point->pos, body->pos);
        if (d < bestDistance) {
            best = point;
            bestDistance = d;
        }
    }
    return best;
}

SpawnPoint* DefaultGameplay::findActiveSpawnPoint()
{
    for (SpawnPoint* point : spawnPoints) {
        if (point->startpoint)
            return point;
    }
    return nullptr;
}

SpawnPoint* DefaultGameplay::findSpawnPoint(const std::string& name)
{
    for (SpawnPoint* point : spawnPoints) {
        if (point->idname == name)
            return point;
    }
    return nullptr;
}

GameInput* DefaultGameplay::createInput()
{
    return new GameplayInput();
}

void DefaultGameplay::setScreenSize(int width, int height)
{
    screenWidth = width;
    screenHeight = height;
    hud.resize(width, height);
}

void DefaultGameplay::writeState(TiXmlElement* root)
{
    if (!root)
        return;
    root->SetAttribute("timer", GameplaySingleton::instance()->clock.toString());
    root->SetAttribute("raceactive", boolToString(raceActive));
    root->SetAttribute("racetimer", raceTimer.toString());
}

void DefaultGameplay::readState(TiXmlElement* root)
{
    if (!root)
        return;
    BasicTimer& clock = GameplaySingleton::instance()->clock;
    const bool held = clock.paused;
    // A missing clock stays as it was. A restored clock is rebased on the current ticks; while
    // held, it is held from the restored time on, so the resume continues from there.
    if (const char* text = root->Attribute("timer"))
        clock.fromString(text);
    clock.pauseTime = clock.now;
    const char* active = root->Attribute("raceactive");
    raceActive = active && std::string(active) == "true";
    if (const char* text = root->Attribute("racetimer"))
        raceTimer.fromString(text);
    raceTimer.paused = held && raceActive;
    raceTimer.pauseTime = raceTimer.now;
    stateRestored = true;
}

void DefaultGameplay::beforeSave() {}

void DefaultGameplay::tickClock()
{
    BasicTimer& clock = GameplaySingleton::instance()->clock;
    // A save made from the menu must not move a held clock.
    if (clock.paused)
        return;
    // The frame spent saving steps no world: game time, which the objects' timers count in,
    // stays where the world is.
    const float elapsed = clock.now - clock.start;
    clock.tick();
    clock.start = clock.now - elapsed;
}

void DefaultGameplay::pauseClocks()
{
    BasicTimer& clock = GameplaySingleton::instance()->clock;
    // A second pause would move the pause time on and lose the time between the two.
    if (!clock.paused)
        clock.pause();
    if (raceActive && !raceTimer.paused)
        raceTimer.pause();
    // Nothing fires while the world stands still, so no firing sound may play on.
    LightningWeapon::stopEveryLoop();
}

void DefaultGameplay::resumeClocks()
{
    // BasicTimer::resume does nothing without a pause, so a second resume is harmless.
    GameplaySingleton::instance()->clock.resume();
    if (raceActive)
        raceTimer.resume();
}

void DefaultGameplay::reserveGibs(int& count)
{
    // A negative "maxgibs" allows none; taken as it is, it drove the count of live gibs below 0,
    // and once the budget was raised again that many gibs more were thrown than it allows.
    const int budget = maxGibsVar ? std::max(0, maxGibsVar->intValue) : 0;
    if (saturatingAdd(gibsInUse, count) > budget) {
        count = budget - gibsInUse;
        gibsInUse = budget;
    } else {
        gibsInUse += count;
    }
}

float DefaultGameplay::raceSeconds() const
{
    return (raceTimer.now - raceTimer.start) / 1000.0f;
}

void DefaultGameplay::startRace()
{
    raceActive = true;
    restartTimer(raceTimer, clocksHeld());
    hud.announce(announceCentre, "Race Started!!");
    consolePrint("---------");
    consolePrint("Race Started");
}

void DefaultGameplay::restartRaceQuietly()
{
    if (raceActive)
        restartTimer(raceTimer, clocksHeld());
}

void DefaultGameplay::passRaceCheckpoint()
{
    if (!raceActive)
        return;
    const std::string text = "Checkpoint: " + floatToString(raceSeconds());
    hud.announce(announceCentre, text);
    consolePrint(text);
}

void DefaultGameplay::finishRace()
{
    if (raceActive) {
        const std::string text = "Race Finished: " + floatToString(raceSeconds());
        hud.announce(announceCentre, text);
        consolePrint(text);
        consolePrint("---------");
    }
    raceActive = false;
    // The clock stands at the final time.
    raceTimer.pauseTime = raceTimer.now;
    raceTimer.paused = true;
}

void DefaultGameplay::resetRace()
{
    raceActive = false;
    hud.announce(announceCentre, "Race reset.");
    raceTimer.interval = 1000.0f;
    raceTimer.running = false;
    std::list<Body*>& bodies = gameplayGame()->bodies;
    for (auto it = bodies.begin(); it != bodies.end();) {
        Body* body = *it;
        ++it;
        // A block already on its way out of the level is left alone.
        if (body->type == "raceblock" && !body->cancleanup)
            restoreRaceBlock(body);
    }
}

bool DefaultGameplay::restoreRaceBlock(Body* body)
{
    RaceBlock* block = dynamic_cast<RaceBlock*>(body);
    if (block)
        block->restore();
    return block != nullptr;
}
