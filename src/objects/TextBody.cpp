/*
 * Draws a string in the level through the renderer's font system. Parameters supply the text and
 * font, init derives the anchor point from the body's polygon, and drawCustom uses both at each
 * draw. So init has to run after the world vertices are filled in, and a later change to them does
 * not move the text.
 */
#include "objects/TextBody.h"

#include <algorithm>
#include <cstdlib>

#include "core/util/StringUtil.h"
#include "objects/LevelObjectValues.h"
#include "presentation/render/Font.h"
#include "presentation/render/ImageFontRenderer.h"
#include "presentation/render/FontRenderer.h"
#include "presentation/render/IRenderer.h"

TextBody::TextBody() : textOrigin(0.0f, 0.0f, 0.0f), font("vera"), size(12), shadow(false)
{
    type = "textbody";
    outlined = false;
    thinks = false;
    hitFlags.set(kHitFlagShotsPass);
    showdamage = false;
}

TextBody::TextBody(const std::string& typeName) : TextBody()
{
    type = typeName;
}

TextBody::~TextBody() = default;

Body* TextBody::newInstance() const
{
    return new TextBody();
}

void TextBody::setParams(const std::map<std::string, std::string>& params)
{
    GameBody::setParams(params);
    for (const auto& param : params) {
        if (compareNoCase(param.first, "text") == 0)
            text = param.second;
        else if (compareNoCase(param.first, "font") == 0)
            font = param.second;
        else if (compareNoCase(param.first, "size") == 0)
            size = parseLeadingInt(param.second);
        else if (compareNoCase(param.first, "shadow") == 0)
            shadow = parseBool(param.second.c_str());
    }
}

void TextBody::init()
{
    GameBody::init();
    // Without vertices there is no edge to measure, and front() on an empty vector is undefined.
    if (worldVertices.empty()) {
        textOrigin.y = 0.0f;
        textOrigin.z = 0.0f;
        return;
    }
    // Seeded from the first vertex and not from zero, which would pull the box towards the world's
    // origin when the polygon lies wholly to one side of it.
    float minX = worldVertices.front().x;
    float minY = worldVertices.front().y;
    float maxY = minY;
    for (const Vector& vertex : worldVertices) {
        minX = std::min(minX, vertex.x);
        minY = std::min(minY, vertex.y);
        maxY = std::max(maxY, vertex.y);
    }
    // Corners from (10, 20) to (50, 40) give the origin (10, 30, 0). Depth is 0 whatever z the
    // vertices have.
    textOrigin = Vector(minX, (minY + maxY) * 0.5f, 0.0f);
}

bool TextBody::isCustomDrawn()
{
    return true;
}

void TextBody::drawCustom(IRenderer* renderer)
{
    if (!renderer)
        return;
    renderer->colour4ub(255, 255, 255, 255);
    FontRenderer* fonts = renderer->fontRenderer();
    if (!fonts)
        return;
    fonts->selectFont(font, size);
    // A font that is not loaded leaves the one drawn last selected: the text would change its
    // look with whatever the HUD drew before it.
    if (ImageFontRenderer* images = dynamic_cast<ImageFontRenderer*>(fonts)) {
        // Reading the selection back shows whether the request took effect. Name and size must
        // both match, so a loaded font asked for at another size also falls back.
        const Font* chosen = images->currentFont();
        if (chosen && (chosen->name != font || chosen->size != size)) {
            // Drawing repeats, so the flag limits the message to one per body.
            if (!reportedFont) {
                reportedFont = true;
                std::string known;
                for (const Font* loaded : images->fontList())
                    known += (known.empty() ? "" : ", ") + ("\"" + loaded->name + "\" " + std::to_string(loaded->size));
                reportLevelObjectProblem(this, "asks for font \"" + font + "\" at size " + std::to_string(size) +
                                                   ", which is not loaded (the fonts are " + known +
                                                   "); it is drawn in \"vera\" 12");
            }
            // Outside the report's test, because the selection is shared with other text and the
            // fallback must be chosen again at each draw.
            fonts->selectFont("vera", 12);
        }
    }
    renderer->enableTexturing(true);
    if (shadow)
        fonts->drawShadowText3D(textOrigin.x, textOrigin.y, textOrigin.z, text);
    else
        fonts->drawText3D(textOrigin.x, textOrigin.y, textOrigin.z, text);
}
