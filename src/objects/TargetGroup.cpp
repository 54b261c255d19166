#include "objects/TargetGroup.h"

#include "objects/LevelObjectValues.h"

namespace {

// A chain is everything relayed from one outermost group trigger: each group relays at most
// once in it, whatever the wiring.
int relayDepth = 0;
unsigned currentChain = 0;

class RelayScope {
public:
    RelayScope() { ++relayDepth; }
    ~RelayScope() { --relayDepth; }
    RelayScope(const RelayScope&) = delete;
    RelayScope& operator=(const RelayScope&) = delete;
};

} // namespace

TargetGroup::TargetGroup()
{
    type = "targetgroup";
    visible = false;
    solid = false;
    thinks = false;
    textured = false;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

TargetGroup::TargetGroup(const std::string& typeName) : TargetGroup()
{
    type = typeName;
}

TargetGroup::~TargetGroup() = default;

Body* TargetGroup::newInstance() const
{
    return new TargetGroup();
}

void TargetGroup::init()
{
    GameBody::init();
    reportTargetsThatIgnoreTriggers(this);
}

void TargetGroup::trigger(GameBody* activator)
{
    if (relayDepth == 0) {
        ++currentChain;
        // Zero means "never relayed".
        if (currentChain == 0)
            ++currentChain;
    }
    if (relayedInChain == currentChain)
        return;
    relayedInChain = currentChain;
    RelayScope scope;
    triggerTargetsAs(activator);
}
