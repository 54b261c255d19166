/*
 * Loads a sky from XML, draws it around the camera and runs the particle systems that go with it.
 * load() checks the file in one pass and builds in a second, filling the owned quads and emitter
 * positions; activate() then starts the systems and deactivate() lets go of them. Those systems
 * live in the particle manager and can end while the sky still holds them, so each pointer is kept
 * beside its serial in two parallel lists, which are pruned before the systems are used. draw()
 * paints the quads, then the lens flare, then the particles.
 */
#include "presentation/fx/BaseSky.h"

#include <GL/gl.h>
#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <list>

#include "core/resources/FileOps.h"
#include "core/resources/ResourceManager.h"
#include "core/util/RGBAColour.h"
#include "core/util/StringUtil.h"
#include "core/util/TexCoord.h"
#include "presentation/fx/ParticleManager.h"
#include "presentation/fx/ParticleSystem.h"
#include "presentation/fx/SkyQuad.h"
#include "presentation/render/IRenderer.h"

namespace {

// Sky coordinates and colours stay far inside what a float adds up without losing the picture.
const float largestNumber = 1.0e6f;
// More passes than this only cost time: each pass is one more quad over the same pixels.
const int mostGlowSteps = 64;
const float emitterLift = 0.2f;
const float stopSeconds = 10.0f;

// The attributes that share one carried text, in reading order.
const char* const carriedNames[14] = {"mincol", "maxcol", "tlcol", "tlcolvel", "tltexcoord",
                                      "trcol", "trcolvel", "trtexcoord", "brcol", "brcolvel",
                                      "brtexcoord", "blcol", "blcolvel", "bltexcoord"};

// The whole piece must be one number: blanks around it are dropped, and strtod has to stop at the
// end of what is left. So " 12.5 " passes, while "12px", "nan", an empty piece and 2000000 fail.
bool isNumber(const std::string& piece)
{
    std::string text = piece;
    text.erase(0, text.find_first_not_of(" \t\r\n"));
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    if (text.empty())
        return false;
    // strtod sets errno on a range error but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(value) && std::fabs(value) <= largestNumber;
}

// A comma-separated list of between `fewest` and `most` bounded numbers.
bool isNumberList(const char* text, std::size_t fewest, std::size_t most)
{
    std::vector<std::string> pieces;
    tokenize(text, ",", pieces);
    if (pieces.size() < fewest || pieces.size() > most)
        return false;
    for (const std::string& piece : pieces) {
        if (!isNumber(piece))
            return false;
    }
    return true;
}

// Looks at the characters, not the size: "-3" and "+5" pass, while "2.5", a lone sign and a blank
// text fail.
bool isWholeNumber(const char* text)
{
    std::string trimmed = text;
    trimmed.erase(0, trimmed.find_first_not_of(" \t"));
    trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
    if (trimmed.empty())
        return false;
    std::size_t start = trimmed[0] == '-' || trimmed[0] == '+' ? 1 : 0;
    return start < trimmed.size() && trimmed.find_first_not_of("0123456789", start) == std::string::npos;
}

bool isImageOnDisk(const std::string& image)
{
    std::size_t length = 0;
    std::FILE* file = openRegularFile(toNativePath(image), &length);
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

std::string textOf(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? text : "";
}

// How many numbers a carried attribute takes: colours four, texture coordinates two.
std::size_t numbersFor(const std::string& name)
{
    return name.find("texcoord") != std::string::npos ? 2 : 4;
}

// The reason a "rect" cannot be drawn as written, or empty.
std::string rectProblem(const TiXmlElement* rect)
{
    const char* dimension = rect->Attribute("dimension");
    if (!dimension)
        return "has no \"dimension\"";
    if (!isNumberList(dimension, 2, 3))
        return "has a \"dimension\" that is not two numbers: \"" + std::string(dimension) + "\"";
    const char* pos = rect->Attribute("pos");
    if (pos && !isNumberList(pos, 2, 3))
        return "has a \"pos\" that is not three numbers: \"" + std::string(pos) + "\"";
    for (const char* name : {"glowsteps", "blendstyle"}) {
        const char* text = rect->Attribute(name);
        if (text && !isWholeNumber(text))
            return "has a \"" + std::string(name) + "\" that is not a whole number: \"" + text + "\"";
    }
    for (const char* name : carriedNames) {
        const char* text = rect->Attribute(name);
        const std::size_t count = numbersFor(name);
        // A present attribute needs its exact count, so "255,0,0" is refused for a colour. An
        // absent one is accepted here, because readQuad() fills it from an earlier one.
        if (text && !isNumberList(text, count, count)) {
            return "has a \"" + std::string(name) + "\" that is not " + (count == 2 ? "two" : "four") +
                   " numbers: \"" + text + "\"";
        }
    }
    if (parseBool(rect->Attribute("textured")) && textOf(rect, "texture").empty())
        return "is textured but names no \"texture\"";
    return "";
}

// A picture that is not there costs the sky one rectangle's look, not the whole sky: the rect is
// kept, drawn with the fallback picture as any image that will not load, and the author told.
void reportMissingImage(const TiXmlElement* rect, const std::string& file, int number)
{
    if (!parseBool(rect->Attribute("textured")))
        return;
    const std::string image = textOf(rect, "texture");
    if (isImageOnDisk(image))
        return;
    std::cout << file << ": rect " << number << " (line " << rect->Row() << ") names the texture \"" << image
              << "\", which is missing: it is drawn with the fallback picture" << std::endl;
}

SkyQuad* readQuad(const TiXmlElement* rect)
{
    SkyQuad* quad = new SkyQuad();
    quad->textured = parseBool(rect->Attribute("textured"));
    quad->clampTexture = parseBool(rect->Attribute("clamptex"));
    quad->glow = parseBool(rect->Attribute("glow"));
    quad->texture = textOf(rect, "texture");
    // Held between 0 and 64: "200" gives 64 passes, and "-3" gives 0, with which a glowing quad is
    // not drawn.
    quad->glowSteps = std::max(0, std::min(mostGlowSteps, parseLeadingInt(textOf(rect, "glowsteps"))));
    quad->blendStyle = parseLeadingInt(textOf(rect, "blendstyle"));

    Vector pos(0.0f, 0.0f, 0.0f);
    if (const char* text = rect->Attribute("pos"))
        pos.fromString(text);
    Vector size(0.0f, 0.0f, 0.0f);
    size.fromString(textOf(rect, "dimension"));

    // An absent attribute reads the text of the nearest present one before it.
    std::string carried;
    // Keeps state between calls, so the indices must be asked for in rising order, as the code
    // below does. If "tlcol" is given and "tlcolvel" is not, the velocity reads the numbers of
    // "tlcol". The returned reference changes with the next call, so each result is parsed at
    // once.
    auto next = [&](int index) -> const std::string& {
        if (const char* text = rect->Attribute(carriedNames[index]))
            carried = text;
        return carried;
    };
    quad->minColour.fromString(next(0));
    quad->maxColour.fromString(next(1));
    // "pos" is the corner with the smallest x and largest y, for a positive size. A pos of 10,20
    // with a dimension of 100,50 gives (10,20), (110,20), (110,-30) and (10,-30), and this order
    // must match that of the corner attributes in carriedNames.
    const float corners[4][2] = {{pos.x, pos.y},
                                 {pos.x + size.x, pos.y},
                                 {pos.x + size.x, pos.y - size.y},
                                 {pos.x, pos.y - size.y}};
    for (int corner = 0; corner < 4; ++corner) {
        RGBAColour colour;
        colour.fromString(next(2 + corner * 3));
        RGBAColour velocity;
        velocity.fromString(next(3 + corner * 3));
        TexCoord uv;
        uv.fromString(next(4 + corner * 3));
        quad->addVertexUV(corners[corner][0], corners[corner][1], pos.z, colour.r, colour.g, colour.b, colour.a, uv.u,
                          uv.v);
        quad->addColour(velocity.r, velocity.g, velocity.b, velocity.a);
    }
    return quad;
}

// A channel whose lower bound lies above its upper one is held at neither: it jumps between the
// two every frame, and the rectangle flickers. Drawn as written, but the author is told.
void reportCrossedBounds(const SkyQuad& quad, const std::string& file, int number, int line)
{
    // Compares the parsed colours, not the XML text, so carried values count too: a "maxcol" left
    // out equals "mincol", and equal bounds are not reported.
    const float low[4] = {quad.minColour.r, quad.minColour.g, quad.minColour.b, quad.minColour.a};
    const float high[4] = {quad.maxColour.r, quad.maxColour.g, quad.maxColour.b, quad.maxColour.a};
    const char* const names[4] = {"red", "green", "blue", "alpha"};
    for (int channel = 0; channel < 4; ++channel) {
        if (low[channel] > high[channel])
            std::cout << file << ": rect " << number << " (line " << line << ") has a \"mincol\" " << names[channel]
                      << " of " << floatToString(low[channel]) << " above its \"maxcol\" "
                      << floatToString(high[channel]) << ": that channel flickers between the two" << std::endl;
    }
}

} // namespace

BaseSky::BaseSky() : lensFlareOn(false), occluders(nullptr) {}

// Deactivating takes this sky off the observer lists of its live systems, so they cannot call it
// once it is gone.
BaseSky::~BaseSky()
{
    deactivate();
    clear();
}

void BaseSky::clear()
{
    for (SkyQuad* quad : quads)
        delete quad;
    quads.clear();
    for (auto& emitter : emitters)
        delete emitter.second;
    emitters.clear();
}

// On failure the reason is in loadError and the sky loaded before stays as it was, because clear()
// comes after the last check. Elements other than "rect" and "particle" are skipped. No particle
// system is started here; that is left to activate().
bool BaseSky::load(const std::string& filePath)
{
    loadError.clear();
    const std::string nativePath = toNativePath(filePath);
    TiXmlDocument document;
    if (!loadXmlDocument(document, nativePath)) {
        loadError = "Could not load sky file: " + nativePath;
        return false;
    }
    const TiXmlElement* root = document.FirstChildElement();
    if (!root) {
        loadError = "Could not load sky file: " + nativePath + ": it holds no root element";
        return false;
    }

    // Everything is checked before anything is built, so a bad file leaves no half-made sky.
    const char* flarePos = root->Attribute("lensflarepos");
    if (flarePos && !isNumberList(flarePos, 2, 3)) {
        loadError = "Could not load sky file: " + nativePath + ": \"lensflarepos\" is not three numbers: \"" +
                    flarePos + "\"";
        return false;
    }
    const std::string flareColour = textOf(root, "lensflarecolour");
    if (!flareColour.empty() && !isNumberList(flareColour.c_str(), 4, 4)) {
        loadError = "Could not load sky file: " + nativePath + ": \"lensflarecolour\" is not four numbers: \"" +
                    flareColour + "\"";
        return false;
    }
    int rectNumber = 0;
    int particleNumber = 0;
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        std::string problem;
        std::string which;
        if (child->ValueStr() == "rect") {
            which = "rect " + std::to_string(++rectNumber);
            problem = rectProblem(child);
        } else if (child->ValueStr() == "particle") {
            which = "particle " + std::to_string(++particleNumber);
            const char* pos = child->Attribute("pos");
            if (textOf(child, "id").empty())
                problem = "has no \"id\"";
            else if (pos && !isNumberList(pos, 2, 3))
                problem = "has a \"pos\" that is not three numbers: \"" + std::string(pos) + "\"";
        }
        if (!problem.empty()) {
            loadError = "Could not load sky file: " + nativePath + ": " + which + " (line " +
                        std::to_string(child->Row()) + ") " + problem;
            return false;
        }
    }

