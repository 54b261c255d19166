#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"
#include "objects/TriggerArming.h"

// A level exit: the player's touch asks the Game for the next level at a named spawn point,
// or starts a cut-scene, after writing the level's time to "leveltimes.txt" when
// "recordleveltimes" is on.
class LevelChange : public GameBody {
public:
    LevelChange();
    // Only for the factory's prototype.
    explicit LevelChange(const std::string& typeName);
    ~LevelChange() override;

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // Counts the world steps. At the exit's first (the level's, or a save's) a player who
    // stands on it where he was put waits for him to step off.
    void update(float dt) override;
    // GameBody's names, then "leveltarget" (".xml" appended), "targetspawn", "iscutscene"
    // and "cutscene".
    void setParams(const std::map<std::string, std::string>& params) override;
    // Body kind 5, and a burst of the "teleporter" effect to mark the exit. An exit with no
    // level (or no scene) to go to is reported against the level file.
    void init() override;

    std::string leveltarget;
    std::string targetspawn;
    bool iscutscene;
    std::string cutscene;

private:
    // Touches at most this many world steps apart (a quarter of a second) are one stay on the
    // exit.
    static constexpr long kStillOnSteps = 10;
    // The player stands on the exit where the level start (or the save) put him.
    bool playerWasPutOnIt() const;
    // The player stays on the exit since he was put on it or since its scene gave the level
    // back: it leads on only once he has stepped off.
    bool waitingForStepOff;
    StepStay playerStay{kStillOnSteps};
    // The world steps the exit has seen.
    long steps;
    // No level or scene named: touching it does nothing.
    bool leadsNowhere;
};

// Body kind of exits, jump pads and teleporters.
constexpr int kLevelChangeBodyKind = 5;

// The line an exit appends to "leveltimes.txt": level name, save name, game time in seconds
// and the player's cash, without the line end.
std::string levelTimeLine(const std::string& levelName, const std::string& saveName, float gameMilliseconds,
                          int cash);
