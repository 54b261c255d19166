#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)

// Size of the probe library's thread-local data: glibc asks malloc for that much per thread.
constexpr std::size_t kProbeBlock = 24;

bool startsJustPastAPage(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % 4096 == 16;
}

// Runs the leak check while another thread holds its thread-local block of the probe library
// 16 bytes past the start of a page. Where the sanitizer records such blocks, it takes the 16
// bytes in front of one placed there for the header older C libraries wrote and scans the bogus
// range it reads from them: the exit-time leak check crashed ("Tracer caught signal 11") in any
// test whose block of Mesa's LLVM landed there, and that test's leak check never ran.
// Exits 0 once the check has run, 3 when no block could be placed there.
[[noreturn]] void leakCheckWithABlockJustPastAPage()
{
    void* library = dlopen(BX_TLS_PROBE, RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        _exit(2);
    }
    auto probe = reinterpret_cast<void* (*)()>(dlsym(library, "bxTlsProbeAddress"));
    if (probe == nullptr)
        _exit(2);

    // Each try is a new thread, so the block is made again; chunks of one size come from the
    // allocator one after the other, so the thread takes chunks until the next would start
    // 16 bytes into a page, and then touches its thread-local data.
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::mutex m;
        std::condition_variable cv;
        bool placed = false, done = false, checked = false;
        std::thread holder([&] {
            std::vector<void*> taken;
            void* previous = std::malloc(kProbeBlock);
            taken.push_back(previous);
            for (int i = 0; i < 4096; ++i) {
                void* next = std::malloc(kProbeBlock);
                taken.push_back(next);
                const std::intptr_t stride =
                    reinterpret_cast<std::intptr_t>(next) - reinterpret_cast<std::intptr_t>(previous);
                previous = next;
                if (startsJustPastAPage(static_cast<char*>(next) + stride))
                    break;
            }
            const bool there = startsJustPastAPage(probe());
            std::unique_lock<std::mutex> lock(m);
            placed = there;
            done = true;
            cv.notify_all();
            if (there)
                cv.wait(lock, [&] { return checked; });
            lock.unlock();
            for (void* p : taken)
                std::free(p);
        });
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return done; });
        if (placed) {
            __lsan_do_recoverable_leak_check();
            checked = true;
            cv.notify_all();
        }
        lock.unlock();
        holder.join();
        if (placed)
            _exit(0);
    }
    std::fprintf(stderr, "no thread-local block of the probe library came 16 bytes past a page\n");
    _exit(3);
}

#endif

TEST(LeakCheckDeathTest, RunsWhileAThreadLocalBlockStartsJustPastAPage)
{
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EXIT(leakCheckWithABlockJustPastAPage(), ::testing::ExitedWithCode(0), "")
        << "test.sh's ASAN_OPTIONS keep the sanitizer from reading such blocks (intercept_tls_get_addr=0)";
#else
    GTEST_SKIP() << "only the sanitizer build checks for leaks";
#endif
}

} // namespace
