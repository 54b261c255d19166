/*
 * Starts a face at rest with a new picture, which the destructor does not delete.
 */
#include "frontend/menus/GUISmiley.h"

#include "frontend/gui/Picture.h"

GUISmiley::GUISmiley() : picture(new Picture()), velocity(0, 0, 0) {}

GUISmiley::~GUISmiley() {}
