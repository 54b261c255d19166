#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

#include "core/util/StepWorkers.h"

namespace {

struct RunCase {
    int threads;
    std::size_t count, chunk;
};

// Every item is handed out exactly once, in pieces no longer than the chunk, to workers the pool
// has, and all of it is done when run returns; many runs back to back, as a step makes them.
TEST(StepWorkersTest, EveryItemOnceAndAllDoneOnReturn)
{
    const RunCase cases[] = {{1, 100, 16}, {4, 0, 16}, {4, 1, 16}, {4, 16, 16}, {4, 17, 16},
                             {4, 1000, 1}, {8, 10007, 64}, {3, 5, 0}};
    for (const RunCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.count << " items, chunk " << c.chunk);
        StepWorkers workers(c.threads);
        EXPECT_EQ(workers.threads(), c.threads);
        std::vector<int> seen(c.count, 0);
        for (int round = 0; round < 200; ++round) {
            std::atomic<bool> badPiece{false};
            workers.run(c.count, c.chunk, [&](std::size_t begin, std::size_t end, int worker) {
                if (begin >= end || end > c.count || end - begin > std::max<std::size_t>(1, c.chunk) || worker < 0 ||
                    worker >= c.threads)
                    badPiece = true;
                for (std::size_t i = begin; i < end; ++i)
                    ++seen[i];
            });
            ASSERT_FALSE(badPiece);
            for (std::size_t i = 0; i < c.count; ++i)
                ASSERT_EQ(seen[i], round + 1) << "item " << i << " in round " << round;
        }
    }
}

// A pool whose threads have gone to sleep between runs (a frame between steps) still runs
// everything, and one destroyed while its threads sleep or spin shuts down.
TEST(StepWorkersTest, RunsAfterItsThreadsSlept)
{
    StepWorkers workers(4);
    for (int round = 0; round < 3; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::atomic<std::size_t> sum{0};
        workers.run(4096, 8, [&](std::size_t begin, std::size_t end, int) {
            for (std::size_t i = begin; i < end; ++i)
                sum += i;
        });
        EXPECT_EQ(sum.load(), 4096u * 4095u / 2);
    }
}

// Runs of other sizes and tasks back to back: no piece of one run is ever done under the next
// (a thread that came late to a run once took a chunk of the next one's count under it).
TEST(StepWorkersTest, BackToBackRunsOfOtherSizesNeverMix)
{
    StepWorkers workers(6);
    std::atomic<int> wrong{0};
    for (int round = 0; round < 4000; ++round) {
        const std::size_t count = round % 2 ? 3000 : 40;
        const int tag = round;
        std::vector<std::atomic<int>> seen(count);
        workers.run(count, 8, [&, tag](std::size_t begin, std::size_t end, int) {
            if (tag != round || end > count)
                ++wrong;
            for (std::size_t i = begin; i < end && i < count; ++i)
                ++seen[i];
        });
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(seen[i].load(), 1) << "item " << i << " of run " << round;
    }
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
