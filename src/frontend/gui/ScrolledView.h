#pragma once

class GUIComponent;
class IRenderer;

// What the list box and the text view share: contents taller than the view, moved by a scroll
// bar's grabber travel and drawn clipped to the view.

// Moves `contents` (with everything in it) up by dy times its height over the view's height,
// keeping its top between the view's top - 1 and that plus its own height.
void scrollContents(GUIComponent* view, GUIComponent* contents, float dy);
// White background, the children clipped to the view, then the sunken bevel.
void drawScrolledView(IRenderer* r, GUIComponent* view);
