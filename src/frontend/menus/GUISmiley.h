#pragma once
#include "core/util/Vector.h"

class Picture;

// One face of the bouncing background: its picture and its speed in pixels per second (y up).
class GUISmiley {
public:
    GUISmiley();
    // The picture belongs to the BouncingSmileys it was added to.
    virtual ~GUISmiley();

    Picture* picture = nullptr;
    Vector velocity;
};
