#include "core/app/LevelFile.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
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

bool usableCoordinate(double value)
{
    return std::isfinite(value) && std::fabs(value) <= kMaxCoordinate;
}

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

void report(const std::string& text)
{
    std::cout << text << std::endl;
    consolePrintWarning(text);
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

void rejectObject(const TiXmlElement* object, const TiXmlElement* at, const std::string& problem)
{
    report(placeOf(at) + describeObject(object) + " " + problem + "; object skipped");
}

// Reading one "P"; every problem is reported and leaves the object out.
class ObjectReader {
public:
    explicit ObjectReader(TiXmlElement* element) : object(element) {}

    const char* required(const TiXmlElement* at, const char* name)
    {
        const char* text = at->Attribute(name);
        if (!text && ok)
            fail(at, std::string("lacks the \"") + name + "\" attribute" +
                         (at == object ? std::string() : " of its \"" + std::string(at->Value()) + "\" element"));
        return text;
    }

    // atof, refused when the result is no finite float.
    float number(const TiXmlElement* at, const char* name)
    {
        const char* text = required(at, name);
        if (!text)
            return 0.0f;
        const double value = std::atof(text);
        if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
            fail(at, std::string("has \"") + name + "\" = \"" + text + "\", which is no usable number");
            return 0.0f;
        }
        return static_cast<float>(value);
    }

    // atoi's reading, held to the range of int.
    int integer(const TiXmlElement* at, const char* name)
    {
        const char* text = required(at, name);
        if (!text)
            return 0;
        const long value = std::strtol(text, nullptr, 10);
        return static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, value)));
    }

    bool flag(const TiXmlElement* at, const char* name)
    {
        const char* text = required(at, name);
        return text && parseBool(text);
    }

    void finite(const TiXmlElement* at, const char* what, std::initializer_list<float> values)
    {
        for (float v : values) {
            if (!std::isfinite(v)) {
                fail(at, std::string("has a ") + what + " that is no usable number");
                return;
            }
        }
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
};

void readParams(ObjectReader& reader, Body* body, TiXmlElement* params)
{
    const char* text = reader.required(params, "outlined");
    body->outlined = text && parseBool(text);
    if ((text = reader.required(params, "outlinecolour"))) {
        body->outlinecolour.fromString(text);
        const RGBAColour& c = body->outlinecolour;
        reader.finite(params, "\"outlinecolour\"", {c.r, c.g, c.b, c.a});
    }
    body->outlinewidth = reader.integer(params, "outlinewidth");
    body->texhscale = reader.number(params, "texhscale");
    body->texhshift = reader.number(params, "texhshift");
    body->texvscale = reader.number(params, "texvscale");
    body->texvshift = reader.number(params, "texvshift");
    body->texrotate = reader.number(params, "texrotate");
    if ((text = reader.required(params, "texture")))
        body->setTexture(text);
    body->textured = reader.flag(params, "textured");
    body->visible = reader.flag(params, "visible");
    body->zShift = reader.number(params, "z-shift");
    const float mass = reader.number(params, "mass");
    if (reader.ok)
        body->setLevelMass(mass);
}

