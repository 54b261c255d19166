#include "presentation/render/Font.h"

#include <iostream>
#include <tinyxml.h>

#include "core/resources/FileOps.h"
#include "core/resources/ResourceManager.h"
#include "core/util/XmlUtil.h"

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
        glyph->charcode = getIntAttribute(e, "charcode");
        const char* image = e->Attribute("image");
        glyph->image = image ? image : "";
        glyph->x = getIntAttribute(e, "x");
        glyph->y = getIntAttribute(e, "y");
        glyph->px = getIntAttribute(e, "px");
        glyph->py = getIntAttribute(e, "py");
        glyph->pwidth = getIntAttribute(e, "pwidth");
        glyph->pheight = getIntAttribute(e, "pheight");
        glyph->width = getIntAttribute(e, "width");
        glyph->height = getIntAttribute(e, "height");
        glyph->left = getIntAttribute(e, "left");
        glyph->top = getIntAttribute(e, "top");
        glyph->xadvance = getFloatAttribute(e, "xadvance");
        glyph->s = getFloatAttribute(e, "s");
        glyph->t = getFloatAttribute(e, "t");
        glyph->s2 = getFloatAttribute(e, "s2");
        glyph->t2 = getFloatAttribute(e, "t2");
        glyph->computeTexCoords();
        glyphs.push_back(glyph);
    }
    for (const TiXmlElement* e = imageIndex->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* filename = e->Attribute("filename");
        if (filename) images.push_back(filename);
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
