#include "core/app/LevelFile.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <tinyxml.h>

#include "core/app/Game.h"
#include "core/console/Console.h"
#include "core/console/GameVar.h"
#include "core/resources/FileOps.h"
#include "core/resources/ResourceManager.h"
#include "core/util/StringUtil.h"
#include "core/world/Body.h"
#include "core/world/BodyFactory.h"
#include "core/world/QuadTree.h"

namespace {

// Beyond this a float no longer places a corner to the unit, and the area and extent
// products of a level start to overflow.
const float kMaxCoordinate = 1e7f;

// A pair of polygons is tested on the edges of both, each edge against every corner, so the
// cost of every contact grows with the square of the corners: a round platform of 20000
// corners took over a second per world step. Shipped objects have at most eight.
const std::size_t kMostLevelCorners = 256;

bool usableCoordinate(double value)
{
    return std::isfinite(value) && std::fabs(value) <= kMaxCoordinate;
}

// The box linking builds the tree around: every world corner of the level and the origin.
struct LevelExtent {
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;

    void add(const Body* body)
    {
        for (const Vector& v : body->worldVertices) {
            xmin = std::min(xmin, v.x);
            xmax = std::max(xmax, v.x);
            ymin = std::min(ymin, v.y);
            ymax = std::max(ymax, v.y);
        }
    }
};

bool linkObjects(QuadTree* root, const std::vector<Body*>& objects, bool fromSave, const LevelExtent* placed,
                 const std::string& source = std::string());

BodyFactory* levelFactory()
{
    if (BodyFactory* factory = gameInstance.getBodyFactory())
        return factory;
    // Before the Game's start-up (tools, tests) objects are still made, as plain bodies.
    static BodyFactory plain;
    if (plain.prototypes.empty())
        plain.registerPrototypes();
    return &plain;
}

std::string documentName(const TiXmlNode* node)
{
    const TiXmlDocument* document = node ? node->GetDocument() : nullptr;
    if (document && document->Value() && *document->Value())
        return document->Value();
    return "(unnamed document)";
}

// "<file>, line <n>: " for the element; level and save files alike.
std::string placeOf(const TiXmlElement* at)
{
    return documentName(at) + ", line " + intToString(at->Row()) + ": ";
}

std::string describeObject(const TiXmlElement* object)
{
    const char* idname = object->Attribute("idname");
    const char* type = object->Attribute("type");
    std::string text = idname ? "object '" + std::string(idname) + "'" : std::string("object without idname");
    if (type)
        text += " of type \"" + std::string(type) + "\"";
    return text;
}

// What becomes of an object at fault: a level goes on without it, a save is refused whole.
const char* rejectionOutcome = "; object skipped";

void rejectObject(const TiXmlElement* object, const TiXmlElement* at, const std::string& problem)
{
    reportLevelProblem(placeOf(at) + describeObject(object) + " " + problem + rejectionOutcome);
}

// Whether the n bytes at a and b agree, for n from one to two words: the first and the last
// word of each side cover them all (overlapping below two words).
template <typename Word>
bool sameWords(const char* a, const char* b, size_t n)
{
    Word a0, a1, b0, b1;
    std::memcpy(&a0, a, sizeof(Word));
    std::memcpy(&b0, b, sizeof(Word));
    std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
    std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// Whether `name` is `expected`: every attribute and element read is named, so the short names of
// the format are compared in a word or two instead of a library call.
inline bool sameName(const std::string& name, std::string_view expected)
{
    const size_t n = expected.size();
    if (name.size() != n)
        return false;
    const char* a = name.data();
    const char* b = expected.data();
    if (n >= 8 && n <= 16)
        return sameWords<std::uint64_t>(a, b, n);
    if (n >= 4 && n < 8)
        return sameWords<std::uint32_t>(a, b, n);
    if (n > 0 && n < 4)
        return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
    return n == 0 || std::memcmp(a, b, n) == 0;
}

// The text as far as a C string reads it: a decoded "&#0;" ends names there, as it always has.
// Most texts have none and are handed over as they are.
inline const std::string& cText(const std::string& text, std::string& cut)
{
    const size_t n = std::strlen(text.c_str());
    if (n == text.size())
        return text;
    cut.assign(text.data(), n);
    return cut;
}

// The values of the named attributes of `at` (null where one is missing), found in one walk
// over its attributes instead of one search per name. Files give them in the order of `names`,
// so each is usually found at the first comparison. The values come with their lengths, so
// comparing and copying them needs no strlen.
template <size_t N>
void collectAttributes(const TiXmlElement* at, const std::string_view (&names)[N], const std::string* (&values)[N])
{
    std::fill(values, values + N, nullptr);
    size_t k = 0;
    for (const TiXmlAttribute* a = at->FirstAttribute(); a; a = a->Next()) {
        const std::string& name = a->NameTStr();
        for (size_t tried = 0; tried < N; ++tried, k = k + 1 == N ? 0 : k + 1) {
            if (sameName(name, names[k])) {
                if (!values[k])
                    values[k] = &a->ValueStr();
                k = k + 1 == N ? 0 : k + 1;
                break;
            }
        }
    }
}

// The first element named `name` among `node` and the siblings after it. TinyXML's own named
// lookups compare with strcmp and ask each node through its vtable whether it is an element;
// its links and types read inline.
TiXmlElement* elementFrom(TiXmlNode* node, std::string_view name)
{
    for (; node; node = node->NextSibling()) {
        if (node->Type() == TiXmlNode::TINYXML_ELEMENT && sameName(node->ValueTStr(), name))
            return static_cast<TiXmlElement*>(node);
    }
    return nullptr;
}

TiXmlElement* firstChildElement(TiXmlNode* parent, std::string_view name)
{
    return elementFrom(parent->FirstChild(), name);
}

TiXmlElement* nextSiblingElement(TiXmlNode* element, std::string_view name)
{
    return elementFrom(element->NextSibling(), name);
}

// readDecimal's value, bit for bit. Whole numbers of up to nine digits ("0", "-4"), most of a
// level's parameters, are their digits' value without the general reader.
inline double wholeOrDecimal(const std::string& text)
{
    const size_t n = text.size();
    const char* p = text.c_str();
    const size_t from = p[0] == '-';
    if (n - from - 1 < 9) {
        unsigned whole = 0;
        size_t k = from;
        for (; k < n && static_cast<unsigned>(p[k] - '0') < 10u; ++k)
            whole = whole * 10 + static_cast<unsigned>(p[k] - '0');
        if (k == n)
            return from ? -static_cast<double>(whole) : static_cast<double>(whole);
    }
    return readDecimal(p);
}

// Reading one "P"; every problem is reported and leaves the object out.
class ObjectReader {
public:
    explicit ObjectReader(TiXmlElement* element) : object(element) {}

    // The attribute's text, looked up beforehand; a missing one fails the object.
    const std::string* required(const TiXmlElement* at, std::string_view name, const std::string* text)
    {
        if (!text)
            missing(at, name);
        return text;
    }

    void missing(const TiXmlElement* at, std::string_view name)
    {
        if (ok)
            fail(at, "lacks the \"" + std::string(name) + "\" attribute" +
                         (at == object ? std::string() : " of its \"" + std::string(at->Value()) + "\" element"));
    }

    // atof's reading, refused when the result is no finite float.
    float number(const TiXmlElement* at, std::string_view name, const std::string* text)
    {
        if (!required(at, name, text))
            return 0.0f;
        const double value = wholeOrDecimal(*text);
        if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
            fail(at, "has \"" + std::string(name) + "\" = \"" + text->c_str() + "\", which is no usable number");
            return 0.0f;
        }
        return static_cast<float>(value);
    }

    // atoi's reading, held to the range of int.
    int integer(const TiXmlElement* at, std::string_view name, const std::string* text)
    {
        if (!required(at, name, text))
            return 0;
        // Up to nine digits and nothing else ("1") cannot overflow; the rest goes to strtol.
        const char* p = text->c_str();
        if (text->size() - 1 < 9) {
            int value = 0;
            size_t k = 0;
            for (; k < text->size() && static_cast<unsigned>(p[k] - '0') < 10u; ++k)
                value = value * 10 + (p[k] - '0');
            if (k == text->size())
                return value;
        }
        const long value = std::strtol(p, nullptr, 10);
        return static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, value)));
    }

    bool flag(const TiXmlElement* at, std::string_view name, const std::string* text)
    {
        return required(at, name, text) && parseBool(text->c_str());
    }

    // Runs on every corner: only a failure goes out of line.
    template <typename... Floats>
    void finite(const TiXmlElement* at, const char* what, Floats... values)
    {
        if (!(std::isfinite(values) && ...))
            notFinite(at, what);
    }

    [[gnu::noinline]] void notFinite(const TiXmlElement* at, const char* what)
    {
        fail(at, std::string("has a ") + what + " that is no usable number");
    }

    // A mistake the object survives, told once per object: one bad colour text is usually
    // copied to every corner.
    [[gnu::noinline]] void cornerMistake(const TiXmlElement* at, const std::string& problem)
    {
        if (cornerMistakeTold)
            return;
        cornerMistakeTold = true;
        reportLevelProblem(placeOf(at) + describeObject(object) + " " + problem);
    }

    void fail(const TiXmlElement* at, const std::string& problem)
    {
        if (!ok)
            return;
        ok = false;
        rejectObject(object, at, problem);
    }

    TiXmlElement* object;
    bool ok = true;
    bool cornerMistakeTold = false;
};

