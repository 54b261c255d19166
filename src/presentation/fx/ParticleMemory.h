#pragma once
#include <memory_resource>

// Where the particle systems keep their particles. A step walks every alive particle of every
// system, several megabytes with a thousand systems; on ordinary 4 KB pages that walk misses
// the address-translation cache on nearly every page and loses about a fifth of its speed to
// it. The blocks come from pools carved out of 2 MB-aligned regions the kernel is asked to back
// with huge pages (it may decline; everything still works on small pages). Freed blocks go back
// to their pool for the next system; the regions are kept for the run.
//
// Under AddressSanitizer the blocks come from plain new and delete instead, so that a particle
// read after its system was deleted is still reported.
class ParticleMemory {
public:
    // The one resource, made on first use and never destroyed: the program-wide particle
    // manager frees its systems after main has returned.
    static std::pmr::memory_resource* resource();
    // Blocks cut one after the other in the order they are asked for, so that those of systems
    // made one after the other (the order the manager steps them in) lie next to each other. A
    // freed block is handed out again for the next request of its size. Large ones come from
    // resource().
    static std::pmr::memory_resource* sequential();

    // Rounded up to whole regions; null when the system has no memory left.
    static void* mapRegion(std::size_t bytes);
    static void unmapRegion(void* region, std::size_t bytes);
    static constexpr std::size_t regionAlignment = std::size_t(2) << 20;
};
