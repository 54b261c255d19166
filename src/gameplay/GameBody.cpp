/*
 * Takes a game object through hits, armour, death, limbo and revival, and keeps the links between
 * an owner and its children. A hit enters through takeDamage, passes the refusals and factors,
 * then armour, and what is left comes off health; at 0 or below, die either hides the body for a
 * while or removes it for good. think ends the hiding, so a body with lives left comes back only
 * while it is being stepped. After a load, readState restores the plain values first and
 * resolveLinks then turns the saved owner id back into a pointer.
 */
#include "gameplay/GameBody.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/util/Bounds.h"
#include "core/util/StringUtil.h"
#include "core/util/XmlUtil.h"
#include "gameplay/CombatHelpers.h"
#include "gameplay/GameplaySingleton.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/TextParticleSystem.h"

namespace {

// Effects start a little in front of the body so they are not hidden by it.
const float kEffectRaise = 0.2f;
// A death below this health throws gibs.
const int kGibHealth = -10;

Vector raised(const Vector& at)
{
    return Vector(at.x, at.y, at.z + kEffectRaise);
}

bool readBool(const TiXmlElement* element, const char* name)
{
    return parseBool(element->Attribute(name));
}

// Takes `child` off the list without the bookkeeping of removeChild.
void eraseFirst(std::vector<GameBody*>& list, GameBody* child)
{
    // numalive stays as it is: a body that moves to another owner has not died.
    auto it = std::find(list.begin(), list.end(), child);
    if (it != list.end())
        list.erase(it);
}

} // namespace

// With takedamage off, a new body shows pain but loses no health until something turns it on. One
// life means that the first death is final.
GameBody::GameBody()
    : health(100),
      maxhealth(200),
      armour(0),
      maxarmour(200),
      takedamage(false),
      dying(false),
      showdamage(true),
      deathtime(0.0f),
      deathdelay(5000.0f),
      nextpaintime(0.0f),
      notarget(false),
      owner(nullptr),
      hitFlags(0),
      sideFlags(0),
      hasquad(false),
      damagefactor(1.0f),
      quadtime(0.0f),
      numalive(0),
      maxalive(0),
      ownerid(0),
      godMode(false),
      hasinvinc(false),
      damagetakenfactor(1.0f),
      invinctime(0.0f),
      numlives(1),
      inlimbo(false),
      revivetime(0.0f),
      initialhealth(100),
      gibbable(true)
{
    type = "gamebody";
    entity = true;
    clampTexture = true;
}

GameBody::GameBody(const std::string& typeName) : GameBody()
{
    // The delegated constructor has already put "gamebody" here, so this has to come after it.
    type = typeName;
}

GameBody::~GameBody()
{
    // This lowers the owner's numalive too. A body that died for good has already cleared its
    // owner in die, so it is not counted a second time here.
    if (owner)
        owner->removeChild(this);
    owner = nullptr;
    // In a destructor a virtual call stays in this class: an override of releaseChildren in a
    // derived class does not run here.
    releaseChildren();
}

Body* GameBody::newInstance() const
{
    return new GameBody();
}

void GameBody::die()
{
    // dying stays set after a final death and inlimbo covers the wait for revival, so one death
    // cannot cost two lives.
    if (dying || inlimbo)
        return;
    const float now = gameTime();
    // With 3 lives this leaves 2 and the body goes to limbo; with 1 it leaves 0, which is the last
    // life.
    numlives = saturatingSub(numlives, 1);
    dying = true;
    deathtime = now + deathdelay;
    const bool lastLife = numlives < 1;
    if (lastLife) {
        // The owner is left before the targets are triggered, so a receiver that looks at the
        // owner's numalive finds this body already taken off.
        if (owner) {
            owner->removeChild(this);
            owner = nullptr;
        }
        releaseChildren();
    }
    spawnDeathEffects();
    if (lastLife) {
        inlimbo = false;
        // Targets hear only of the final death, not of each life lost, and they hear of it before
        // the body is handed over for removal.
        triggerTargets();
        gameplayGame()->killBody(this);
    } else {
        // dying goes back to false here, so from now on inlimbo alone holds off further damage and
        // deaths.
        vel.setXYZ(0, 0, 0);
        dying = false;
        visible = false;
        inlimbo = true;
        solid = false;
        revivetime = now + kLimboMilliseconds;
    }
}