// The attributes of "params", in the order they are checked (and written).
enum ParamsAttribute {
    kTargets, kSolid, kEntity, kOutlined, kOutlineColour, kOutlineWidth, kTexHScale, kTexHShift, kTexVScale,
    kTexVShift, kTexRotate, kTexture, kTextured, kVisible, kZShift, kMass, kParamsAttributes
};
const std::string_view kParamsNames[kParamsAttributes] = {
    "targets",   "solid",     "entity",   "outlined", "outlinecolour", "outlinewidth", "texhscale", "texhshift",
    "texvscale", "texvshift", "texrotate", "texture", "textured",      "visible",      "z-shift",   "mass"};

// Four comma-separated numbers into the colour; any other count leaves it as it was. The
// corners of a level mostly repeat one colour text, so the last text read is kept with its
// reading.
class ColourReader {
public:
    // False when the text is not four numbers.
    bool read(const std::string& text, RGBAColour& colour)
    {
        if (!known || !sameName(last, text)) {
            double rgba[4];
            four = readCommaNumbers(text.c_str(), rgba, 4) == 4;
            for (int k = 0; k < 4; ++k)
                value[k] = four ? static_cast<float>(rgba[k]) : 0.0f;
            last.assign(text);
            known = true;
        }
        if (four) {
            colour.r = value[0];
            colour.g = value[1];
            colour.b = value[2];
            colour.a = value[3];
        }
        return four;
    }

private:
    std::string last;
    bool known = false;
    bool four = false;
    float value[4] = {0, 0, 0, 0};
};