    clear();
    path = filePath;
    lensFlareOn = parseBool(root->Attribute("lensflare"));
    if (flarePos)
        lensFlare.lightPosition.fromString(flarePos);
    // Set again on each load, so a file without "lensflarecolour" does not inherit the colour of
    // the sky before it.
    lensFlare.colour.setRGBA(255, 80, 5, 255);
    if (!flareColour.empty())
        lensFlare.colour.fromString(flareColour);
    int builtRects = 0;
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (child->ValueStr() == "rect") {
            quads.push_back(readQuad(child));
            reportCrossedBounds(*quads.back(), nativePath, ++builtRects, child->Row());
            reportMissingImage(child, nativePath, builtRects);
        } else if (child->ValueStr() == "particle") {
            Vector* pos = new Vector(0.0f, 0.0f, 0.0f);
            if (const char* text = child->Attribute("pos"))
                pos->fromString(text);
            // A new id gives a null slot, for which delete does nothing. A repeated id frees the
            // earlier position and replaces it, so the last one in the file wins and the id gets
            // one system.
            Vector*& slot = emitters[textOf(child, "id")];
            delete slot;
            slot = pos;
        }
    }
    return true;
}

// Starts a system for each emitter and enters it in both live lists. Systems already live stay
// there, so a second call without deactivate() in between would add another set. An id for which
// no system comes back is skipped.
void BaseSky::activate()
{
    for (auto& emitter : emitters) {
        ParticleSystem* system = particleManager.createSystem(emitter.first);
        if (!system)
            continue;
        // The sky draws its own systems, inside its camera translation.
        system->visible = false;
        const Vector at(emitter.second->x, emitter.second->y, emitter.second->z + emitterLift);
        system->setEndpoints(at, at);
        system->emitInitialBurst();
        system->addObserver(this);
        liveSystems.push_back(system);
        liveSerials.push_back(system->serial);
    }
}

