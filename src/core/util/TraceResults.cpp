/*
 * Orders and frees the heap-allocated hits of a trace.
 */
#include "core/util/TraceResults.h"

#include <algorithm>

TraceResults::TraceResults() = default;

TraceResults::~TraceResults()
{
    clear();
}

void TraceResults::sortByFraction()
{
    // Stable, so hits with equal fractions keep the order they were found in.
    std::stable_sort(results.begin(), results.end(),
                     [](const TraceResult* a, const TraceResult* b) { return a->fraction < b->fraction; });
}

void TraceResults::clear()
{
    for (TraceResult* r : results)
        delete r;
    // Drops the dangling pointers, so a later clear or the destructor does not delete them again.
    results.clear();
}