void GameBody::think(float)
{
    if (!inlimbo)
        return;
    // Repeated on each step, so a push received during limbo does not move the hidden body away
    // from where it died.
    vel.setXYZ(0, 0, 0);
    visible = false;
    // A death at 10000 sets revivetime to 13000; the first think with a game time beyond that
    // brings the body back. Health returns to its initial value, while armour stays as the death
    // left it.
    if (revivetime < gameTime()) {
        visible = true;
        inlimbo = false;
        health = initialhealth;
        dying = false;
        solid = true;
    }
}

void GameBody::setParams(const std::map<std::string, std::string>& levelParams)
{
    Body::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "health") == 0) {
            // A level value of 50 also lowers the maximum from its default of 200 to 50, so later
            // health pickups cannot lift the body above its starting health.
            health = parseLeadingInt(entry.second);
            maxhealth = health;
            initialhealth = health;
        } else if (compareNoCase(entry.first, "lives") == 0) {
            numlives = parseLeadingInt(entry.second);
        }
    }
}

void GameBody::readState(TiXmlElement* custom)
{
    // The attribute names have to match those in writeState. Values are taken as saved, without a
    // range check, and the times are absolute game times, so they mean something only against the
    // clock they were saved with.
    Body::readState(custom);
    if (!custom)
        return;
    health = getIntAttribute(custom, "health");
    maxhealth = getIntAttribute(custom, "maxhealth");
    armour = getIntAttribute(custom, "armour");
    maxarmour = getIntAttribute(custom, "maxarmour");
    takedamage = readBool(custom, "takedamage");
    showdamage = readBool(custom, "showdamage");
    dying = readBool(custom, "dying");
    deathtime = getFloatAttribute(custom, "deathtime");
    deathdelay = getFloatAttribute(custom, "deathdelay");
    nextpaintime = getFloatAttribute(custom, "nextpaintime");
    notarget = readBool(custom, "notarget");
    numalive = getIntAttribute(custom, "numalive");
    maxalive = getIntAttribute(custom, "maxalive");
    // The owner itself is found again when the level links its objects.
    ownerid = getIntAttribute(custom, "ownerid");
    hasquad = readBool(custom, "hasquad");
    quadtime = getFloatAttribute(custom, "quadtime");
    damagefactor = getFloatAttribute(custom, "damagefactor");
    hasinvinc = readBool(custom, "hasinvinc");
    invinctime = getFloatAttribute(custom, "invinctime");
    damagetakenfactor = getFloatAttribute(custom, "damagetakenfactor");
    numlives = getIntAttribute(custom, "numlives");
    inlimbo = readBool(custom, "inlimbo");
    revivetime = getFloatAttribute(custom, "revivetime");
    initialhealth = getIntAttribute(custom, "initialhealth");
}

