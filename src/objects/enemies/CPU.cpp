/*
 * Hands HardDrive another type name and makes instances of CPU.
 */
#include "objects/enemies/CPU.h"

CPU::CPU() : HardDrive("cpu") {}

CPU::CPU(const std::string& typeName) : HardDrive(typeName) {}

Body* CPU::newInstance() const
{
    return new CPU();
}
