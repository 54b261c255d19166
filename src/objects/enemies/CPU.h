#pragma once
#include <string>

#include "objects/enemies/HardDrive.h"

// The other machine: a hard drive by another name, so levels and engineers tell them apart.
class CPU : public HardDrive {
public:
    CPU();
    // Builds a factory prototype of that type name.
    explicit CPU(const std::string& typeName);

    Body* newInstance() const override;
};