// Pruning comes first because the loop calls through each pointer. The observer is removed before
// the stop, so a system that ends later does not call a sky that may be gone by then.
void BaseSky::deactivate()
{
    pruneSystems();
    for (ParticleSystem* system : liveSystems) {
        system->removeObserver(this);
        system->stopAfter(stopSeconds);
    }
    liveSystems.clear();
    liveSerials.clear();
}

// Unlike deactivate(), this reads no pointer and tells no system, so it also works when the
// systems have already been destroyed.
void BaseSky::forgetSystems()
{
    liveSystems.clear();
    liveSerials.clear();
}

// Drops the ended system from both lists at the same index, comparing addresses alone. The index
// does not advance after an erase, because the next entry has moved into its place.
void BaseSky::onSystemEnded(ParticleSystem* system)
{
    for (std::size_t i = 0; i < liveSystems.size();) {
        if (liveSystems[i] == system) {
            liveSystems.erase(liveSystems.begin() + static_cast<long>(i));
            liveSerials.erase(liveSerials.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

// An address can be reused by a newer system, so being in the manager's list is not enough: the
// serial must match the one noted at activation. The search comes first, and && stops there if it
// fails, so a freed pointer is not read.
void BaseSky::pruneSystems()
{
    const auto& held = particleManager.systems;
    for (std::size_t i = 0; i < liveSystems.size();) {
        ParticleSystem* system = liveSystems[i];
        // Only a pointer still in the manager's list may be read.
        const bool alive = std::find(held.begin(), held.end(), system) != held.end() && system->serial == liveSerials[i];
        if (alive) {
            ++i;
        } else {
            liveSystems.erase(liveSystems.begin() + static_cast<long>(i));
            liveSerials.erase(liveSerials.begin() + static_cast<long>(i));
        }
    }
}

void BaseSky::draw(IRenderer* renderer, const Vector& camera, const Vector& playerPoint, float dt)
{
    if (!renderer)
        return;
    renderer->pushMatrix();
    // Moving by the camera's position makes the sky travel with it, so the quads keep their
    // distance however far the camera goes.
    glTranslatef(camera.x, camera.y, camera.z);
    glShadeModel(GL_SMOOTH);
    renderer->enableBlend(true);
    for (SkyQuad* quad : quads) {
        renderer->enableTexturing(quad->textured);
        if (quad->blendStyle == 1)
            renderer->blendAdditive();
        drawQuad(renderer, camera, dt, quad);
    }
    renderer->popMatrix();

    // Drawn outside the sky's translation, since the flare is given the camera itself.
    if (lensFlareOn)
        lensFlare.draw(renderer, occluders, camera, playerPoint, dt);

    // Systems may have ended since the last frame, and the loop below draws through these
    // pointers.
    pruneSystems();
    renderer->pushMatrix();
    glTranslatef(camera.x, camera.y, camera.z);
    renderer->enableBlend(true);
    renderer->enableTexturing(true);
    // With depth writes off, particles do not hide one another or later objects through the depth
    // buffer. They must be switched on again afterwards, or later drawing would leave no depth.
    glDepthMask(GL_FALSE);
    for (ParticleSystem* system : liveSystems)
        system->draw();
    glDepthMask(GL_TRUE);
    renderer->popMatrix();
}

void BaseSky::drawQuad(IRenderer* renderer, const Vector&, float dt, SkyQuad* quad)
{
    // Bound before glBegin, because OpenGL does not allow a texture to be bound between glBegin
    // and glEnd.
    if (quad->textured)
        renderer->bindTexture(quad->texture, quad->clampTexture);
    // With glow and 4 steps the quad is drawn four times, with factors 1, 0.75, 0.5 and 0.25;
    // without glow it is drawn once with factor 1.
    const int passes = quad->glow ? quad->glowSteps : 1;
    if (passes <= 0)
        return;
    const float step = quad->glowSteps > 0 ? 1.0f / static_cast<float>(quad->glowSteps) : 0.0f;
    float factor = 1.0f;
    glBegin(GL_QUADS);
    for (int pass = 0; pass < passes; ++pass) {
        quad->stepColours(dt, factor);
        for (const Vertex* corner : quad->vertices) {
            renderer->colour(RGBAColour(corner->r, corner->g, corner->b, corner->a));
            if (quad->textured)
                glTexCoord2f(corner->u, corner->v);
            glVertex3f(corner->x, corner->y, corner->z);
        }
        factor -= step;
    }
    glEnd();
}
