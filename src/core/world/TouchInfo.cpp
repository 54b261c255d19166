/*
 * Starts a record with null pointers and time zero; the destructor frees none of the objects
 * pointed to.
 */
#include "core/world/TouchInfo.h"

TouchInfo::TouchInfo() : other(nullptr), self(nullptr), normal(nullptr), contactPoint(nullptr), timeOfImpact(0.0f) {}

TouchInfo::~TouchInfo() = default;
