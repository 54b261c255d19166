/*
 * Ties a line of on-screen text to an upgrade level, zero by default.
 */
#include "gameplay/UpgradeLevelText.h"

UpgradeLevelText::UpgradeLevelText() : level(0) {}

UpgradeLevelText::UpgradeLevelText(int level) : level(level) {}

UpgradeLevelText::~UpgradeLevelText() {}
