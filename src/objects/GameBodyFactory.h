#pragma once
#include <string>
#include <vector>

#include "core/world/BodyFactory.h"

class Body;

// The game rules' factory: every type name a level file, a save game or a spawning object
// may use. It never gets a fallback, so a name it does not know becomes a plain Body with
// "Defaulting to Body for: " on standard output.
class GameBodyFactory : public BodyFactory {
public:
    // Builds the prototype of one type name with the class's type-name constructor.
    using PrototypeMaker = Body* (*)(const std::string& typeName);

    // One row of the type table; make is null while the kind has no class yet.
    struct TypeEntry {
        const char* name;
        PrototypeMaker make;
    };

    static constexpr int kTypeNameCount = 93;

    GameBodyFactory();
    // The base deletes every prototype, front to back.
    ~GameBodyFactory() override;
    // Adds one prototype per built row of the type table, in table order. A second call
    // adds nothing that is already registered.
    void registerPrototypes() override;

    // All type names in registration order, unbuilt kinds included.
    static const std::vector<TypeEntry>& typeTable();
    // The row of a name (exact, with case), or null.
    static const TypeEntry* findType(const std::string& name);
};
