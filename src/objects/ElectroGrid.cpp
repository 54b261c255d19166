/*
 * Alternates a barrier between an on and an off phase and damages certain bodies that touch it
 * while it is on. think() waits for inverttime, flips `on` and takes the next deadline from the
 * phase just entered; trigger() moves that deadline, and onTouch() acts on `on` alone. The
 * deadline is an absolute game time and is saved together with the phase.
 */
#include "objects/ElectroGrid.h"

#include <algorithm>
#include <cmath>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelObjectValues.h"
#include "presentation/render/IRenderer.h"

ElectroGrid::ElectroGrid()
    : on(false), pain(0), inverttime(0.0f), timeon(0.0f), timeoff(0.0f), wastriggered(false), fatal(false)
{
    type = "electrogrid";
    thinks = true;
    // A phase ends only inside think(), so the switch comes at the first think after inverttime
    // and not at the exact moment.
    thinkInterval = 200.0f;
    textured = false;
    clampTexture = false;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

ElectroGrid::ElectroGrid(const std::string& typeName) : ElectroGrid()
{
    type = typeName;
}

ElectroGrid::~ElectroGrid() = default;

Body* ElectroGrid::newInstance() const
{
    return new ElectroGrid();
}

void ElectroGrid::setParams(const std::map<std::string, std::string>& params)
{
    GameBody::setParams(params);
    for (const auto& param : params) {
        if (compareNoCase(param.first, "on") == 0)
            on = parseBool(param.second.c_str());
        else if (compareNoCase(param.first, "pain") == 0)
            // A negative hit would heal, and a saturated one overflow the victim's health.
            pain = std::max(0, parseLeadingInt(param.second));
        // A phase shorter than none would end as it began and switch the grid at every think:
        // it reads as none, the grid staying in the other state.
        else if (compareNoCase(param.first, "timeon") == 0)
            timeon = std::max(0.0f, boundedLevelFloat(param.second, kLevelTimeLimit));
        else if (compareNoCase(param.first, "timeoff") == 0)
            timeoff = std::max(0.0f, boundedLevelFloat(param.second, kLevelTimeLimit));
        else if (compareNoCase(param.first, "fatal") == 0)
            fatal = parseBool(param.second.c_str());
    }
}

RGBAColour ElectroGrid::gridColour() const
{
    return fatal ? RGBAColour(255, 0, 0, 255) : RGBAColour(255, 222, 0, 255);
}

RGBAColour ElectroGrid::edgeColour() const
{
    return fatal ? RGBAColour(255, 0, 0, 255) : RGBAColour(255, 255, 0, 255);
}

void ElectroGrid::paint()
{
    const RGBAColour colour = gridColour();
    for (RGBAColour& corner : vertexColours)
        corner.set(colour);
}

void ElectroGrid::think(float)
{
    const float now = gameTime();
    // inverttime starts at 0, so a grid with no restored or triggered deadline switches at its
    // first think after game time 0.
    if (!(inverttime < now))
        return;
    on = !on;
    bool near = false;
    if (Body* player = gameplayGame()->player) {
        Vector d = player->pos - pos;
        // The fourth component counts towards the distance too: a player 300 away in x and 500 in
        // w is about 583 away, beyond the 512 limit, and hears nothing.
        d.w = player->pos.w - pos.w;
        near = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w) < kGridSwitchHearing;
    }
    if (on) {
        // The exact comparison with 0 works because setParams() clamps negative lengths to 0.
        // inverttime is left in the past here, which is why the next think comes back to this
        // point.
        if (timeon == 0.0f) {
            // No on phase: stays off, and asks again at the next think.
            on = false;
            visible = false;
        } else {
            inverttime = now + timeon;
            if (near)
                playLevelSound(kGridOnSound, pos);
            visible = true;
        }
    } else {
        // With no off phase the flip is undone silently. For timeon 2000 and timeoff 0 the grid
        // goes on once and then stays on; with both at 0 it keeps the state it had.
        if (timeoff == 0.0f) {
            on = true;
            visible = true;
        } else {
            inverttime = now + timeoff;
            if (near)
                playLevelSound(kGridOffSound, pos);
            visible = false;
        }
    }
    paint();
    // Cleared at each pass that gets this far, so the next phase can be restarted by a trigger
    // once more.
    wastriggered = false;
}

void ElectroGrid::trigger(GameBody*)
{
    if (wastriggered)
        return;
    // A grid that is on with timeon 2000, triggered at game time 5000, now switches after 7000.
    // `on` itself does not change here.
    inverttime = gameTime() + (on ? timeon : timeoff);
    wastriggered = true;
}

void ElectroGrid::onTouch(TouchInfo* info)
{
    if (!on || !info)
        return;
    GameBody* victim = dynamic_cast<GameBody*>(info->other);
    if (!victim || victim == this)
        return;
    if (victim->bodyKind != 1 && victim->type != "swarmmember")
        return;
    const float now = gameTime();
    // The waiting time is stored on the victim, not on the grid, so two overlapping grids share it
    // and cannot both hit within the same 100 ms.
    if (!(now > victim->nextpaintime))
        return;
    playLevelSound(kGridHitSound, pos);
    victim->takeDamage(fatal ? kGridFatalDamage : pain, DamageType::hazard);
    victim->nextpaintime = now + kGridPainInterval;
}

void ElectroGrid::drawOverlay(IRenderer* renderer)
{
    if (!renderer || worldVertices.empty())
        return;
    renderer->enableBlend(true);
    renderer->blendAdditive();
    renderer->enableTexturing(false);
    renderer->colour(edgeColour());
    const size_t n = worldVertices.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector& a = worldVertices[i];
        // The remainder closes the polygon: with four vertices, i = 3 joins vertex 3 to vertex 0.
        const Vector& b = worldVertices[(i + 1) % n];
        renderer->drawLine2DWidth(a.x, a.y, b.x, b.y, 1.0f);
    }
}

void ElectroGrid::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    if (!custom)
        return;
    on = getSavedBool(custom, "on");
    wastriggered = getSavedBool(custom, "wastriggered");
    inverttime = getSavedFloat(custom, "inverttime", kLevelTimeLimit);
}

void ElectroGrid::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    if (!custom)
        return;
    setBoolAttribute(custom, "on", on);
    setBoolAttribute(custom, "wastriggered", wastriggered);
    setSavedFloat(custom, "inverttime", inverttime);
}