// readCommaNumbers into the first Max slots, remembering what short texts read: polygons share
// their corners with their neighbours and tiled textures repeat a few coordinates, so most of a
// level's corner texts have been read before (in the largest shipped level about two in three).
// A text of up to 15 bytes is looked up by all of its bytes, so a decoded NUL in it still ends
// the reading where it always did; longer texts are read every time.
template <int Max>
class CornerTexts {
public:
    int read(const std::string& text, double* values)
    {
        const size_t n = text.size();
        if (n > kShort || text.capacity() < kShort)
            return readCommaNumbers(text.c_str(), values, Max);
        // The string's room holds at least 16 bytes; those past the text are masked off.
        std::uint64_t k0, k1;
        std::memcpy(&k0, text.data(), 8);
        std::memcpy(&k1, text.data() + 8, 8);
        k0 &= n >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * n)) - 1;
        k1 &= n <= 8 ? 0 : (std::uint64_t(1) << (8 * (n - 8))) - 1;
        Entry& e = entries[((k0 * 0x9E3779B97F4A7C15ull) ^ (k1 * 0xC2B2AE3D27D4EB4Full)) >> (64 - kBits)];
        if (e.size != n || e.k0 != k0 || e.k1 != k1) {
            e.count = readCommaNumbers(text.c_str(), e.values, Max);
            e.k0 = k0;
            e.k1 = k1;
            e.size = static_cast<std::uint8_t>(n);
        }
        // Only the slots the reading fills, as readCommaNumbers leaves the others.
        for (int i = 0; i < Max && i < e.count; ++i)
            values[i] = e.values[i];
        return e.count;
    }

private:
    static constexpr size_t kShort = 15;
    static constexpr int kBits = 8;
    struct Entry {
        std::uint64_t k0 = 0, k1 = 0;
        // No text has this size until the entry is filled.
        std::uint8_t size = 0xff;
        int count = 0;
        double values[Max] = {};
    };
    Entry entries[1 << kBits];
};

void readParams(ObjectReader& reader, Body* body, const TiXmlElement* params,
                const std::string* const (&text)[kParamsAttributes])
{
    body->outlined = reader.flag(params, kParamsNames[kOutlined], text[kOutlined]);
    if (reader.required(params, kParamsNames[kOutlineColour], text[kOutlineColour])) {
        static ColourReader outlineColours;
        // An r,g,b outline kept the kind's own colour, for most kinds transparent: no outline.
        if (!outlineColours.read(*text[kOutlineColour], body->outlinecolour))
            reportLevelProblem(placeOf(params) + describeObject(reader.object) + " has an \"outlinecolour\" \"" +
                               text[kOutlineColour]->c_str() + "\" that is not four numbers r,g,b,a; the outline is " +
                               body->outlinecolour.toString());
        const RGBAColour& c = body->outlinecolour;
        reader.finite(params, "\"outlinecolour\"", c.r, c.g, c.b, c.a);
    }
    auto number = [&](ParamsAttribute k) { return reader.number(params, kParamsNames[k], text[k]); };
    body->outlinewidth = reader.integer(params, kParamsNames[kOutlineWidth], text[kOutlineWidth]);
    body->texhscale = number(kTexHScale);
    body->texhshift = number(kTexHShift);
    body->texvscale = number(kTexVScale);
    body->texvshift = number(kTexVShift);
    body->texrotate = number(kTexRotate);
    if (reader.required(params, kParamsNames[kTexture], text[kTexture])) {
        std::string cut;
        body->setTexture(cText(*text[kTexture], cut));
    }
    body->textured = reader.flag(params, kParamsNames[kTextured], text[kTextured]);
    body->visible = reader.flag(params, kParamsNames[kVisible], text[kVisible]);
    body->zShift = number(kZShift);
    const float mass = number(kMass);
    if (reader.ok)
        body->setLevelMass(mass);
}

