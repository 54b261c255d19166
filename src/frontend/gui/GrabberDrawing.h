#pragma once
#include <string>

class GUIComponent;
class IRenderer;

// The look shared by the scroll bar and the slider: a white sunken track and a grey, textured,
// raised grabber, lighter while the mouse is over the track.
void drawGrabberTrack(IRenderer* r, GUIComponent* track, GUIComponent* grabber, const std::string& grabberImage);
