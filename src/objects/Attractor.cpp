#include "objects/Attractor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/app/Game.h"
#include "core/util/StringUtil.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"

namespace {
// Closer than this a body has no direction toward the attractor and is left alone.
const float kNoDirection = 1e-4f;

float length4(const Vector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
}
} // namespace

Attractor::Attractor() : force(0.0f), radius(0.0f)
{
    type = "attractor";
    thinks = true;
    thinkInterval = 100.0f;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

Attractor::Attractor(const std::string& typeName) : Attractor()
{
    type = typeName;
}

Attractor::~Attractor() = default;

Body* Attractor::newInstance() const
{
    return new Attractor();
}

void Attractor::setParams(const std::map<std::string, std::string>& params)
{
    GameBody::setParams(params);
    for (const auto& param : params) {
        if (compareNoCase(param.first, "force") == 0)
            force = boundedLevelFloat(param.second, kLevelSpeedLimit);
        else if (compareNoCase(param.first, "radius") == 0)
            // A negative reach would square into a positive one in the radius query.
            radius = std::max(0.0f, boundedLevelFloat(param.second, kLevelDistanceLimit));
    }
}

void Attractor::init()
{
    GameBody::init();
    burstEffectAt("attractor", pos);
}

void Attractor::think(float)
{
    std::vector<Body*> near;
    gameplayGame()->quadTree.queryRadius(pos, radius, near);
    for (Body* body : near) {
        // Never itself, whatever mass the level gave it.
        if (!body || body == this || body->mass < kImmovableMass)
            continue;
        Vector toward = pos - body->pos;
        toward.w = pos.w - body->pos.w;
        const float len = length4(toward);
        if (!(len > kNoDirection))
            continue;
        Vector pull(toward.x / len * force, toward.y / len * force, toward.z / len * force);
        pull.w = toward.w / len * force;
        // Ten pulls a second on a body that stays in reach.
        addBoundedSpeed(body->vel, pull);
        const Vector& c = body->constantvelocity;
        if (c.x * c.x + c.y * c.y + c.z * c.z + c.w * c.w > 0.0f)
            addBoundedSpeed(body->constantvelocity, pull);
    }
}
