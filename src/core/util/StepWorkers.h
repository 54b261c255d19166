#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A few threads for the world step's passes over thousands of bodies. run() hands out the
// range [0, count) in chunks to whoever is free, the calling thread included, and returns once
// every chunk is done: what the task wrote is then visible to the caller. No run waits for a
// thread that has not come to it (on a busy machine a thread may be off its core for a while):
// the others take its chunks. Between runs the threads spin a little, since a step runs its
// passes back to back, then sleep until the next run.
class StepWorkers {
public:
    // All threads, the caller's included; at least 1 (then run() is a plain loop).
    explicit StepWorkers(int threads);
    StepWorkers(const StepWorkers&) = delete;
    StepWorkers& operator=(const StepWorkers&) = delete;
    ~StepWorkers();

    int threads() const { return static_cast<int>(pool.size()) + 1; }

    // task(begin, end, worker) for consecutive pieces of at most `chunk` items; worker is 0
    // for the caller and 1 to threads() - 1 for the others, so a task may keep scratch per
    // worker. Not reentrant.
    using Task = std::function<void(std::size_t begin, std::size_t end, int worker)>;
    void run(std::size_t count, std::size_t chunk, const Task& task);

    // The thread count for this machine: its cores, at most `most`.
    static int machineThreads(int most);

private:
    void work(int worker);
    // Takes chunks of the run numbered `run` while it lasts.
    void takeChunks(std::uint32_t run, int worker);

    std::vector<std::thread> pool;
    std::mutex mutex;
    std::condition_variable wake;
    // The run's number above, the next item below: a chunk is taken only while the run it
    // belongs to is the current one.
    std::atomic<std::uint64_t> ticket{0};
    std::atomic<const Task*> current{nullptr};
    std::atomic<std::size_t> count{0};
    std::atomic<std::size_t> chunk{1};
    std::atomic<std::size_t> done{0};
    std::atomic<int> sleeping{0};
    std::atomic<bool> stopping{false};
};