void readCorners(ObjectReader& reader, Body* body)
{
    static const std::string_view kCornerNames[] = {"origin", "colour", "texcoords"};
    // Gathered first, so the corner lists are allocated once (the list itself is kept from
    // object to object).
    static std::vector<TiXmlElement*> corners;
    corners.clear();
    for (TiXmlElement* verts = firstChildElement(reader.object, "verts"); verts;
         verts = nextSiblingElement(verts, "verts")) {
        for (TiXmlElement* v = firstChildElement(verts, "v"); v; v = nextSiblingElement(v, "v")) {
            // Its attributes are read next: fetched alongside the walk instead of after it.
            __builtin_prefetch(v->FirstAttribute());
            corners.push_back(v);
        }
    }
    if (corners.size() > kMostLevelCorners) {
        reader.fail(reader.object, "has " + std::to_string(corners.size()) + " corners, more than the " +
                                       std::to_string(kMostLevelCorners) + " a level object may have");
        return;
    }
    body->worldVertices.reserve(body->worldVertices.size() + corners.size());
    body->vertexColours.reserve(body->vertexColours.size() + corners.size());
    body->texCoords.reserve(body->texCoords.size() + corners.size());

    for (TiXmlElement* v : corners) {
        if (!reader.ok)
            return;
        const std::string* text[3];
        collectAttributes(v, kCornerNames, text);
        const std::string* origin = reader.required(v, kCornerNames[0], text[0]);
        const std::string* colour = reader.required(v, kCornerNames[1], text[1]);
        if (!reader.ok)
            return;
        // As Vector's text form reads it (a missing z is 0), but checked before it becomes a float.
        double xyz[3] = {0, 0, 0};
        static CornerTexts<3> origins;
        if (origins.read(*origin, xyz) < 2) {
            reader.fail(v, "has a corner whose \"origin\" \"" + std::string(origin->c_str()) + "\" is not x,y or x,y,z");
            return;
        }
        if (!usableCoordinate(xyz[0]) || !usableCoordinate(xyz[1]) || !usableCoordinate(xyz[2])) {
            reader.fail(v, "has a corner \"" + std::string(origin->c_str()) + "\" that is no number or further out than " +
                               floatToString(kMaxCoordinate));
            return;
        }
        static ColourReader cornerColours;
        RGBAColour cornerColour;
        if (!cornerColours.read(*colour, cornerColour))
            reader.cornerMistake(v, "has a corner \"colour\" \"" + std::string(colour->c_str()) +
                                        "\" that is not four numbers r,g,b,a; the corner is transparent black (0,0,0,0)");
        reader.finite(v, "corner colour", cornerColour.r, cornerColour.g, cornerColour.b, cornerColour.a);
        body->addVertex(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2]));
        body->vertexColours.push_back(cornerColour);
        if (const std::string* texcoords = text[2]) {
            // Exactly two numbers, or the coordinate stays 0,0.
            double uv[2];
            TexCoord coord;
            static CornerTexts<2> coordinates;
            if (coordinates.read(*texcoords, uv) == 2) {
                coord.u = static_cast<float>(uv[0]);
                coord.v = static_cast<float>(uv[1]);
            } else {
                reader.cornerMistake(v, "has a corner \"texcoords\" \"" + std::string(texcoords->c_str()) +
                                            "\" that is not two numbers u,v; the corner takes 0,0");
            }
            reader.finite(v, "texture coordinate", coord.u, coord.v);
            body->texCoords.push_back(coord);
        }
    }
}

void clampTextureCoordinates(Body* body)
{
    if (body->texCoords.empty())
        return;
    float minU = body->texCoords[0].u;
    float minV = body->texCoords[0].v;
    for (const TexCoord& t : body->texCoords) {
        minU = std::min(minU, t.u);
        minV = std::min(minV, t.v);
    }
    for (TexCoord& t : body->texCoords) {
        t.u -= minU;
        t.v -= minV;
    }
}

void readLevelParameters(ObjectReader& reader, Body* body)
{
    static const std::string_view kPairNames[] = {"name", "value"};
    for (TiXmlElement* attributes = firstChildElement(reader.object, "attributes"); attributes && reader.ok;
         attributes = nextSiblingElement(attributes, "attributes")) {
        for (TiXmlElement* a = firstChildElement(attributes, "a"); a && reader.ok; a = nextSiblingElement(a, "a")) {
            const std::string* text[2];
            collectAttributes(a, kPairNames, text);
            const std::string* name = reader.required(a, kPairNames[0], text[0]);
            const std::string* value = reader.required(a, kPairNames[1], text[1]);
            if (name && value)
                body->params[name->c_str()] = value->c_str();
        }
    }
}

bool debugListing()
{
    return getGameVar("load_leveldebug")->intValue == 1;
}

void reportLoadFailure(const std::string& path)
{
    std::cout << "Could not load level file: " << path << std::endl;
    consolePrint("Failed to load: " + path);
}

// Objects of a checked level document, in file order. With `placed`, each body's corners are
// set from its centre as linking sets them and taken into the extent, while the body is still
// in the cache.
void readDocumentObjects(TiXmlDocument& document, bool skipEntities, std::vector<Body*>& out,
                         LevelExtent* placed = nullptr)
{
    TiXmlElement* objects = document.RootElement()->FirstChildElement("Objects");
    for (TiXmlElement* p = firstChildElement(objects, "P"); p; p = nextSiblingElement(p, "P")) {
        if (Body* body = readLevelObject(p, skipEntities)) {
            if (placed) {
                Body::updateWorldVertices(body);
                placed->add(body);
            }
            out.push_back(body);
        }
    }
}

