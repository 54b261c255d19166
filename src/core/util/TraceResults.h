#pragma once
#include <vector>

#include "core/util/TraceResult.h"

// Owns its hits, kept in the order found; sortByFraction when the nearest must come first.
class TraceResults {
public:
    TraceResults();
    virtual ~TraceResults();
    TraceResults(const TraceResults&) = delete;
    TraceResults& operator=(const TraceResults&) = delete;

    void sortByFraction();
    // Deletes every hit.
    void clear();

    std::vector<TraceResult*> results;
};
