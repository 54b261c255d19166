#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class Body;

// Makes level objects by type name from registered prototypes. A factory that does not
// know a name asks its fallback, and only the last one in the chain makes a plain Body.
class BodyFactory {
public:
    BodyFactory();
    BodyFactory(const BodyFactory&) = delete;
    BodyFactory& operator=(const BodyFactory&) = delete;

    // Deletes every prototype; the fallback is not owned.
    virtual ~BodyFactory();
    // One plain Body (type "default").
    virtual void registerPrototypes();
    // The factory owns the prototype from now on; null is ignored.
    virtual void addPrototype(Body* prototype);
    // Never null: an unknown type gives a plain Body, with "Defaulting to Body for: " and
    // the type on standard output.
    virtual Body* create(const std::string& type);
    // Whether this factory or one down its fallback chain has a prototype of that type name.
    bool knows(const std::string& type) const;
    // Refused, with a message, when it would make the chain a loop.
    virtual void setFallback(BodyFactory* factory);

    // In registration order; the first one of a type name wins. A prototype's type name
    // does not change once it is registered.
    std::vector<Body*> prototypes;
    BodyFactory* fallback;

private:
    // The first prototype of the name, or null.
    Body* firstPrototypeOf(const std::string& type) const;

    // Where each name's first prototype stands, made again whenever the list has grown or
    // shrunk since; a level load asks for every object, and the rules hold ninety-odd kinds.
    mutable std::unordered_map<std::string, std::size_t> firstOfType;
    mutable std::size_t indexedCount = 0;
};
