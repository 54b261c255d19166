#pragma once
#include <string>

#include "gameplay/GameBody.h"

// Body kind of the teleporter visuals.
constexpr int kTeleporterVisualBodyKind = 6;

// Marks a teleporter's exit: one burst of the "teleporter" effect where it stands, at set-up.
class TeleporterVisual : public GameBody {
public:
    TeleporterVisual();
    // Only for the factory's prototype.
    explicit TeleporterVisual(const std::string& typeName);

    ~TeleporterVisual() override;
    Body* newInstance() const override;
    void init() override;
};