bool usableVector(const Vector& v, float limit)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) <= limit &&
           std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
}

// The base state a save restores, checked before the body joins the world.
bool savedStateUsable(const Body* body)
{
    for (const Vector* v : {&body->pos, &body->oldpos, &body->renderpos, &body->vel, &body->frozenvel,
                            &body->constantvelocity}) {
        if (!usableVector(*v, kMaxCoordinate))
            return false;
    }
    return std::isfinite(body->nextthink) && std::isfinite(body->gravitymultiplier) &&
           std::isfinite(body->liquidfriction);
}

bool registeredType(const std::string& type)
{
    const BodyFactory* factory = levelFactory();
    return factory && factory->knows(type);
}

// Weapon and ammunition pickups take their type name from their parameters ("weapontype",
// "ammotype"), and not every such name is a registered one ("pistol", "swarm"). A saved object
// of such a name is made again from a registered name of the kind that its saved parameters
// give that name; anything else keeps its own type.
std::string registeredTypeFor(const TiXmlElement* object, const std::string& type)
{
    if (registeredType(type))
        return type;
    std::map<std::string, std::string> params;
    for (const TiXmlElement* attributes = object->FirstChildElement("attributes"); attributes;
         attributes = attributes->NextSiblingElement("attributes")) {
        for (const TiXmlElement* a = attributes->FirstChildElement("a"); a; a = a->NextSiblingElement("a")) {
            if (a->Attribute("name") && a->Attribute("value"))
                params[a->Attribute("name")] = a->Attribute("value");
        }
    }
    for (const BodyFactory* factory = levelFactory(); factory; factory = factory->fallback) {
        for (const Body* prototype : factory->prototypes) {
            std::unique_ptr<Body> probe(prototype->newInstance());
            // Only kinds that are named by their parameters.
            if (!probe || probe->type == prototype->type)
                continue;
            probe->setParams(params);
            if (probe->type == type)
                return prototype->type;
        }
    }
    return type;
}

// The registered name a saved "P" is made through; empty when it names no type.
std::string savedObjectType(const TiXmlElement* object)
{
    const char* saved = object->Attribute("type");
    return saved ? registeredTypeFor(object, saved) : std::string();
}

// One saved "P" as its body, made through `registered`, the name savedObjectType gave it.
Body* readSavedObject(TiXmlElement* object, const std::string& registered)
{
    const char* saved = object->Attribute("type");
    if (!saved || registered == saved)
        return readLevelObject(object, false);
    const std::string type = saved;
    object->SetAttribute("type", registered);
    Body* body = readLevelObject(object, false);
    object->SetAttribute("type", type);
    return body;
}

std::string formatted(const char* format, double value)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

} // namespace

namespace {
LevelProblemRecord* problemRecord = nullptr;
}

LevelProblemRecord::LevelProblemRecord() : outer(problemRecord)
{
    problemRecord = this;
}

LevelProblemRecord::~LevelProblemRecord()
{
    problemRecord = outer;
}

void reportLevelProblem(const std::string& text)
{
    std::cout << text << std::endl;
    consolePrintWarning(text);
    if (problemRecord)
        problemRecord->problems.push_back(text);
}

std::string levelFilePath(const std::string& name)
{
    std::string path = toNativePath("maps/" + name);
    if (path.find(".xml") == std::string::npos)
        path += ".xml";
    return path;
}

bool loadLevelDocument(TiXmlDocument& document, const std::string& path, std::string* reason)
{
    std::string why;
    if (!loadXmlDocument(document, path, &why)) {
        if (document.Error())
            std::cout << path << ", line " << document.ErrorRow() << ": " << document.ErrorDesc()
                      << std::endl;
        if (reason)
            *reason = why;
        return false;
    }
    document.SetValue(path);
    TiXmlElement* root = document.RootElement();
    if (!root) {
        std::cout << path << ": no root element" << std::endl;
        if (reason)
            *reason = "no root element";
        return false;
    }
    if (!root->FirstChildElement("Objects")) {
        why = "the root element \"" + std::string(root->Value()) + "\" has no \"Objects\" element";
        std::cout << placeOf(root) << why << std::endl;
        if (reason)
            *reason = "line " + intToString(root->Row()) + ": " + why;
        return false;
    }
    // Only the first is read; objects pasted into a second one would be lost without a word.
    if (const TiXmlElement* second = root->FirstChildElement("Objects")->NextSiblingElement("Objects"))
        reportLevelProblem(placeOf(second) + "a second \"Objects\" element, whose objects are not read; move them "
                                             "into the first");
    return true;
}

