#pragma once
#include <string>

#include "objects/RespawnableBody.h"

class TouchInfo;

// The player takes no damage for 30 s; back 60 s after it was taken.
class Invincibility : public RespawnableBody {
public:
    Invincibility();
    // Builds a factory prototype of that type name.
    explicit Invincibility(const std::string& typeName);

    ~Invincibility() override;
    Body* newInstance() const override;
    void onTouch(TouchInfo* info) override;
};
