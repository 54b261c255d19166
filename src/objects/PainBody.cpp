/*
 * Hurts game objects that touch it while its toggle is on. A trigger flips the toggle and the
 * periodic think flips it back when due, so onTouch only has to read `on`. The pause between hits
 * is kept on the victim, not here, so overlapping volumes share it instead of adding up.
 */
#include "objects/PainBody.h"

#include <algorithm>

#include "core/util/StringUtil.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameplaySingleton.h"

PainBody::PainBody() : pain(0)
{
    type = "painbody";
    thinks = true;
    thinkInterval = 200.0f;
    textured = false;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

PainBody::PainBody(const std::string& typeName) : PainBody()
{
    type = typeName;
}

PainBody::~PainBody() = default;

Body* PainBody::newInstance() const
{
    return new PainBody();
}

void PainBody::setParams(const std::map<std::string, std::string>& params)
{
    GameBody::setParams(params);
    readToggleParams(params);
    for (const auto& param : params) {
        if (compareNoCase(param.first, "pain") == 0)
            // A negative hit would heal, and a saturated one overflow the victim's health.
            pain = std::max(0, parseLeadingInt(param.second));
    }
}

void PainBody::trigger(GameBody*)
{
    toggle();
}

void PainBody::think(float)
{
    revertIfDue();
}

void PainBody::onTouch(TouchInfo* info)
{
    if (!on || !info)
        return;
    GameBody* victim = dynamic_cast<GameBody*>(info->other);
    if (!victim || victim == this)
        return;
    const float now = gameTime();
    // The comparison is strict: after a hit at 1000 the victim's time is 1100, so a touch at
    // exactly 1100 is still ignored and one just after it hurts.
    if (!(victim->nextpaintime < now))
        return;
    victim->takeDamage(pain, DamageType::hazard);
    victim->nextpaintime = now + kPainBodyInterval;
}

void PainBody::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    readToggleState(custom);
}

void PainBody::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    writeToggleState(custom);
}
