#include "frontend/gui/ScrolledView.h"

#include "frontend/gui/GUIComponent.h"
#include "presentation/render/IRenderer.h"

void scrollContents(GUIComponent* view, GUIComponent* contents, float dy)
{
    if (view->h <= 0)
        return;
    float top = contents->y + dy * (contents->h / view->h);
    float lowest = view->y - 1;
    float highest = lowest + contents->h;
    if (top < lowest)
        top = lowest;
    if (top > highest)
        top = highest;
    // The rows move with the container, so they never part from it at the ends.
    contents->moveBy(0, top - contents->y);
}

void drawScrolledView(IRenderer* r, GUIComponent* view)
{
    r->enableTexturing(false);
    r->colour3ub(255, 255, 255);
    r->drawTexturedQuad(view->x, view->y, 0, view->w, view->h);
    r->setScissorF(view->x, view->y - view->h, view->w, view->h);
    r->enableScissor(true);
    view->GUIComponent::draw(r);
    r->enableScissor(false);
    r->enableTexturing(false);
    view->drawSunkenBevel(r, view->x, view->y, view->w, view->h);
}
