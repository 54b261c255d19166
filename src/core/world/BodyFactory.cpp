#include "core/world/BodyFactory.h"

#include <iostream>

#include "core/world/Body.h"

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

Body* BodyFactory::create(const std::string& type)
{
    for (Body* prototype : prototypes) {
        if (prototype->type == type) {
            if (Body* body = prototype->newInstance())
                return body;
            // A prototype that declines stands for the name: later ones are not asked.
            break;
        }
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
        for (const Body* prototype : factory->prototypes) {
            if (prototype->type == type)
                return true;
        }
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
