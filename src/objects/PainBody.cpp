#include "objects/PainBody.h"

#include <algorithm>

#include <tinyxml.h>

#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "core/world/TouchInfo.h"
#include "gameplay/GameplaySingleton.h"
#include "objects/LevelValues.h"

PainBody::PainBody() : on(false), pain(0), reverttimer(0.0f), reverttime(0.0f), wastriggered(false)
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
    for (const auto& param : params) {
        if (compareNoCase(param.first, "on") == 0)
            on = parseBool(param.second.c_str());
        else if (compareNoCase(param.first, "reverttimer") == 0)
            reverttimer = levelFloat(param.second);
        else if (compareNoCase(param.first, "pain") == 0)
            // A negative hit would heal, and a saturated one overflow the victim's health.
            pain = std::max(0, parseLeadingInt(param.second));
    }
}

void PainBody::trigger(GameBody*)
{
    if (wastriggered)
        return;
    wastriggered = true;
    on = !on;
    reverttime = gameTime() + reverttimer;
}

void PainBody::think(float)
{
    if (wastriggered && reverttime < gameTime() && reverttimer > 0.0f) {
        wastriggered = false;
        on = !on;
    }
}

void PainBody::onTouch(TouchInfo* info)
{
    if (!on || !info)
        return;
    GameBody* victim = dynamic_cast<GameBody*>(info->other);
    if (!victim || victim == this)
        return;
    const float now = gameTime();
    if (!(victim->nextpaintime < now))
        return;
    victim->takeDamage(pain, DamageType::hazard);
    victim->nextpaintime = now + kPainBodyInterval;
}

void PainBody::readState(TiXmlElement* custom)
{
    GameBody::readState(custom);
    if (!custom)
        return;
    on = savedBool(custom, "on");
    wastriggered = savedBool(custom, "wastriggered");
    reverttime = savedFloat(custom, "reverttime");
}

void PainBody::writeState(TiXmlElement* custom)
{
    GameBody::writeState(custom);
    if (!custom)
        return;
    setBoolAttribute(custom, "on", on);
    setBoolAttribute(custom, "wastriggered", wastriggered);
    setSavedFloat(custom, "reverttime", reverttime);
}
