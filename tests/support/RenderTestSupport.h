#pragma once
#include <functional>
#include <string>
#include <vector>

class Renderer;

struct Rgba {
    unsigned char r, g, b, a;
};

// True when r, g and b are each within `tolerance` of the given values (alpha is not compared).
bool colourNear(const Rgba& c, int r, int g, int b, int tolerance = 3);
// "(r, g, b, a)", for failure messages.
std::string describe(const Rgba& c);

// Declares the shipped game variables (game/data/gamevars.xml) unless they already exist,
// so a renderer opened by a test sees the game's defaults (drawbodies 1 and so on).
void declareShippedGameVars();

// Sets a game variable for the lifetime of the object and puts the old value back after.
class ScopedGameVar {
public:
    ScopedGameVar(const std::string& name, const std::string& value);
    ~ScopedGameVar();
    ScopedGameVar(const ScopedGameVar&) = delete;
    ScopedGameVar& operator=(const ScopedGameVar&) = delete;

private:
    std::string name;
    std::string previous;
};

// The real Renderer in a real window on the test display (Xvfb + Mesa under ./test.sh).
// The constructor declares the shipped variables, runs Renderer::init and then
// setVideoMode(width, height, windowed); check ok() and report error() when it is false.
// A renderer passed in (a recording subclass, say) is taken over; by default a plain one
// is made. The destructor deletes the renderer and shuts SDL down, so a test may open
// several windows one after another.
class RenderWindow {
public:
    explicit RenderWindow(int width = 320, int height = 240, Renderer* renderer = nullptr);
    ~RenderWindow();
    RenderWindow(const RenderWindow&) = delete;
    RenderWindow& operator=(const RenderWindow&) = delete;

    bool ok() const { return opened; }
    const std::string& error() const { return failure; }
    Renderer& renderer() { return *rend; }
    int width() const;
    int height() const;

    // Black colour and depth buffers, identity matrices, then the renderer's 2-D mode.
    void begin2DPicture();

    // The back buffer after glFinish, in window pixels from the bottom-left. Read before
    // endFrame: after a swap the back buffer holds nothing defined.
    Rgba pixel(int x, int y);
    // Row by row from the bottom row up.
    std::vector<Rgba> readPixels(int x, int y, int w, int h);

    // The back buffer (the current viewport) as a PNG through DevIL; false when DevIL failed.
    bool saveScreenshot(const std::string& path);

private:
    Renderer* rend = nullptr;
    bool opened = false;
    bool sdlStarted = false;
    std::string failure;
};

// Writes a w x h PNG (or TGA, by the extension) through DevIL. pixelAt(x, y) gives the
// colour with y = 0 the picture's top row, as an image viewer shows it. With alpha false
// the file is 24-bit RGB. Missing parent directories are created.
bool writeTestImage(const std::string& path, int w, int h, const std::function<Rgba(int x, int y)>& pixelAt,
                    bool alpha = true);

// Reads an image file through DevIL into RGBA pixels, row by row from the picture's top row.
bool readTestImage(const std::string& path, int& w, int& h, std::vector<Rgba>& pixels);
