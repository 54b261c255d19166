/*
 * Gives the listener interface its virtual destructor, which has nothing to release.
 */
#include "frontend/gui/SliderListener.h"

SliderListener::~SliderListener() {}