Body* readLevelObject(TiXmlElement* element, bool skipEntities)
{
    if (!element)
        return nullptr;
    ObjectReader reader(element);
    static const std::string_view kObjectNames[] = {"type", "idname"};
    const std::string* objectText[2];
    collectAttributes(element, kObjectNames, objectText);
    const std::string* type = reader.required(element, kObjectNames[0], objectText[0]);
    const std::string* idname = reader.required(element, kObjectNames[1], objectText[1]);
    if (!reader.ok)
        return nullptr;

    std::string cut;
    const std::string& typeName = cText(*type, cut);
    // The Game keeps one player for the whole run; another made here would outlive every level.
    if (sameName(typeName, "player")) {
        rejectObject(element, element, "is a player, whom levels do not place (a \"spawnpoint\" with \"startpoint\" "
                                       "\"true\" sets where he starts)");
        return nullptr;
    }
    Body* body = levelFactory()->create(typeName);
    std::string idCut;
    body->idname = cText(*idname, idCut);
    // The factory's own line names only the type; an author needs the file and the object.
    // Kinds named by their parameters (weapons, ammunition) start under another name.
    if (body->type != typeName && body->type == "default")
        reportLevelProblem(placeOf(element) + describeObject(element) +
               " is of a type this game does not know (type names are lower case, such as \"health\"); it is "
               "made a plain body");

    if (TiXmlElement* params = firstChildElement(element, "params")) {
        const std::string* text[kParamsAttributes];
        collectAttributes(params, kParamsNames, text);
        if (reader.required(params, kParamsNames[kTargets], text[kTargets]))
            body->targets = text[kTargets]->c_str();
        body->solid = reader.flag(params, kParamsNames[kSolid], text[kSolid]);
        if (text[kEntity])
            body->entity = parseBool(text[kEntity]->c_str());
        if (reader.ok && !(skipEntities && body->entity))
            readParams(reader, body, params, text);
    }
    // Also without "params": the entities of a save's level come from the save alone.
    if (reader.ok && skipEntities && body->entity) {
        delete body;
        return nullptr;
    }

    if (reader.ok)
        readCorners(reader, body);
    if (reader.ok && body->clampTexture)
        clampTextureCoordinates(body);
    if (reader.ok)
        readLevelParameters(reader, body);
    if (!reader.ok) {
        delete body;
        return nullptr;
    }

    body->setParams(body->params);

    if (!body->validateShape()) {
        rejectObject(element, element, "has no usable polygon (at least three distinct corners enclosing an area)");
        delete body;
        return nullptr;
    }
    const Vector centroid = Body::computeCentroid(body);
    if (!std::isfinite(centroid.x) || !std::isfinite(centroid.y)) {
        rejectObject(element, element, "has a polygon whose centre cannot be computed");
        delete body;
        return nullptr;
    }
    body->pos = centroid;
    body->renderpos = centroid;
    // Bodies the world step does not move yet are drawn between oldpos and pos.
    body->oldpos = centroid;
    Body::makeLocalVertices(body);
    body->calculateBounds();
    return body;
}

void writeLevelObject(Body* body, TiXmlElement* parent)
{
    if (!body || !parent)
        return;
    TiXmlElement p("P");
    p.SetAttribute("idname", body->idname);
    p.SetAttribute("type", body->type);

    TiXmlElement params("params");
    params.SetAttribute("targets", body->targets);
    params.SetAttribute("solid", boolToString(body->solid));
    params.SetAttribute("entity", boolToString(body->entity));
    params.SetAttribute("outlined", boolToString(body->outlined));
    params.SetAttribute("outlinecolour", body->outlinecolour.toString());
    params.SetAttribute("outlinewidth", body->outlinewidth);
    params.SetAttribute("texhscale", formatted("%f", body->texhscale));
    params.SetAttribute("texhshift", formatted("%f", body->texhshift));
    params.SetAttribute("texvscale", formatted("%f", body->texvscale));
    params.SetAttribute("texvshift", formatted("%f", body->texvshift));
    params.SetAttribute("texrotate", formatted("%f", body->texrotate));
    params.SetAttribute("textured", boolToString(body->textured));
    params.SetAttribute("texture", body->texture);
    params.SetAttribute("visible", boolToString(body->visible));
    params.SetAttribute("z-shift", floatToString(body->zShift));
    params.SetAttribute("mass", formatted("%f", body->mass));
    p.InsertEndChild(params);

    TiXmlElement verts("verts");
    for (size_t i = 0; i < body->worldVertices.size(); ++i) {
        TiXmlElement v("v");
        v.SetAttribute("origin", body->worldVertices[i].toString());
        const RGBAColour colour = i < body->vertexColours.size() ? body->vertexColours[i] : RGBAColour();
        v.SetAttribute("colour", colour.toString());
        if (i < body->texCoords.size())
            v.SetAttribute("texcoords", body->texCoords[i].toString());
        verts.InsertEndChild(v);
    }
    p.InsertEndChild(verts);

    TiXmlElement attributes("attributes");
    for (const auto& entry : body->params) {
        TiXmlElement a("a");
        a.SetAttribute("name", entry.first);
        a.SetAttribute("value", entry.second);
        attributes.InsertEndChild(a);
    }
    p.InsertEndChild(attributes);

    TiXmlElement custom("custom");
    body->writeState(&custom);
    p.InsertEndChild(custom);

    parent->InsertEndChild(p);
}

bool loadLevelFile(const std::string& name, QuadTree* root)
{
    const std::string path = levelFilePath(name);
    TiXmlDocument document;
    if (!loadLevelDocument(document, path)) {
        reportLoadFailure(path);
        return false;
    }
    loadLevelObjects(document, path, root);
    return true;
}

