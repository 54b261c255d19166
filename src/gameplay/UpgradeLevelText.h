#pragma once
#include "presentation/hud/TextHudItem.h"

// One line of the upgrade screen: the caption of upgrade level `level` (1-12).
class UpgradeLevelText : public TextHudItem {
public:
    UpgradeLevelText();
    explicit UpgradeLevelText(int level);
    ~UpgradeLevelText() override;

    int level;
};
