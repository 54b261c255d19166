#include "presentation/fx/ParticleMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <map>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define BX_PARTICLE_MEMORY_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BX_PARTICLE_MEMORY_PLAIN 1
#endif
#endif

namespace {

std::size_t roundUp(std::size_t bytes, std::size_t to)
{
    return (bytes + to - 1) / to * to;
}

// Memory for the pools: small requests (the pools' chunks, kept for the run) are cut from
// shared regions; large ones (blocks too large for any pool, freed one by one) get regions of
// their own, which go back to the kernel when freed.
class RegionResource : public std::pmr::memory_resource {
public:
    // Requests above this size get their own region.
    void setLargest(std::size_t pooled) { ownRegion = pooled + 1; }

protected:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        if (alignment > ParticleMemory::regionAlignment)
            throw std::bad_alloc();
        if (bytes >= ownRegion) {
            void* region = ParticleMemory::mapRegion(bytes);
            if (!region)
                throw std::bad_alloc();
            return region;
        }
        std::size_t offset = roundUp(used, alignment);
        if (!current || offset + bytes > ParticleMemory::regionAlignment) {
            // What is left of the old region is given up: less than the largest pooled block.
            current = static_cast<char*>(ParticleMemory::mapRegion(ParticleMemory::regionAlignment));
            if (!current)
                throw std::bad_alloc();
            offset = 0;
        }
        used = offset + bytes;
        return current + offset;
    }
    void do_deallocate(void* block, std::size_t bytes, std::size_t) override
    {
        if (bytes >= ownRegion)
            ParticleMemory::unmapRegion(block, bytes);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

private:
    std::size_t ownRegion = ParticleMemory::regionAlignment / 2;
    char* current = nullptr;
    std::size_t used = 0;
};

// Cuts blocks from regions of its own in the order they are asked for.
class SequentialResource : public std::pmr::memory_resource {
protected:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        if (alignment > lineBytes || bytes > largest)
            return ParticleMemory::resource()->allocate(bytes, alignment);
        bytes = roundUp(bytes == 0 ? 1 : bytes, lineBytes);
        std::vector<void*>& freed = freedBySize[bytes];
        if (!freed.empty()) {
            void* block = freed.back();
            freed.pop_back();
            return block;
        }
        if (!current || used + bytes > ParticleMemory::regionAlignment) {
            current = static_cast<char*>(ParticleMemory::mapRegion(ParticleMemory::regionAlignment));
            if (!current)
                throw std::bad_alloc();
            used = 0;
        }
        void* block = current + used;
        used += bytes;
        return block;
    }
    void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override
    {
        if (alignment > lineBytes || bytes > largest) {
            ParticleMemory::resource()->deallocate(block, bytes, alignment);
            return;
        }
        freedBySize[roundUp(bytes == 0 ? 1 : bytes, lineBytes)].push_back(block);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

private:
    static constexpr std::size_t lineBytes = 64;
    static constexpr std::size_t largest = ParticleMemory::regionAlignment / 8;
    std::map<std::size_t, std::vector<void*>> freedBySize;
    char* current = nullptr;
    std::size_t used = 0;
};

} // namespace

void* ParticleMemory::mapRegion(std::size_t bytes)
{
    const std::size_t size = roundUp(bytes == 0 ? 1 : bytes, regionAlignment);
    // One region more than asked for, so that an aligned start lies inside; the rest goes back.
    const std::size_t mapped = size + regionAlignment;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = roundUp(start, regionAlignment);
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::size_t tail = mapped - (aligned - start) - size;
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* region = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(region, size, MADV_HUGEPAGE);
#endif
    return region;
}

void ParticleMemory::unmapRegion(void* region, std::size_t bytes)
{
    if (region)
        munmap(region, roundUp(bytes == 0 ? 1 : bytes, regionAlignment));
}

std::pmr::memory_resource* ParticleMemory::resource()
{
#ifdef BX_PARTICLE_MEMORY_PLAIN
    return std::pmr::new_delete_resource();
#else
    // Never destroyed, nor is what it draws on.
    static std::pmr::memory_resource* pools = [] {
        std::pmr::pool_options options;
        // Larger blocks (pools of thousands of particles) come from regions of their own.
        options.largest_required_pool_block = regionAlignment / 4;
        RegionResource* regions = new RegionResource();
        auto* pool = new std::pmr::unsynchronized_pool_resource(options, regions);
        // The pool hands what it does not pool straight through, and frees it one by one.
        regions->setLargest(pool->options().largest_required_pool_block);
        return pool;
    }();
    return pools;
#endif
}

std::pmr::memory_resource* ParticleMemory::sequential()
{
#ifdef BX_PARTICLE_MEMORY_PLAIN
    return std::pmr::new_delete_resource();
#else
    // Never destroyed, for the same reason as resource().
    static std::pmr::memory_resource* blocks = new SequentialResource();
    return blocks;
#endif
}
