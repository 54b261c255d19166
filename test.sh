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
# One rasteriser thread: fewer driver threads for LeakSanitizer to stop at exit.
export LP_NUM_THREADS=0

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
echo "== tests =="
ctest --test-dir build --output-on-failure -j"$jobs"
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
# LeakSanitizer's exit-time tracer now and then crashes while driver threads wind down
# ("Tracer caught signal 11"). Only a test that failed that way is run again; any other
# failure counts at once.
results=build-asan/Testing/Temporary
rm -f "$results/LastTestsFailed.log"
if ! ctest --test-dir build-asan --output-on-failure -j"$jobs"; then
    [ -s "$results/LastTestsFailed.log" ] || { echo "the sanitizer run failed without failed tests"; exit 1; }
    # Names of the tests whose output holds the tracer's crash.
    # A test name may hold spaces (a parameter's text): the name is the whole rest of the line.
    tracer="$(awk '/^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name) }
                   /Tracer caught signal/ && name != "" { print name }' \
        "$results/LastTest.log" | sort -u)"
    retry=()
    while IFS=: read -r number name; do
        if grep -qxF -- "$name" <<<"$tracer"; then
            retry+=("$number")
        else
            echo "FAILED under the sanitizers (not the tracer crash): $name"
            other=1
        fi
    done <"$results/LastTestsFailed.log"
    [ -z "${other:-}" ] || exit 1
    # The crash comes with the machine's load, so it may strike the same test again; only a
    # run that fails some other way counts.
    for number in "${retry[@]}"; do
        for attempt in 1 2 3; do
            echo "== again after LeakSanitizer's tracer crash: test $number, try $attempt =="
            ctest --test-dir build-asan --output-on-failure -I "$number,$number" && break
            grep -q "Tracer caught signal" "$results/LastTest.log" || exit 1
            [ "$attempt" -lt 3 ] && continue
            # Some tests crash the tracer every time. Then only the leak check could not run:
            # the test itself must have passed, with no other sanitizer report.
            if grep -qE '^\[  PASSED  \]|^PASS' "$results/LastTest.log" &&
                ! grep -qE 'ERROR: AddressSanitizer|runtime error:|^\[  FAILED  \]|^FAIL' "$results/LastTest.log"; then
                echo "WARNING: test $number passed, but LeakSanitizer's tracer crashed each time, so its leak check did not run"
                break
            fi
            exit 1
        done
    done
fi
echo "== fuzz targets, a short run each =="
# libFuzzer with clang in build-fuzz/; a longer campaign: tools/fuzz.sh 600 (tests/fuzz/README.md).
tools/fuzz.sh "${BX_FUZZ_SECONDS:-8}"
