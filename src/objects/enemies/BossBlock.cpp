/*
 * Keeps a block's type number, which picks its picture here and is compared with the damage state
 * in BlockBoss::blockDamage. setParams reads the number and init checks it, so init must follow
 * setParams. New instances are named "bossblock", the type name that BlockBoss::onTouch looks for.
 */
#include "objects/enemies/BossBlock.h"

#include "core/util/StringUtil.h"
#include "objects/LevelObjectValues.h"

namespace {

const char* const kImages[3] = {"data/images/bossblock1.png", "data/images/bossblock2.png",
                                "data/images/bossblock3.png"};

} // namespace

BossBlock::BossBlock() : blockType(0)
{
    type = "bossblock";
    thinks = true;
    bHasGlow = false;
    glowSteps = 2;
}

BossBlock::BossBlock(const std::string& typeName) : BossBlock()
{
    type = typeName;
}

BossBlock::~BossBlock() = default;

Body* BossBlock::newInstance() const
{
    return new BossBlock();
}

void BossBlock::setParams(const std::map<std::string, std::string>& levelParams)
{
    GameBody::setParams(levelParams);
    for (const auto& entry : levelParams) {
        if (compareNoCase(entry.first, "blocktype") != 0)
            continue;
        blockType = parseLeadingInt(entry.second);
        // A number out of range leaves the picture alone but is still stored, so that init can
        // report it.
        if (blockType >= 0 && blockType < 3)
            setTexture(kImages[blockType]);
    }
}

void BossBlock::init()
{
    GameBody::init();
    if (blockType < 0 || blockType > 2)
        reportLevelObjectProblem(this, "has \"blocktype\" " + std::to_string(blockType) +
                                           ", but the block boss's states take 0, 1 or 2; it never hurts the boss");
}
