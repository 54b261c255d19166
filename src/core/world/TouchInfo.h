#pragma once

class Body;
class Vector;

// What Body::touch hands to Body::onTouch. The vectors belong to the caller and are
// only valid during that call.
class TouchInfo {
public:
    TouchInfo();
    virtual ~TouchInfo();

    Body* other;
    Body* self;
    // Points from the other body of the pair towards the moving body.
    Vector* normal;
    Vector* contactPoint;
    // Fraction of the step at which the bodies meet; negative when they already overlap.
    float timeOfImpact;
};
