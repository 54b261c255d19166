#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
jobs="$(nproc)"
# Three configurations are built (the third, for fuzzing, by tools/fuzz.sh); ccache keeps a
# fresh checkout's builds cheap where it is installed.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Paths inside the checkout are hashed relative to it, so clones in other places share the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBX_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build build-asan -j"$jobs"

# Window tests draw into a virtual screen with Mesa; sound tests use SDL's dummy driver.
source tools/xvfb.sh
start_xvfb
export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
# Mesa draws on the calling thread: tests run side by side, so a rasteriser thread per processor
# for each of them would only crowd the machine.
export LP_NUM_THREADS=0

# The sanitizer's record of a thread's dynamic TLS blocks (Mesa's LLVM has one) misreads a block
# that malloc places 16 bytes past a page start as one with an old C library's header, and the
# leak check then crashed at exit ("Tracer caught signal 11"). The blocks are ordinary heap
# chunks, reached through the thread's block table, so nothing goes unchecked without the record.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
# The fuzz targets build meanwhile at a low priority, on the processors the tests leave idle.
nice -n 10 env BX_FUZZ_BUILD_ONLY=1 tools/fuzz.sh >build/fuzz-build.log 2>&1 &
fuzz_build=$!
echo "== tests =="
ctest --test-dir build --output-on-failure -j"$jobs"
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
ctest --test-dir build-asan --output-on-failure -j"$jobs"
echo "== fuzz targets, a short run each =="
wait "$fuzz_build" || { cat build/fuzz-build.log; echo "The fuzz targets did not build."; exit 1; }
# libFuzzer with clang in build-fuzz/; a longer campaign: tools/fuzz.sh 600 (tests/fuzz/README.md).
tools/fuzz.sh "${BX_FUZZ_SECONDS:-8}" zip level save console particles weapons sounds variables keynames fonts sky \
    cutscene adventure wave image audio