void readCorners(ObjectReader& reader, Body* body)
{
    for (TiXmlElement* verts = reader.object->FirstChildElement("verts"); verts && reader.ok;
         verts = verts->NextSiblingElement("verts")) {
        for (TiXmlElement* v = verts->FirstChildElement("v"); v && reader.ok; v = v->NextSiblingElement("v")) {
            const char* origin = reader.required(v, "origin");
            const char* colour = reader.required(v, "colour");
            if (!reader.ok)
                return;
            const char* pieces[3];
            const int count = commaFieldStarts(origin, pieces, 3);
            if (count < 2) {
                reader.fail(v, "has a corner whose \"origin\" \"" + std::string(origin) + "\" is not x,y or x,y,z");
                return;
            }
            // As Vector's text form reads it (a missing z is 0), but checked before it becomes a float.
            double xyz[3] = {0, 0, 0};
            for (int k = 0; k < 3 && k < count; ++k)
                xyz[k] = std::atof(pieces[k]);
            if (!usableCoordinate(xyz[0]) || !usableCoordinate(xyz[1]) || !usableCoordinate(xyz[2])) {
                reader.fail(v, "has a corner \"" + std::string(origin) + "\" that is no number or further out than " +
                                   floatToString(kMaxCoordinate));
                return;
            }
            const Vector corner(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2]));
            RGBAColour cornerColour;
            cornerColour.fromString(colour);
            reader.finite(v, "corner colour", {cornerColour.r, cornerColour.g, cornerColour.b, cornerColour.a});
            body->addVertex(corner.x, corner.y, corner.z);
            body->vertexColours.push_back(cornerColour);
            if (const char* texcoords = v->Attribute("texcoords")) {
                TexCoord coord;
                coord.fromString(texcoords);
                reader.finite(v, "texture coordinate", {coord.u, coord.v});
                body->texCoords.push_back(coord);
            }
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
    for (TiXmlElement* attributes = reader.object->FirstChildElement("attributes"); attributes && reader.ok;
         attributes = attributes->NextSiblingElement("attributes")) {
        for (TiXmlElement* a = attributes->FirstChildElement("a"); a && reader.ok; a = a->NextSiblingElement("a")) {
            const char* name = reader.required(a, "name");
            const char* value = reader.required(a, "value");
            if (name && value)
                body->params[name] = value;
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

// Objects of a checked level document, in file order.
void readDocumentObjects(TiXmlDocument& document, bool skipEntities, std::vector<Body*>& out)
{
    TiXmlElement* objects = document.RootElement()->FirstChildElement("Objects");
    for (TiXmlElement* p = objects->FirstChildElement("P"); p; p = p->NextSiblingElement("P")) {
        if (Body* body = readLevelObject(p, skipEntities))
            out.push_back(body);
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

std::string formatted(const char* format, double value)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

} // namespace

std::string levelFilePath(const std::string& name)
{
    std::string path = toNativePath("maps/" + name);
    if (path.find(".xml") == std::string::npos)
        path += ".xml";
    return path;
}

bool loadLevelDocument(TiXmlDocument& document, const std::string& path)
{
    if (!loadXmlDocument(document, path)) {
        if (document.Error())
            std::cout << path << ", line " << document.ErrorRow() << ": " << document.ErrorDesc()
                      << std::endl;
        return false;
    }
    document.SetValue(path);
    TiXmlElement* root = document.RootElement();
    if (!root) {
        std::cout << path << ": no root element" << std::endl;
        return false;
    }
    if (!root->FirstChildElement("Objects")) {
        std::cout << placeOf(root) << "the root element \"" << root->Value() << "\" has no \"Objects\" element"
                  << std::endl;
        return false;
    }
    return true;
}

Body* readLevelObject(TiXmlElement* element, bool skipEntities)
{
    if (!element)
        return nullptr;
    ObjectReader reader(element);
    const char* type = reader.required(element, "type");
    const char* idname = reader.required(element, "idname");
    if (!reader.ok)
        return nullptr;

    Body* body = levelFactory()->create(type);
    body->idname = idname;

    if (TiXmlElement* params = element->FirstChildElement("params")) {
        if (const char* targets = reader.required(params, "targets"))
            body->targets = targets;
        body->solid = reader.flag(params, "solid");
        if (const char* entity = params->Attribute("entity"))
            body->entity = parseBool(entity);
        if (reader.ok && !(skipEntities && body->entity))
            readParams(reader, body, params);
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
    readDocumentObjects(document, false, objects);
    linkLevelObjects(root, objects, false);
    if (debugListing())
        printBodies(objects);
    consolePrint("Loaded successfuly: " + path);
}

bool linkLevelObjects(QuadTree* root, const std::vector<Body*>& objects, bool fromSave)
{
    std::vector<Body*> list;
    list.reserve(objects.size());
    for (Body* body : objects) {
        if (body)
            list.push_back(body);
    }

    // Saved objects have been moved by their state since their corners were read.
    for (Body* body : list)
        Body::updateWorldVertices(body);
    if (root)
        root->buildAround(list, 2);

    for (Body* body : list) {
        gameInstance.addBody(body, body->entity && !fromSave);
        if (body->entity || body->mass >= kImmovableMass)
            gameInstance.addActiveBody(body);
        // A body that does not fit is reported by insert and stays unfiled.
        if (root)
            root->insert(body);
    }

    // Every object of each id name, in list order, so linking does not search the whole list
    // for each name.
    std::unordered_map<std::string, std::vector<Body*>> byName;
    for (Body* body : list)
        byName[body->idname].push_back(body);
    std::vector<std::string> names;
    for (Body* body : list) {
        body->resolveLinks();
        if (!body->targets.empty()) {
            names.clear();
            tokenize(body->targets, ",", names);
            for (const std::string& name : names) {
                auto named = byName.find(name);
                if (named == byName.end())
                    continue;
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
            report(where + "the root element \"" + save->Value() + "\" has no \"" + name + "\" element");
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
            report(placeOf(save) + "the root element \"" + save->Value() + "\" has no \"Objects\" element");
        return false;
    }
    for (TiXmlElement* p = objects->FirstChildElement("P"); p; p = p->NextSiblingElement("P")) {
        Body* body = readLevelObject(p, false);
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

void printBodies(const std::vector<Body*>& bodies)
{
    const std::string rule(21, '=');
    std::cout << rule << std::endl;
    for (const Body* body : bodies)
        std::cout << body->toString() << std::endl;
    std::cout << rule << std::endl;
}