void GameBody::writeState(TiXmlElement* custom)
{
    Body::writeState(custom);
    if (!custom)
        return;
    setIntAttribute(custom, "health", health);
    setIntAttribute(custom, "maxhealth", maxhealth);
    setIntAttribute(custom, "armour", armour);
    setIntAttribute(custom, "maxarmour", maxarmour);
    setBoolAttribute(custom, "takedamage", takedamage);
    setBoolAttribute(custom, "showdamage", showdamage);
    setBoolAttribute(custom, "dying", dying);
    setFloatAttribute(custom, "deathtime", deathtime);
    setFloatAttribute(custom, "deathdelay", deathdelay);
    setFloatAttribute(custom, "nextpaintime", nextpaintime);
    setBoolAttribute(custom, "notarget", notarget);
    setIntAttribute(custom, "numalive", numalive);
    setIntAttribute(custom, "maxalive", maxalive);
    // 0 stands for no owner, and resolveLinks reads it that way.
    setIntAttribute(custom, "ownerid", owner ? owner->autoid : 0);
    setBoolAttribute(custom, "hasquad", hasquad);
    setFloatAttribute(custom, "quadtime", quadtime);
    setFloatAttribute(custom, "damagefactor", damagefactor);
    setBoolAttribute(custom, "hasinvinc", hasinvinc);
    setFloatAttribute(custom, "invinctime", invinctime);
    setFloatAttribute(custom, "damagetakenfactor", damagetakenfactor);
    setIntAttribute(custom, "numlives", numlives);
    setBoolAttribute(custom, "inlimbo", inlimbo);
    setFloatAttribute(custom, "revivetime", revivetime);
    setIntAttribute(custom, "initialhealth", initialhealth);
}

void GameBody::resolveLinks()
{
    // setOwner does not write ownerid, so a body whose id was never loaded or set loses an owner
    // it was given before this call.
    if (ownerid == 0) {
        setOwner(nullptr);
        return;
    }
    Game* game = gameplayGame();
    GameBody* found = nullptr;
    for (Body* body : game->bodies) {
        GameBody* candidate = dynamic_cast<GameBody*>(body);
        if (candidate && candidate->autoid == ownerid) {
            found = candidate;
            break;
        }
    }
    // The player joins the body list only after the level is linked.
    if (!found && game->player && game->player->autoid == ownerid)
        found = dynamic_cast<GameBody*>(game->player);
    // When no body has the id, the present owner is left as it is.
    if (found)
        setOwner(found);
}

void GameBody::setOwner(GameBody* newOwner)
{
    // Linking twice must not list this body twice, and a previous owner must not keep a
    // pointer that outlives this body.
    if (owner && owner != newOwner)
        eraseFirst(owner->children, this);
    // The second test puts the body back on the list when it already has this owner but is missing
    // from its children.
    if (newOwner && (owner != newOwner ||
                     std::find(newOwner->children.begin(), newOwner->children.end(), this) == newOwner->children.end()))
        newOwner->children.push_back(this);
    owner = newOwner;
}

void GameBody::giveHealth(int n)
{
    // 190 plus 25 with a maximum of 200 gives 200. Health that setHealth put above the maximum is
    // pulled down to it by a gift.
    health = std::min(saturatingAdd(health, n), maxhealth);
}

void GameBody::takeDamage(int amount, int damageType)
{
    if (dying || inlimbo)
        return;
    // The pain shows even for hits that are refused below.
    if (showdamage)
        spawnPainEffect();
    if (!takedamage || godMode)
        return;
    if (!canBeDamagedBy(damageType))
        return;
    // This runs before the invincibility factor, so an override works on the raw amount.
    int d = adjustIncomingDamage(amount, damageType);
    if (hasinvinc) {
        // A factor of 0.5 turns a hit of 40 into 20. A factor of 0 ends the hit here, before
        // armour and health are touched.
        d = boundedFloatToInt(static_cast<double>(damagetakenfactor) * d);
        if (d == 0)
            return;
    }
    // A hit below none (a damage factor edited below 0) hurts nothing; taken as it is, it healed.
    d = std::max(d, 0);
    int absorbed = 0;
    absorbDamageWithArmour(d, &absorbed);
    // With armour 30 and health 100, a hit of 50 loses 30 to the armour and takes the other 20
    // from health, leaving 80.
    health = saturatingSub(health, saturatingSub(d, absorbed));
    if (health <= 0)
        die();
}

