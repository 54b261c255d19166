/*
 * Works out how much of a camera-relative light the level hides, then draws additive glow sprites
 * between the eye and the light. draw casts one ray at the light and one at each of four points
 * around it, turns the results into overallAlpha and a fade per sprite corner, and hands each
 * sprite to drawElement. The order of the four outer points, of cornerAlpha and of the corner
 * table in drawElement must stay the same, or a sprite fades on the wrong side.
 */
#include "presentation/fx/LensFlare.h"

#include <GL/gl.h>

#include <cmath>

#include "core/util/Ray.h"
#include "core/world/Body.h"
#include "core/world/QuadTree.h"
#include "presentation/render/IRenderer.h"

namespace {

const char* const flareImage = "data/particles/defaultparticle.tga";
// Fractions of the distance from eye to light: one sprite on the light itself, one halfway and one
// a quarter of the way out.
const float elementFactors[3] = {1.0f, 0.5f, 0.25f};
// Each clear ray adds its weight: all five clear give 255.
const float centreWeight = 63.75f;
const float cornerWeight = 47.8125f;
// The two shares add up to 1, so a corner with both rays clear reaches 255. With only the centre
// ray clear it gets 76.5, with only its own ray 178.5.
const float centreShare = 0.3f;
const float ownCornerShare = 0.7f;

} // namespace

LensFlare::LensFlare() : lightPosition(256.0f, 256.0f, 50.0f), colour(0, 0, 0, 0), overallAlpha(0.0f)
{
    for (float& alpha : cornerAlpha)
        alpha = 0.0f;
}

LensFlare::~LensFlare() = default;

bool LensFlare::init(int)
{
    return true;
}

bool LensFlare::isLightVisible(const Ray& segment, std::vector<Body*>& scratch, QuadTree* tree)
{
    // The caller passes one vector for all five rays, so results of the previous ray have to go
    // before the query.
    scratch.clear();
    if (tree)
        tree->querySegment(segment, scratch);
    bool clear = true;
    for (const Body* body : scratch) {
        // Invisible volumes (triggers, spawn points, sky objects) cast no shadow on the sun.
        if (body->visible) {
            // One visible body settles the answer, so the rest of the list is not looked at.
            clear = false;
            break;
        }
    }
    scratch.clear();
    return clear;
}

void LensFlare::draw(IRenderer* renderer, QuadTree* tree, const Vector& camera, const Vector&, float)
{
    const Vector eye(camera.x, camera.y, -camera.z);
    // The light is an offset from the camera, so it moves along with it and keeps its place in the
    // view. The eye above takes the camera's z negated; rays and sprites run between these two
    // points.
    const Vector light(camera.x + lightPosition.x, camera.y + lightPosition.y, camera.z + lightPosition.z);
    const float o = occlusionOffset;
    const Vector points[5] = {light, Vector(light.x - o, light.y + o, light.z), Vector(light.x + o, light.y + o, light.z),
                              Vector(light.x + o, light.y - o, light.z), Vector(light.x - o, light.y - o, light.z)};

    Vector direction(light.x - eye.x, light.y - eye.y, light.z - eye.z);
    const float distance = direction.normalise();

    std::vector<Body*> scratch;
    bool clear[5];
    for (int i = 0; i < 5; ++i)
        clear[i] = isLightVisible(Ray(eye, points[i]), scratch, tree);
    // With the centre and two corners clear this gives 63.75 + 2 * 47.8125 = 159.375, which is cut
    // to 159 for the renderer.
    overallAlpha = clear[0] ? centreWeight : 0.0f;
    for (int i = 1; i < 5; ++i) {
        if (clear[i])
            overallAlpha += cornerWeight;
    }
    // Each corner fades with its own ray and, less, with the centre one, so a light half behind
    // a wall shows a soft edge instead of blinking out.
    for (int corner = 0; corner < 4; ++corner) {
        float share = (clear[0] ? centreShare : 0.0f) + (clear[corner + 1] ? ownCornerShare : 0.0f);
        cornerAlpha[corner] = 255.0f * share;
    }
    // The alphas are already stored by now, so they are up to date even without a renderer. A zero
    // distance leaves no direction to place sprites along.
    if (!renderer || distance <= 0.0f)
        return;

    renderer->enableTexturing(true);
    renderer->enableBlend(true);
    renderer->blendAdditive();
    // The sprites leave the depth buffer alone, so overlapping glows add up instead of hiding one
    // another. Depth writing is on again at the end, while blending stays additive.
    glDepthMask(GL_FALSE);
    renderer->colour(RGBAColour(255, 255, 255, std::trunc(overallAlpha)));
    for (float factor : elementFactors)
        drawElement(renderer, eye, direction, distance, factor, elementHalfSize);
    glDepthMask(GL_TRUE);
}

void LensFlare::drawElement(IRenderer* renderer, const Vector& eye, const Vector& direction, float distance,
                            float factor, float halfSize)
{
    // Bound before glBegin, since OpenGL does not allow a texture change between glBegin and
    // glEnd.
    renderer->bindTextureNoClamp(flareImage);
    const float along = distance * factor;
    const Vector centre(eye.x + direction.x * along, eye.y + direction.y * along, eye.z + direction.z * along);
    const float corners[4][4] = {{-halfSize, halfSize, 0.0f, 1.0f},
                                 {halfSize, halfSize, 1.0f, 1.0f},
                                 {halfSize, -halfSize, 1.0f, 0.0f},
                                 {-halfSize, -halfSize, 0.0f, 0.0f}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        // The colour is set per vertex, so OpenGL blends the four corner alphas across the sprite
        // and a partly hidden light gets its soft edge.
        renderer->colour(RGBAColour(colour.r, colour.g, colour.b, cornerAlpha[i]));
        glTexCoord2f(corners[i][2], corners[i][3]);
        glVertex3f(centre.x + corners[i][0], centre.y + corners[i][1], centre.z);
    }
    glEnd();
}
