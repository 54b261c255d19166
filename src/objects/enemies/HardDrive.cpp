#include "objects/enemies/HardDrive.h"

#include "core/util/BRect.h"
#include "objects/enemies/Emplacement.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"

HardDrive::HardDrive()
{
    type = "harddrive";
    health = 100;
    dropsCash = false;
}

HardDrive::HardDrive(const std::string& typeName) : HardDrive()
{
    type = typeName;
}

Body* HardDrive::newInstance() const
{
    return new HardDrive();
}

void HardDrive::spawnDeathEffects()
{
    Emplacement::explode(*this);
}

std::string HardDrive::healthText() const
{
    return std::to_string(health) + "/" + std::to_string(initialhealth);
}

void HardDrive::drawOverlay(IRenderer* renderer)
{
    if (!renderer)
        return;
    FontRenderer* fonts = renderer->fontRenderer();
    if (!fonts)
        return;
    renderer->enableBlend(true);
    renderer->blendAdditive();
    renderer->enableTexturing(true);
    renderer->colour4ub(255, 255, 255, 255);
    // The font the renderer starts with: left to the font drawn last, the label grew and shrank
    // with the HUD's messages, the frame-rate counter and the level's text bodies.
    fonts->selectFont(kLabelFont, kLabelSize);
    const float x = bounds ? bounds->xmin : pos.x;
    const float y = bounds ? bounds->ymax : pos.y;
    fonts->drawShadowText3D(x, y, zShift + 0.2f, healthText());
    Emplacement::restoreDrawState(renderer);
}
