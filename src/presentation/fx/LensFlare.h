#pragma once
#include <vector>

#include "core/util/RGBAColour.h"
#include "core/util/Vector.h"

class Body;
class IRenderer;
class QuadTree;
class Ray;

// A light placed relative to the camera, drawn as three additive glow sprites on the line from
// the eye to the light. Five rays from the eye towards the light find how much of it the level
// hides.
class LensFlare {
public:
    static constexpr float occlusionOffset = 64.0f;
    static constexpr float elementHalfSize = 16.0f;

    LensFlare();
    virtual ~LensFlare();

    // Tests the rays against `tree` (none: nothing hides the light) and draws the elements.
    // playerPoint and dt are not used.
    virtual void draw(IRenderer* renderer, QuadTree* tree, const Vector& camera, const Vector& playerPoint, float dt);
    // Returns true and does nothing; nothing calls it.
    virtual bool init(int unused);
    virtual void drawElement(IRenderer* renderer, const Vector& eye, const Vector& direction, float distance,
                             float factor, float halfSize);
    // True when no drawn immovable body lies across the segment; `scratch` is left empty.
    virtual bool isLightVisible(const Ray& segment, std::vector<Body*>& scratch, QuadTree* tree);

    // Top-left, top-right, bottom-right, bottom-left.
    float cornerAlpha[4];
    Vector lightPosition;
    RGBAColour colour;
    // What the last draw found: 0 (all five rays blocked) to 255 (all clear).
    float overallAlpha;
};