bool GameBody::canBeDamagedBy(int)
{
    // The base body accepts every damage type; a derived kind overrides this to refuse some.
    return true;
}

int GameBody::adjustIncomingDamage(int amount, int)
{
    return amount;
}

void GameBody::setHealth(int value)
{
    // Neither held to maxhealth nor checked for death: a value of 0 or less does not call die by
    // itself.
    health = value;
}

int GameBody::getHealth()
{
    return health;
}

void GameBody::giveArmour(int n)
{
    armour = std::min(saturatingAdd(armour, n), maxarmour);
}

void GameBody::absorbDamageWithArmour(int damage, int* absorbed)
{
    // Armour below none ("give armour -50", an edited save) is none: taken as it was, it
    // "absorbed" a negative amount and the hit took that much more health.
    const int before = std::max(armour, 0);
    // Armour 30 against 20 leaves 10 and absorbs 20; against 50 it leaves 0 and absorbs 30.
    const int after = std::max(saturatingSub(before, damage), 0);
    if (absorbed)
        *absorbed = before - after;
    armour = after;
}

void GameBody::setArmour(int value)
{
    armour = value;
}

int GameBody::getArmour()
{
    return armour;
}

void GameBody::removeChild(GameBody* child)
{
    auto it = std::find(children.begin(), children.end(), child);
    // An absent child returns before the count, so a repeated call cannot lower numalive twice.
    if (it == children.end())
        return;
    children.erase(it);
    numalive = saturatingSub(numalive, 1);
}

void GameBody::releaseChildren()
{
    // A child that has since gone to another owner keeps that one. The pointers are cleared
    // directly because removeChild would change the list during the loop.
    for (GameBody* child : children) {
        if (child && child->owner == this)
            child->owner = nullptr;
    }
    children.clear();
}

void GameBody::spawnDeathEffects()
{
    // Switching showdamage off suppresses the gibs as well as the particles.
    if (!showdamage)
        return;
    startParticleSystemAt("debugbloodexplosion", raised(pos));
    startParticleSystemAt("deathghost", raised(pos));
    // Health is still what the killing blow left: -10 throws none, -11 does, so an unarmoured body
    // at 100 needs a hit of at least 111.
    if (health < kGibHealth && gibbable)
        spawnGibs(100.0f, 200.0f, 8.0f, 10.0f, pos);
}

void GameBody::spawnPainEffect()
{
    startParticleSystemAt("debugblood", raised(pos));
}

void GameBody::trigger(GameBody*) {}

// hasquad is not looked at: the factor alone decides, and its default of 1 leaves the damage
// unchanged.
int GameBody::scaleOutgoingDamage(int n)
{
    // A saved or level factor may be huge; the product is held to an int.
    return boundedFloatToInt(static_cast<double>(damagefactor) * n);
}

void GameBody::spawnFloatingText(const Vector& at, const std::string& font, int fontSize, bool shadow, float scale,
                                 const std::string& text)
{
    ParticleSystem* system = startParticleSystemAt("text", raised(at));
    // The cast gives null both for a missing system and for one of another kind, and the text is
    // then dropped.
    if (TextParticleSystem* textSystem = dynamic_cast<TextParticleSystem*>(system)) {
        textSystem->scale = scale;
        textSystem->text = text;
        textSystem->font = font;
        textSystem->fontSize = fontSize;
        textSystem->shadow = shadow;
    }
}

void GameBody::triggerTargets()
{
    triggerTargetsAs(this);
}

void GameBody::triggerTargetsAs(GameBody* activator)
{
    // By index on the live list: a receiver may unlink targets, and a copy could then hold
    // a body that is gone.
    for (size_t i = 0; i < targetBodies.size(); ++i) {
        // Targets that are not game objects become null here and are passed over.
        GameBody* receiver = dynamic_cast<GameBody*>(targetBodies[i]);
        if (receiver && !receiver->cancleanup)
            receiver->trigger(activator);
    }
}
