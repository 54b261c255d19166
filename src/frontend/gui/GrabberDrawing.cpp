/*
 * Paints a track and its grabber from back to front, so that the bevels lie over the filled areas;
 * the renderer and both components must not be null.
 */
#include "frontend/gui/GrabberDrawing.h"

#include "frontend/gui/GUIComponent.h"
#include "presentation/render/IRenderer.h"

void drawGrabberTrack(IRenderer* r, GUIComponent* track, GUIComponent* grabber, const std::string& grabberImage)
{
    r->enableTexturing(false);
    r->colour3ub(255, 255, 255);
    r->drawTexturedQuad(track->x, track->y, 0, track->w, track->h);
    // This tints the grabber's texture; the track is already painted white.
    if (track->hover)
        r->colour3ub(200, 200, 200);
    else
        r->colour3ub(170, 170, 170);
    r->enableTexturing(true);
    r->bindTextureNoClamp(grabberImage);
    r->drawTexturedQuad(grabber->x, grabber->y, 0, grabber->w, grabber->h);
    grabber->drawBevel(r);
    track->drawSunkenBevel(r, track->x, track->y, track->w, track->h);
}
