#include "presentation/render/Font.h"

#include <algorithm>
#include <iostream>
#include <tinyxml.h>

#include "core/resources/FileOps.h"
#include "core/resources/ResourceManager.h"
#include "core/util/Bounds.h"
#include "core/util/XmlUtil.h"

namespace {

// Far beyond any real font image, small enough that sums of glyph positions stay in an int.
const int kMaxGlyphPixels = 4096;

struct GlyphReader {
    const TiXmlElement* element;
    const std::string& path;

    int pixels(const char* attribute, int lo) const {
        return boundDefinitionInt(getIntAttribute(element, attribute), lo, kMaxGlyphPixels, path, element->Value(),
                                  attribute);
    }

    float number(const char* attribute, float lo, float hi) const {
        return boundDefinitionFloat(getFloatAttribute(element, attribute), lo, hi, path, element->Value(), attribute);
    }
};

} // namespace

Font::~Font() {
    clearGlyphs();
}

void Font::clearGlyphs() {
    for (CharacterDescriptor* glyph : glyphs) delete glyph;
    glyphs.clear();
}

bool Font::load(const std::string& file) {
    std::string path = toNativePath("data/fonts/" + file);
    TiXmlDocument document;
    const TiXmlElement* root = nullptr;
    const TiXmlElement* descriptors = nullptr;
    const TiXmlElement* imageIndex = nullptr;
    if (loadXmlDocument(document, path)) {
        root = document.RootElement();
        if (root) {
            descriptors = root->FirstChildElement("descriptors");
            imageIndex = root->FirstChildElement("imageindex");
        }
    }
    // Without either section the font could not draw anything.
    if (!descriptors || !imageIndex) {
        std::cout << "Could not load font file '" << path << "'" << std::endl;
        return false;
    }

    clearGlyphs();
    images.clear();
    // The table index is the element's position, not its "charcode".
    for (const TiXmlElement* e = descriptors->FirstChildElement(); e; e = e->NextSiblingElement()) {
        CharacterDescriptor* glyph = new CharacterDescriptor();
        const GlyphReader read{e, path};
        glyph->charcode = getIntAttribute(e, "charcode");
        const char* image = e->Attribute("image");
        glyph->image = image ? image : "";
        glyph->x = read.pixels("x", 0);
        glyph->y = read.pixels("y", 0);
        glyph->px = read.pixels("px", -kMaxGlyphPixels);
        glyph->py = read.pixels("py", -kMaxGlyphPixels);
        glyph->pwidth = read.pixels("pwidth", -kMaxGlyphPixels);
        glyph->pheight = read.pixels("pheight", -kMaxGlyphPixels);
        glyph->width = read.pixels("width", 0);
        glyph->height = read.pixels("height", 0);
        glyph->left = read.pixels("left", -kMaxGlyphPixels);
        glyph->top = read.pixels("top", -kMaxGlyphPixels);
        glyph->xadvance = read.number("xadvance", -kMaxGlyphPixels, kMaxGlyphPixels);
        // Texture coordinates are fractions of the image; a little beyond it still draws.
        glyph->s = read.number("s", -16, 16);
        glyph->t = read.number("t", -16, 16);
        glyph->s2 = read.number("s2", -16, 16);
        glyph->t2 = read.number("t2", -16, 16);
        glyph->computeTexCoords();
        glyphs.push_back(glyph);
    }
    for (const TiXmlElement* e = imageIndex->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* filename = e->Attribute("filename");
        if (filename) images.push_back(filename);
    }
    // A glyph on an image the index leaves out would get no texture and draw as a solid
    // block; its image is taken on, and the font's author told once per image.
    for (size_t code = 0; code < glyphs.size(); ++code) {
        const std::string& image = glyphs[code]->image;
        if (image.empty() || std::find(images.begin(), images.end(), image) != images.end()) continue;
        std::cout << path << ": glyph " << code << " is on \"" << image
                  << "\", which <imageindex> does not list; using it anyway" << std::endl;
        images.push_back(image);
    }
    return true;
}

CharacterDescriptor* Font::descriptor(int code) {
    if (code < 0 || code >= static_cast<int>(glyphs.size())) return nullptr;
    return glyphs[code];
}

void Font::newDescriptor(int code) {
    if (code < 0 || code >= static_cast<int>(glyphs.size())) return;
    delete glyphs[code];
    glyphs[code] = new CharacterDescriptor();
}

float Font::advance(int code) {
    CharacterDescriptor* glyph = descriptor(code);
    return glyph ? static_cast<float>(glyph->height) : 0.0f;
}

std::vector<std::string>& Font::imageFiles() {
    return images;
}
