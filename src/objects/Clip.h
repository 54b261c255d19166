#pragma once
#include <string>

#include "gameplay/GameBody.h"

// Body kind of clip volumes; doors look for it to pass through them.
constexpr int kClipBodyKind = 13;

// An invisible solid volume: the level author's invisible wall.
class Clip : public GameBody {
public:
    Clip();
    // Only for the factory's prototype.
    explicit Clip(const std::string& typeName);
    ~Clip() override;

    Body* newInstance() const override;
};
