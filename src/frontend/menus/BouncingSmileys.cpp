#include "frontend/menus/BouncingSmileys.h"

#include <algorithm>
#include <cmath>

#include "core/app/Game.h"
#include "core/resources/FileOps.h"
#include "core/util/BasicTimer.h"
#include "core/util/Random.h"
#include "frontend/gui/Picture.h"
#include "frontend/menus/GUISmiley.h"

namespace {

const char* const faceImages[] = {
    "data/particles/brightpart.tga", "data/images/debugsmiley.png",  "data/images/rocketenemy1.png",
    "data/images/shotgunenemy1.png", "data/images/meleeenemy1.png", "data/images/sniperenemy1.png",
    "data/images/plasmaenemy1.png",
};
const int faceCount = sizeof faceImages / sizeof faceImages[0];

float fraction()
{
    return static_cast<float>(randomInt15()) / 32768.0f;
}

// Rightward 10 up to just below 50 pixels per second, leftward -50 up to just below -10.
float randomSpeed()
{
    bool negative = randomInt15() % 2 == 1;
    return negative ? 40 * fraction() - 50 : 40 * fraction() + 10;
}

} // namespace

BouncingSmileys::BouncingSmileys()
{
    setPosition(0, 0);
    setSize(400, 400);
}

BouncingSmileys::~BouncingSmileys()
{
    for (GUISmiley* sprite : sprites)
        delete sprite;
    sprites.clear();
}

void BouncingSmileys::onShow()
{
    for (int i = 0; i < spritesPerShow; ++i) {
        GUISmiley* sprite = new GUISmiley();
        float rx = w != 0 ? w * fraction() : 0;
        float ry = h != 0 ? h * fraction() : 0;
        Picture* picture = sprite->picture;
        picture->image = toNativePath(faceImages[randomInt15() % faceCount]);
        picture->colour.setRGBA(255, 255, 255, 255);
        picture->additive = false;
        picture->raiseOnFocus = false;
        picture->setBounds(rx, ry, spriteSize, spriteSize);
        addChild(picture);
        float vx = randomSpeed();
        float vy = randomSpeed();
        sprite->velocity.setXY(vx, vy);
        sprites.push_back(sprite);
    }
}

void BouncingSmileys::setBounds(float nx, float ny, float nw, float nh)
{
    GUIComponent::setBounds(nx, ny, nw, nh);
    // A face outside a shrunken area would have no way back in sight of the player.
    const float right = std::max(x, x + w - spriteSize);
    const float bottom = std::min(y, y - h + spriteSize);
    for (GUISmiley* sprite : sprites) {
        Picture* p = sprite->picture;
        if (intersects(p->x, p->y, p->w, p->h))
            continue;
        p->x = std::max(x, std::min(right, p->x));
        p->y = std::min(y, std::max(bottom, p->y));
    }
}

GUIComponent* BouncingSmileys::componentAt(float px, float py)
{
    GUIComponent* hit = GUIComponent::componentAt(px, py);
    return hit == this ? nullptr : hit;
}

void BouncingSmileys::step(float dt)
{
    for (auto it = sprites.rbegin(); it != sprites.rend(); ++it) {
        GUISmiley* sprite = *it;
        Picture* p = sprite->picture;
        p->x += sprite->velocity.x * dt;
        p->y += sprite->velocity.y * dt;
        if (intersects(p->x, p->y, p->w, p->h))
            continue;
        // Turned towards the area rather than just reversed, so a face that is outside and
        // already coming back is not turned away again.
        if (p->x > x + w)
            sprite->velocity.x = -std::fabs(sprite->velocity.x);
        else if (p->x < x)
            sprite->velocity.x = std::fabs(sprite->velocity.x);
        if (p->y > y)
            sprite->velocity.y = -std::fabs(sprite->velocity.y);
        else if (p->y < y - h)
            sprite->velocity.y = std::fabs(sprite->velocity.y);
    }
}

void BouncingSmileys::draw(IRenderer* r)
{
    if (!visible)
        return;
    BasicTimer* timer = gameInstance.getTimer();
    float dt = timer ? (timer->now - timer->last) / 1000.0f : 0.0f;
    // A stalled frame (a level load, a window drag) must not fling the faces far away.
    if (!std::isfinite(dt) || dt < 0)
        dt = 0;
    step(std::min(dt, 0.25f));
    GUIComponent::draw(r);
}
