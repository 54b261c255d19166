/*
 * Keeps an ordered text log of blend, texturing, bind and quad calls, so a test can check their
 * sequence as well as their arguments. Colour calls are not logged: they set a current colour,
 * which each quad copies when it is drawn. Binding also fills an id cache, and id lookups read
 * only that cache, so a path has no id until it has been bound.
 */
#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/util/Dimension.h"
#include "presentation/render/Frustum.h"
#include "support/NullRenderer.h"

// An IRenderer without a window that records the calls the particle code makes.
// Paths in `loadable` bind and get ids; any other path binds the fallback image, which is
// cached under its own path, as the real texture cache does.
class ParticleRecordingRenderer : public NullRenderer {
public:
    struct DrawnQuad {
        float cx, cy, z, halfW, halfH;
        unsigned char r, g, b, a;
    };

    ParticleRecordingRenderer() { unprojectAnswer = Vector(0, 0, -512); }

    std::map<std::string, int> loadable;
    int fallbackId = 99;
    std::vector<std::string> calls;
    std::vector<std::string> boundPaths;
    std::vector<int> boundIds;
    std::vector<DrawnQuad> quads;
    unsigned char current[4] = {0, 0, 0, 0};

    // Empties the logs only. Cached ids, loadable paths and the current colour survive, so a test
    // can drop the setup calls and still draw with the textures bound before.
    void clear()
    {
        calls.clear();
        boundPaths.clear();
        boundIds.clear();
        quads.clear();
    }

    void enableBlend(bool on) override { calls.push_back(on ? "blend on" : "blend off"); }
    void blendAdditive() override { calls.push_back("additive"); }
    void blendAlpha() override { calls.push_back("alpha"); }
    void enableTexturing(bool on) override { calls.push_back(on ? "texturing on" : "texturing off"); }
    void bindTexture(const std::string& path, bool clamp) override
    {
        boundPaths.push_back(path);
        calls.push_back(std::string("bind ") + path + (clamp ? " clamp" : ""));
        // Testing with count first keeps operator[] from adding an unknown path with id 0. With
        // spark.png loadable as 7, binding it makes textureId return 7 for it; after binding an
        // unlisted path, textureId gives -1 for that path and 99 for the fallback's.
        if (!loadable.count(path))
            cached["data/images/fallback.png"] = fallbackId;
        else
            cached[path] = loadable[path];
    }
    void bindTextureNoClamp(const std::string& path) override { bindTexture(path, false); }
    void bindTextureId(int glId) override
    {
        boundIds.push_back(glId);
        calls.push_back("bind id " + std::to_string(glId));
    }
    int textureId(const std::string& path) override
    {
        auto found = cached.find(path);
        return found == cached.end() ? -1 : found->second;
    }
    void releaseTexture(const std::string& path) override { cached.erase(path); }
    void resetTextures() override { cached.clear(); }
    void colour3ub(unsigned char r, unsigned char g, unsigned char b) override { colour4ub(r, g, b, 255); }
    void colour4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override
    {
        current[0] = r;
        current[1] = g;
        current[2] = b;
        current[3] = a;
    }
    void drawCentredQuad(float cx, float cy, float z, float halfW, float halfH, bool beginEnd) override
    {
        quads.push_back({cx, cy, z, halfW, halfH, current[0], current[1], current[2], current[3]});
        calls.push_back(beginEnd ? "quad own batch" : "quad");
    }
    // A batch is recorded quad by quad, as drawn inside one batch.
    void drawCentredQuads(const CentredQuad* batch, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const CentredQuad& q = batch[i];
            // Goes through the current colour, so the last quad's colour stays set after the
            // batch.
            colour4ub(q.r, q.g, q.b, q.a);
            drawCentredQuad(q.x, q.y, q.z, q.halfWidth, q.halfHeight, false);
        }
    }

private:
    std::map<std::string, int> cached;
};
