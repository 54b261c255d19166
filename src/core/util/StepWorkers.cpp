#include "core/util/StepWorkers.h"

#include <algorithm>

namespace {

// Some tens of microseconds of polling before a thread goes to sleep: longer than the gap
// between a step's passes, far shorter than a frame.
constexpr int kSpins = 20000;

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// The item part of a closed run's ticket: past any count.
constexpr std::uint64_t kClosed = 0xffffffffu;

inline std::uint32_t runOf(std::uint64_t ticket)
{
    return static_cast<std::uint32_t>(ticket >> 32);
}

} // namespace

StepWorkers::StepWorkers(int threads)
{
    for (int i = 1; i < threads; ++i)
        pool.emplace_back([this, i] { work(i); });
}

StepWorkers::~StepWorkers()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping.store(true);
    }
    wake.notify_all();
    for (std::thread& t : pool)
        t.join();
}

int StepWorkers::machineThreads(int most)
{
    const unsigned cores = std::thread::hardware_concurrency();
    return std::max(1, std::min(most, static_cast<int>(cores)));
}

void StepWorkers::run(std::size_t items, std::size_t piece, const Task& task)
{
    if (items == 0)
        return;
    // Items are numbered in the ticket's lower half.
    if (items >= kClosed) {
        for (std::size_t begin = 0; begin < items; begin += std::max<std::size_t>(1, piece))
            task(begin, std::min(items, begin + std::max<std::size_t>(1, piece)), 0);
        return;
    }
    piece = std::max<std::size_t>(1, piece);
    if (pool.empty() || items <= piece) {
        for (std::size_t begin = 0; begin < items; begin += piece)
            task(begin, std::min(items, begin + piece), 0);
        return;
    }
    // The last run is closed first: a thread that read its ticket before and the new count
    // after could otherwise still take a chunk under it, and run the new task on it.
    const std::uint32_t last = runOf(ticket.load(std::memory_order_relaxed));
    ticket.store((static_cast<std::uint64_t>(last) << 32) | kClosed);
    current.store(&task, std::memory_order_relaxed);
    count.store(items, std::memory_order_relaxed);
    chunk.store(piece, std::memory_order_relaxed);
    done.store(0, std::memory_order_relaxed);
    const std::uint32_t run = last + 1;
    // Both in one order with the sleepers' count (a thread that missed the run only sleeps
    // through it: the others take its chunks).
    ticket.store(static_cast<std::uint64_t>(run) << 32);
    if (sleeping.load() > 0) {
        std::lock_guard<std::mutex> lock(mutex);
        wake.notify_all();
    }
    takeChunks(run, 0);
    while (done.load(std::memory_order_acquire) < items)
        relax();
}

void StepWorkers::takeChunks(std::uint32_t run, int worker)
{
    std::uint64_t t = ticket.load(std::memory_order_acquire);
    for (;;) {
        if (runOf(t) != run)
            return;
        const std::size_t items = count.load(std::memory_order_relaxed);
        const std::size_t piece = chunk.load(std::memory_order_relaxed);
        const std::size_t begin = static_cast<std::uint32_t>(t);
        if (begin >= items)
            return;
        const std::size_t end = std::min(items, begin + piece);
        // Fails when another thread took the chunk first, or the run has ended since.
        if (!ticket.compare_exchange_weak(t, t + (end - begin), std::memory_order_acq_rel,
                                          std::memory_order_acquire))
            continue;
        (*current.load(std::memory_order_relaxed))(begin, end, worker);
        done.fetch_add(end - begin, std::memory_order_release);
        t = ticket.load(std::memory_order_acquire);
    }
}

void StepWorkers::work(int worker)
{
    std::uint32_t seen = 0;
    for (;;) {
        int spins = 0;
        std::uint64_t t = ticket.load(std::memory_order_acquire);
        while (runOf(t) == seen && spins < kSpins && !stopping.load(std::memory_order_relaxed)) {
            relax();
            ++spins;
            t = ticket.load(std::memory_order_acquire);
        }
        if (runOf(t) == seen) {
            std::unique_lock<std::mutex> lock(mutex);
            sleeping.fetch_add(1);
            wake.wait(lock, [&] {
                return stopping.load() || runOf(ticket.load(std::memory_order_acquire)) != seen;
            });
            sleeping.fetch_sub(1, std::memory_order_acq_rel);
            t = ticket.load(std::memory_order_acquire);
        }
        if (stopping.load())
            return;
        seen = runOf(t);
        takeChunks(seen, worker);
    }
}
