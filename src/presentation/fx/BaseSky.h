#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/util/Vector.h"
#include "presentation/fx/LensFlare.h"
#include "presentation/fx/ParticleSystemObserver.h"

class IRenderer;
class ParticleSystem;
class QuadTree;
class SkyQuad;

// One backdrop read from a sky file: coloured, optionally textured rectangles placed relative
// to the camera, an optional lens flare and particle emitters that run while the sky is shown.
class BaseSky : public ParticleSystemObserver {
public:
    BaseSky();
    // The systems still running are told to stop and end 10 s later; nothing would draw them.
    ~BaseSky() override;
    BaseSky(const BaseSky&) = delete;
    BaseSky& operator=(const BaseSky&) = delete;

    // Reads the file; on any fault nothing is kept, false is returned and loadError says why,
    // naming the file. A missing picture is no fault: its rect is kept (drawn with the
    // fallback picture) and named on standard output.
    virtual bool load(const std::string& path);
    virtual void draw(IRenderer* renderer, const Vector& camera, const Vector& playerPoint, float dt);
    virtual void drawQuad(IRenderer* renderer, const Vector& camera, float dt, SkyQuad* quad);

    // One system per emitter, in order of id.
    void activate();
    // The running systems stop emitting and end 10 s later.
    void deactivate();
    // The particle manager deleted every system without telling anyone (a level unload).
    void forgetSystems();
    void onSystemEnded(ParticleSystem* system) override;

    std::string path;
    std::vector<SkyQuad*> quads;
    std::map<std::string, Vector*> emitters;
    // Not owned: the particle manager deletes them. liveSerials holds each one's serial, so a
    // system deleted behind the sky's back is never mistaken for one made later at its address.
    std::vector<ParticleSystem*> liveSystems;
    std::vector<int> liveSerials;
    bool lensFlareOn;
    LensFlare lensFlare;
    // Not owned: the level bodies that can hide the lens flare.
    QuadTree* occluders;
    std::string loadError;

    // Drops the systems the particle manager no longer holds.
    void pruneSystems();

private:
    void clear();
};
