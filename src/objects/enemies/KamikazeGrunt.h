#pragma once
#include <string>

#include "objects/enemies/PatrollingEnemy.h"

// Carries no weapon: patrols until it sees the player, shouts, rushes him after a short
// hesitation and blows itself up close by, hurting everything around. Killed, it goes off too.
class KamikazeGrunt : public PatrollingEnemy {
public:
    KamikazeGrunt();
    // Builds a factory prototype of that type name.
    explicit KamikazeGrunt(const std::string& typeName);

    ~KamikazeGrunt() override;
    Body* newInstance() const override;
    // Explodes first when it has not yet.
    void die() override;
    void think(float dt) override;
    void setLevel(int newLevel) override;
    void setLevelStats(int newLevel) override;
    int highestLevel() const override { return 2; }
    void onTargetAcquired() override;
    // The patrol, then "fuseend" and "exploded": a fuse lit before a save still burns after
    // the load, and one that has gone off once never goes off again.
    void readState(TiXmlElement* custom) override;
    void writeState(TiXmlElement* custom) override;

    virtual void explode();

    // Also the distance inside which it lights its fuse.
    float blastRadius;
    // Nearer than this it explodes at once.
    float triggerDistance;
    // The fuse burns while this lies ahead.
    float fuseEnd;
    float blastForce;
    int blastDamage;
    bool exploded;

    // It only drifts this long after first seeing the player.
    static constexpr float kHesitation = 500.0f;
    static constexpr float kFuse = 2000.0f;
};
