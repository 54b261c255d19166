/*
 * Gives the interface its virtual destructor, so deleting through a base pointer is well defined.
 */
#include "frontend/gui/ActionListener.h"

ActionListener::~ActionListener() {}
