/*
 * Starts a hit at fraction 0 with no body.
 */
#include "core/util/TraceResult.h"

TraceResult::TraceResult() : fraction(0), distanceSquared(0), body(nullptr) {}

TraceResult::~TraceResult() = default;
