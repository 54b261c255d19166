#pragma once
#include <map>
#include <string>

#include "gameplay/GameBody.h"

// Where the player enters a level or comes back: found by id name or by its start flag.
class SpawnPoint : public GameBody {
public:
    SpawnPoint();
    // Only for the factory's prototype.
    explicit SpawnPoint(const std::string& typeName);
    ~SpawnPoint() override;

    Body* newInstance() const override;

    // Tells the level's author of "targets" given to it: it never fires them.

    void init() override;
    // GameBody's names, then "startpoint" (true only for exactly "true").
    void setParams(const std::map<std::string, std::string>& params) override;

    // "itemrespawn2" burst at the point, raised 0.2 in z; the system is not kept.
    virtual void playSpawnEffect();

    bool startpoint;
};
