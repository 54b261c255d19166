#include "core/world/BodyFactory.h"

#include <iostream>

#include "core/world/Body.h"

namespace {

const std::size_t kShortList = 8;

} // namespace

BodyFactory::BodyFactory() : fallback(nullptr) {}

BodyFactory::~BodyFactory()
{
    for (Body* prototype : prototypes)
        delete prototype;
    prototypes.clear();
}

void BodyFactory::registerPrototypes()
{
    addPrototype(new Body());
}

void BodyFactory::addPrototype(Body* prototype)
{
    if (prototype)
        prototypes.push_back(prototype);
}

Body* BodyFactory::firstPrototypeOf(const std::string& type) const
{
    // A short list is read faster than a name is hashed (the Game's own holds one).
    if (prototypes.size() > kShortList) {
        if (indexedCount != prototypes.size()) {
            firstOfType.clear();
            for (std::size_t i = 0; i < prototypes.size(); ++i)
                firstOfType.emplace(prototypes[i]->type, i);
            indexedCount = prototypes.size();
        }
        auto found = firstOfType.find(type);
        if (found != firstOfType.end() && prototypes[found->second]->type == type)
            return prototypes[found->second];
    }
    // Not indexed, or the list was refilled to the same length: the list itself decides.
    for (Body* prototype : prototypes) {
        if (prototype->type == type)
            return prototype;
    }
    return nullptr;
}

Body* BodyFactory::create(const std::string& type)
{
    // A prototype that declines stands for the name: later ones are not asked.
    if (Body* prototype = firstPrototypeOf(type)) {
        if (Body* body = prototype->newInstance())
            return body;
    }
    if (fallback) {
        if (Body* body = fallback->create(type))
            return body;
    }
    std::cout << "Defaulting to Body for: " << type << std::endl;
    return new Body();
}

bool BodyFactory::knows(const std::string& type) const
{
    for (const BodyFactory* factory = this; factory; factory = factory->fallback) {
        if (factory->firstPrototypeOf(type))
            return true;
    }
    return false;
}

void BodyFactory::setFallback(BodyFactory* factory)
{
    for (BodyFactory* f = factory; f; f = f->fallback) {
        if (f == this) {
            std::cout << "BodyFactory: fallback refused, it would lead back to this factory" << std::endl;
            return;
        }
    }
    fallback = factory;
}
