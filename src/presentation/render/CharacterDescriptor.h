#pragma once
#include <string>

// One glyph of a bitmap font: its rectangle in the font image and how it sits on the pen.
class CharacterDescriptor {
public:
    virtual ~CharacterDescriptor() = default;

    // Recomputes s, t, s2, t2 from the pixel rectangle of a 256 x 256 image (y counts up
    // from the bottom row to the glyph's top edge).
    void computeTexCoords();

    int charcode = 0;
    // File name of the glyph's image, relative to "data/fonts/".
    std::string image;
    // GL name of that image, filled in when the font renderer binds the images.
    int textureId = 0;
    int x = 0;
    int y = 0;
    // Read but not used for drawing.
    int px = 0;
    int py = 0;
    int pwidth = 0;
    int pheight = 0;
    int width = 0;
    int height = 0;
    // Not used for drawing.
    int left = 0;
    // Height of the glyph's top edge above the baseline.
    int top = 0;
    float xadvance = 0.0f;
    float s = 0.0f;
    float t = 0.0f;
    float s2 = 0.0f;
    float t2 = 0.0f;
};
