#pragma once
#include <vector>

#include "gameplay/GameBody.h"

// A GameBody that keeps every hit it is handed, before the normal damage pipeline runs.
class DamageRecordingBody : public GameBody {
public:
    struct Hit {
        int amount;
        int type;
    };
    void takeDamage(int amount, int damageType) override
    {
        hits.push_back(Hit{amount, damageType});
        GameBody::takeDamage(amount, damageType);
    }

    std::vector<Hit> hits;
};
