#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gameplay/GameBody.h"

class TiXmlElement;

// Runs a timed script of triggers read from a wave file once something triggers it: each
// "event" names a time in ms after the trigger and the id name of the objects to trigger then.
// The controller is the activator they receive. A second trigger restarts the clock of the
// events still pending.
class WaveController : public GameBody {
public:
    struct Event {
        GameBody* body;     // not owned; dropped when it leaves the level (forgetBody)
        int fileIndex;      // which "event" element of the wave file, in document order
        // Which of the event's receivers, the same before a save and after its load: an
        // entity's id, or minus the place of a static receiver among the event's static ones.
        int receiver;
    };

    WaveController();
    // Only for the factory's prototype.
    explicit WaveController(const std::string& typeName);
    ~WaveController() override;

    Body* newInstance() const override;
    // Drops, once after loading an older save, the events that lay before its clock.
    void update(float dt) override;
    // Fires, in time order, every pending event whose time is below the time since the trigger.
    void think(float dt) override;
    // GameBody's names, then "wavefile".
    void setParams(const std::map<std::string, std::string>& params) override;
    // Reads the wave file; a controller restored from a save keeps only the events that were
    // still pending when it was saved.
    void init() override;
    // GameBody's attributes, then "active", "starttime" and "pendingevents".
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;
    void trigger(GameBody* activator) override;
    bool answersTriggers() const override { return true; }
    void forgetBody(Body* gone) override;

    // Replaces the events with those of the wave file, matched against the Game's bodies.
    virtual void loadWaveFile();

    std::string wavefile;
    bool active;
    float starttime;
    // Pending events, earliest first; equal times keep the order they were added in.
    std::multimap<float, Event> events;

private:
    void clearEvents();
    // The saved form of the pending events: an event whose receivers are all still pending
    // by its index, ascending; one that reached some of them already (a receiver before the
    // others triggered this controller again) as index:receiver for each receiver left.
    std::string pendingText() const;

    // From a save: the wave file indices still pending then. Without them (a save from before
    // they were written) the first step drops what is already past by the restored clock.
    bool restoredPending;
    std::vector<int> savedPending;
    std::set<std::pair<int, int>> savedPendingReceivers;
    // How many receivers each event of the wave file found.
    std::map<int, int> receiverCounts;
    bool dropPastOnFirstStep;
};
