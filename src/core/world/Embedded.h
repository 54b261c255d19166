#pragma once
#include <utility>

// A helper object that lives inside its owner instead of in an allocation of its own, used
// through the same operators as the owning pointer it stands for (*h, h->x, h.get(), and a
// truth test, which always holds). Representation only: the owner still makes exactly one
// helper with it and drops it with itself. Neither copied nor moved, since helpers may hold
// their owner's address.
template <class T>
class Embedded {
public:
    template <class... Args>
    explicit Embedded(Args&&... args) : value(std::forward<Args>(args)...)
    {
    }
    Embedded(const Embedded&) = delete;
    Embedded& operator=(const Embedded&) = delete;

    T* get() { return &value; }
    const T* get() const { return &value; }
    T& operator*() { return value; }
    const T& operator*() const { return value; }
    T* operator->() { return &value; }
    const T* operator->() const { return &value; }
    explicit operator bool() const { return true; }

private:
    T value;
};
