#pragma once

// What a QuadTree keeps on each body it files, so that filing, removal and the candidate
// query need no search through a node's list.
struct QuadTreeEntry {
    // Filing order: a node's bodies count in the order of their stamps.
    unsigned long long stamp = 0;
    // Index in the node's list of bodies.
    int slot = -1;
    // The grid that holds the body (0: none) and the body's place in it.
    unsigned long long gridGeneration = 0;
    int gridSlot = -1;
};
