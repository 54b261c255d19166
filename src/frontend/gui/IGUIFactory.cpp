/*
 * Gives the factory interface its virtual destructor, so concrete factories can be deleted through
 * it.
 */
#include "frontend/gui/IGUIFactory.h"

IGUIFactory::~IGUIFactory() {}