void loadLevelObjects(TiXmlDocument& document, const std::string& path, QuadTree* root)
{
    std::vector<Body*> objects;
    LevelExtent extent;
    readDocumentObjects(document, false, objects, &extent);
    linkObjects(root, objects, false, &extent, path);
    if (debugListing())
        printBodies(objects);
    consolePrint("Loaded successfuly: " + path);
}

bool linkLevelObjects(QuadTree* root, const std::vector<Body*>& objects, bool fromSave)
{
    return linkObjects(root, objects, fromSave, nullptr);
}

namespace {

// The passes over a level's bodies each visit thousands of them, more than the cache holds, in
// a known order: asking early for the lines of the bodies a few steps ahead overlaps their
// misses instead of waiting for each in turn.
constexpr size_t kPrefetchAhead = 8;

// What registering and filing read of a body: its flags and mass, its bounds and tree record,
// and its world corners (whose storage is found from the body, so asked for later).
void prefetchForFiling(const std::vector<Body*>& list, size_t i)
{
    if (i + kPrefetchAhead < list.size()) {
        const Body* next = list[i + kPrefetchAhead];
        __builtin_prefetch(&next->mass);
        __builtin_prefetch(&next->entity);
        __builtin_prefetch(&next->worldVertices);
        __builtin_prefetch(next->bounds.get());
        __builtin_prefetch(&next->treeEntry);
    }
    if (i + kPrefetchAhead / 2 < list.size())
        __builtin_prefetch(list[i + kPrefetchAhead / 2]->worldVertices.data());
}

// linkLevelObjects; `placed` when every body's corners were set from its centre since its
// position last changed, with the extent of them all (a level just read with
// readDocumentObjects' `placed`). With a `source`, the level file read, target names that
// match no object are reported against it.
bool linkObjects(QuadTree* root, const std::vector<Body*>& objects, bool fromSave, const LevelExtent* placed,
                 const std::string& source)
{
    std::vector<Body*> list;
    list.reserve(objects.size());
    for (Body* body : objects) {
        if (body)
            list.push_back(body);
    }

    // Saved objects have been moved by their state since their corners were read.
    if (!placed) {
        for (Body* body : list)
            Body::updateWorldVertices(body);
    }
    // The tree buildAround would make, without another walk over every corner of the level.
    if (root && placed) {
        const LevelExtent& e = *placed;
        root->build(Vector((e.xmin + e.xmax) / 2, (e.ymin + e.ymax) / 2, 0),
                    std::max(e.xmax - e.xmin, e.ymax - e.ymin) + 16, 2);
    } else if (root) {
        root->buildAround(list, 2);
    }

    for (size_t i = 0; i < list.size(); ++i) {
        Body* body = list[i];
        prefetchForFiling(list, i);
        gameInstance.addBody(body, body->entity && !fromSave);
        if (body->entity || body->mass >= kImmovableMass)
            gameInstance.addActiveBody(body);
        // A body that does not fit is reported by insert and stays unfiled.
        if (root)
            root->insert(body);
    }

    // Every object of each id name, in list order, so linking does not search the whole list
    // for each name. Made for the first object with targets: many levels have none.
    std::unordered_map<std::string, std::vector<Body*>> byName;
    bool indexed = false;
    std::vector<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
        Body* body = list[i];
        if (i + kPrefetchAhead < list.size()) {
            const Body* next = list[i + kPrefetchAhead];
            __builtin_prefetch(next);
            __builtin_prefetch(&next->targets);
        }
        body->resolveLinks();
        if (!body->targets.empty()) {
            if (!indexed) {
                byName.reserve(list.size());
                for (Body* named : list)
                    byName[named->idname].push_back(named);
                indexed = true;
            }
            names.clear();
            tokenize(body->targets, ",", names);
            for (const std::string& name : names) {
                auto named = byName.find(name);
                if (named == byName.end()) {
                    // Still linked to nothing, as before: a typo must not stop the level.
                    if (!source.empty())
                        reportLevelProblem(source + ": object '" + body->idname + "' of type \"" + body->type +
                               "\" targets \"" + name + "\", but no object of the level has that idname");
                    continue;
                }
                for (Body* target : named->second) {
                    // A name written twice still links its objects once.
                    if (std::find(body->targetBodies.begin(), body->targetBodies.end(), target) ==
                        body->targetBodies.end())
                        body->addTarget(target);
                }
            }
        }
        body->init();
        if (fromSave)
            body->syncState();
        else
            body->applyStartState();
        body->postInit();
    }
    return true;
}

} // namespace

void writeLevelObjects(TiXmlElement* parent, const std::list<Body*>& bodies)
{
    if (!parent)
        return;
    TiXmlElement objects("Objects");
    for (Body* body : bodies) {
        if (body && body->entity && body->type != "player" && body->type != "grappleprojectile")
            writeLevelObject(body, &objects);
    }
    parent->InsertEndChild(objects);
}

