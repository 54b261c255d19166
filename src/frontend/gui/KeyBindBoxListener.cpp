/*
 * Gives the listener interface its virtual destructor and holds no state.
 */
#include "frontend/gui/KeyBindBoxListener.h"

KeyBindBoxListener::~KeyBindBoxListener() {}
