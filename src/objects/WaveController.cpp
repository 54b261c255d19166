#include "objects/WaveController.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/app/LevelFile.h"
#include "core/resources/FileOps.h"
#include "core/resources/ResourceManager.h"
#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"

WaveController::WaveController()
    : active(false), starttime(0.0f), restoredPending(false), dropPastOnFirstStep(false)
{
    type = "wavecontroller";
    thinks = true;
    thinkInterval = 200.0f;
    textured = false;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

WaveController::WaveController(const std::string& typeName) : WaveController()
{
    type = typeName;
}

WaveController::~WaveController()
{
    clearEvents();
}

Body* WaveController::newInstance() const
{
    return new WaveController();
}

void WaveController::update(float)
{
    if (!dropPastOnFirstStep)
        return;
    dropPastOnFirstStep = false;
    // Taken again for every event: one that triggers this controller restarts its clock, and
    // the rest then count from the new start.
    while (!events.empty() && events.begin()->first < gameTime() - starttime) {
        unwatch(events.begin()->second.body);
        events.erase(events.begin());
    }
}

void WaveController::think(float)
{
    if (!active)
        return;
    // Taken again for every event: one that triggers this controller restarts its clock, and
    // the rest then count from the new start.
    while (!events.empty() && events.begin()->first < gameTime() - starttime) {
        // Off the list before it fires: the receiver may make bodies leave, which edits it.
        GameBody* body = events.begin()->second.body;
        events.erase(events.begin());
        unwatch(body);
        if (!body->cancleanup)
            body->trigger(this);
    }
}

void WaveController::setParams(const std::map<std::string, std::string>& params)
{
    GameBody::setParams(params);
    for (const auto& param : params) {
        if (compareNoCase(param.first, "wavefile") == 0)
            wavefile = param.second;
    }
}

void WaveController::init()
{
    GameBody::init();
    reportTargetsNeverFired(this);
    loadWaveFile();
    if (!active)
        return;
    if (restoredPending) {
        for (auto it = events.begin(); it != events.end();) {
            const Event& event = it->second;
            if (std::binary_search(savedPending.begin(), savedPending.end(), event.fileIndex) ||
                savedPendingReceivers.count({event.fileIndex, event.receiver})) {
                ++it;
            } else {
                unwatch(it->second.body);
                it = events.erase(it);
            }
        }
    } else {
        // The saved game clock is restored only after the objects are linked; the first
        // step runs on it.
        dropPastOnFirstStep = true;
    }
}

void WaveController::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    if (!custom)
        return;
    active = getSavedBool(custom, "active");
    starttime = getSavedFloat(custom, "starttime", kLevelTimeLimit);
    savedPending.clear();
    savedPendingReceivers.clear();
    const char* pending = custom->Attribute("pendingevents");
    restoredPending = pending != nullptr;
    if (pending) {
        std::vector<std::string> pieces;
        tokenize(pending, ",", pieces);
        for (const std::string& piece : pieces) {
            const std::string::size_type colon = piece.find(':');
            if (colon == std::string::npos)
                savedPending.push_back(parseLeadingInt(piece));
            else
                savedPendingReceivers.insert({parseLeadingInt(piece), parseLeadingInt(piece.substr(colon + 1))});
        }
        std::sort(savedPending.begin(), savedPending.end());
    }
}

void WaveController::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    if (!custom)
        return;
    setBoolAttribute(custom, "active", active);
    setSavedFloat(custom, "starttime", starttime);
    setStringAttribute(custom, "pendingevents", pendingText());
}

void WaveController::trigger(GameBody* activator)
{
    // The trigger that started the wave fires again five times a second while the player waits
    // in it: each firing would start the clock again, and nothing due later than a fifth of a
    // second would ever come.
    if (active && firedAgainForAStay(activator))
        return;
    active = true;
    starttime = gameTime();
    dropPastOnFirstStep = false;
}

void WaveController::forgetBody(Body* gone)
{
    for (auto it = events.begin(); it != events.end();) {
        if (it->second.body == gone)
            it = events.erase(it);
        else
            ++it;
    }
}

void WaveController::loadWaveFile()
{
    clearEvents();
    if (wavefile.empty()) {
        reportLevelObjectProblem(this, "names no \"wavefile\"; it fires nothing");
        return;
    }
    const std::string path = toNativePath(wavefile);
    TiXmlDocument document;
    if (!loadXmlDocument(document, path)) {
        std::cout << "Could not load wave file: " << path << std::endl;
        reportLevelObjectProblem(this, "could not load its \"wavefile\" " + wavefile + "; it fires nothing");
        return;
    }
    TiXmlElement* root = document.FirstChildElement();
    if (!root)
        return;
    Game* game = gameplayGame();
    int index = 0;
    for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::string(e->Value()) != "event")
            continue;
        const char* timeText = e->Attribute("time");
        const float time = boundedLevelFloat(timeText ? timeText : "", kLevelTimeLimit);
        const char* target = e->Attribute("target");
        const std::string name = target ? target : "";
        // A wave file's author hears of events that will never fire as written.
        const std::string where = path + ", line " + std::to_string(e->Row()) + ": an event of object '" + idname + "'";
        char* end = nullptr;
        if (!timeText || (std::strtod(timeText, &end), end == timeText))
            reportLevelProblem(where + " has \"time\" = \"" + (timeText ? timeText : "") +
                              "\", which is no number; it fires at once");
        if (name.empty())
            reportLevelProblem(where + " names no \"target\"; it triggers nothing");
        // An event without a target would otherwise reach every body left unnamed.
        bool found = false;
        std::string deaf;
        if (game && !name.empty()) {
            // A load brings the static objects back in file order, but entities after them.
            int staticReceivers = 0;
            for (Body* body : game->bodies) {
                GameBody* receiver = dynamic_cast<GameBody*>(body);
                if (!receiver || receiver->idname != name)
                    continue;
                const int key = receiver->entity ? receiver->autoid : -++staticReceivers;
                // multimap::insert places equal keys after those already there.
                events.insert({time, Event{receiver, index, key}});
                ++receiverCounts[index];
                watch(receiver);
                found = true;
                if (deaf.empty() && !receiver->answersTriggers())
                    deaf = receiver->type;
            }
            if (!deaf.empty())
                reportLevelProblem(where + " targets \"" + name + "\", of type \"" + deaf +
                                   "\", which does nothing when triggered");
            if (!found)
                reportLevelProblem(where + " targets \"" + name + "\", but no object of the level has that idname");
        }
        ++index;
    }
}

void WaveController::clearEvents()
{
    for (const auto& event : events)
        unwatch(event.second.body);
    events.clear();
    receiverCounts.clear();
}

std::string WaveController::pendingText() const
{
    std::map<int, std::vector<int>> pending;
    for (const auto& event : events)
        pending[event.second.fileIndex].push_back(event.second.receiver);
    std::string text;
    auto add = [&text](const std::string& piece) { text += (text.empty() ? "" : ",") + piece; };
    for (const auto& [index, receivers] : pending) {
        const auto count = receiverCounts.find(index);
        if (count != receiverCounts.end() && count->second == static_cast<int>(receivers.size())) {
            add(std::to_string(index));
            continue;
        }
        for (int receiver : receivers)
            add(std::to_string(index) + ":" + std::to_string(receiver));
    }
    return text;
}
