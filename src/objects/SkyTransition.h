#pragma once
#include <map>
#include <string>

#include "objects/Trigger.h"

// An invisible strip that switches the sky when the player passes it; it fires no targets.
class SkyTransition : public Trigger {
public:
    SkyTransition();
    // Only for the factory's prototype.
    explicit SkyTransition(const std::string& typeName);
    ~SkyTransition() override;

    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
    // Trigger's names, then "sky".
    void setParams(const std::map<std::string, std::string>& params) override;

    std::string sky;

protected:
    bool firesTargets() const override { return false; }
};
