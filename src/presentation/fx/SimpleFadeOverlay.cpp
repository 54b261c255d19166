#include "presentation/fx/SimpleFadeOverlay.h"

SimpleFadeOverlay::SimpleFadeOverlay() {}

SimpleFadeOverlay::~SimpleFadeOverlay() {}

SimpleFadeOverlay* SimpleFadeOverlay::fadeFromBlack(float seconds)
{
    SimpleFadeOverlay* fade = new SimpleFadeOverlay();
    fade->duration = seconds;
    fade->colour.setRGBA(0, 0, 0, 255);
    // A fade of no length is over after its first frame whatever the rate; this keeps the
    // rate finite.
    fade->colourVelocity.setRGBA(0, 0, 0, seconds > 0 ? -255.0f / seconds : -255.0f);
    return fade;
}