bool checkSaveRoot(TiXmlElement* save)
{
    if (!save) {
        std::cout << "Save game has no root element" << std::endl;
        return false;
    }
    const std::string where = placeOf(save);
    bool ok = true;
    for (const char* name : {"Objects", "Player"}) {
        if (!save->FirstChildElement(name)) {
            reportLevelProblem(where + "the root element \"" + save->Value() + "\" has no \"" + name + "\" element");
            ok = false;
        }
    }
    return ok;
}

bool loadSavedLevel(TiXmlElement* save, QuadTree* root, const std::string& level)
{
    if (!checkSaveRoot(save))
        return false;
    std::vector<Body*> objects;
    if (!readLevelGeometry(level, objects))
        return false;
    readSavedObjects(save, objects);
    linkLevelObjects(root, objects, true);
    if (debugListing())
        printBodies(objects);
    consolePrint("Loaded successfuly: " + level);
    return true;
}

bool loadSavedLevelDocument(TiXmlElement* save, TiXmlDocument& levelDocument, QuadTree* root,
                            const std::string& level)
{
    if (!checkSaveRoot(save))
        return false;
    std::vector<Body*> objects;
    readDocumentObjects(levelDocument, true, objects);
    readSavedObjects(save, objects);
    linkLevelObjects(root, objects, true);
    if (debugListing())
        printBodies(objects);
    consolePrint("Loaded successfuly: " + level);
    return true;
}

bool readLevelGeometry(const std::string& level, std::vector<Body*>& out)
{
    const std::string path = levelFilePath(level);
    TiXmlDocument document;
    if (!loadLevelDocument(document, path)) {
        reportLoadFailure(path);
        return false;
    }
    readDocumentObjects(document, true, out);
    return true;
}

bool readSavedObjects(TiXmlElement* save, std::vector<Body*>& out)
{
    TiXmlElement* objects = save ? save->FirstChildElement("Objects") : nullptr;
    if (!objects) {
        if (save)
            reportLevelProblem(placeOf(save) + "the root element \"" + save->Value() + "\" has no \"Objects\" element");
        return false;
    }
    for (TiXmlElement* p = objects->FirstChildElement("P"); p; p = p->NextSiblingElement("P")) {
        Body* body = readSavedObject(p, savedObjectType(p));
        if (!body)
            continue;
        if (TiXmlElement* custom = p->FirstChildElement("custom")) {
            body->readState(custom);
            if (!savedStateUsable(body)) {
                rejectObject(p, custom, "has a saved position, velocity or timer that is no usable number");
                delete body;
                continue;
            }
        }
        out.push_back(body);
    }
    return true;
}

namespace {

// A saved health of the living player must be a whole number: text that is no number reads
// as 0, which brought him back alive with none (a dying player's comes back through the
// revive). Numbers out of range are held to an int's.
bool playerHealthUsable(const TiXmlElement* player)
{
    const char* dying = player->Attribute("dying");
    if (dying && std::strcmp(dying, "true") == 0)
        return true;
    const char* text = player->Attribute("health");
    if (!text)
        return false;
    const char* digits = text + (*text == '-' || *text == '+' ? 1 : 0);
    return *digits && std::strspn(digits, "0123456789") == std::strlen(digits);
}

} // namespace

bool checkSavedObjects(TiXmlElement* save)
{
    TiXmlElement* objects = save ? save->FirstChildElement("Objects") : nullptr;
    if (!objects)
        return false;
    const char* outcome = rejectionOutcome;
    rejectionOutcome = "; the save is not loaded";
    bool usable = true;
    for (TiXmlElement* p = objects->FirstChildElement("P"); p; p = p->NextSiblingElement("P")) {
        // A door made as a plain body would load a level that cannot be played on.
        const std::string registered = savedObjectType(p);
        if (p->Attribute("type") && !registeredType(registered)) {
            rejectObject(p, p, "is of a type this game does not know");
            usable = false;
            continue;
        }
        Body* body = readSavedObject(p, registered);
        if (!body) {
            usable = false;
            continue;
        }
        if (TiXmlElement* custom = p->FirstChildElement("custom")) {
            body->readState(custom);
            if (!savedStateUsable(body)) {
                rejectObject(p, custom, "has a saved position, velocity or timer that is no usable number");
                usable = false;
            }
        }
        delete body;
    }
    rejectionOutcome = outcome;
    if (TiXmlElement* player = save->FirstChildElement("Player")) {
        Body probe;
        probe.readState(player);
        if (!savedStateUsable(&probe)) {
            reportLevelProblem(placeOf(player) + "the player has a saved position, velocity or timer that is no usable "
                                     "number; the save is not loaded");
            usable = false;
        }
        if (!playerHealthUsable(player)) {
            const char* health = player->Attribute("health");
            reportLevelProblem(placeOf(player) + "the player's saved \"health\" " +
                               (health ? "\"" + std::string(health) + "\"" : std::string("(missing)")) +
                               " is no whole number; the save is not loaded");
            usable = false;
        }
    }
    return usable;
}

void printBodies(const std::vector<Body*>& bodies)
{
    const std::string rule(21, '=');
    std::cout << rule << std::endl;
    for (const Body* body : bodies)
        std::cout << body->toString() << std::endl;
    std::cout << rule << std::endl;
}
