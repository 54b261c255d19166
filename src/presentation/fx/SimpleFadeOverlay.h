#pragma once
#include "presentation/fx/OverlayEffect.h"

// The overlay kind behind every fade and flash: level changes, sky switches, explosions.
class SimpleFadeOverlay : public OverlayEffect {
public:
    SimpleFadeOverlay();
    ~SimpleFadeOverlay() override;

    // Opaque black turning transparent over `seconds`: the fade after a level change or a
    // sky switch. The caller owns the result.
    static SimpleFadeOverlay* fadeFromBlack(float seconds);
};
