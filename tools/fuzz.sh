#!/usr/bin/env bash
# Runs the libFuzzer targets of tests/fuzz/ built in build-fuzz/ (clang, BX_FUZZ=ON).
#   tools/fuzz.sh [seconds per target] [target ...]     (default 10 s, every target)
# BX_FUZZ_BUILD_ONLY=1 only builds them (test.sh does so while its tests run).
# Each target starts from a scratch copy of its committed corpus, so the tree is never
# changed; inputs that crash land in build-fuzz/fuzz-artifacts/<target>/ and fail the run.
# New interesting inputs are kept in build-fuzz/fuzz-corpus/<target>/ for a later run (copy
# the ones worth keeping into tests/fuzz/corpus/<target>/).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
seconds="${1:-10}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(zip level save console particles weapons sounds variables keynames fonts sky cutscene
    adventure wave image audio)
build="$root/build-fuzz"
if [ ! -d "$build" ] || [ "${BX_FUZZ_RECONFIGURE:-0}" = 1 ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DBX_FUZZ=ON -DBX_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j"${BX_FUZZ_JOBS:-$(nproc)}" >/dev/null
[ "${BX_FUZZ_BUILD_ONLY:-0}" = 1 ] && exit 0

# The level, save, console, weapon and sound targets run the game in a window.
if [ -z "${DISPLAY:-}" ]; then
    source tools/xvfb.sh
    start_xvfb
fi
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0
# Leaks are left to the replay under LeakSanitizer in the test suite, where the drivers' own
# are suppressed; here they would only stop the search at the first one (DevIL, for one, leaks
# on some damaged pictures). Set after the caller's options, which test.sh gives leak checks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=()
for t in "${targets[@]}"; do
    exe="$build/fuzz/fuzz_$t"
    [ -x "$exe" ] || { echo "no fuzz target $t"; exit 1; }
    corpus="$build/fuzz-corpus/$t"
    artifacts="$build/fuzz-artifacts/$t/"
    mkdir -p "$corpus" "$artifacts"
    cp -n "$root/tests/fuzz/corpus/$t/"* "$corpus/" 2>/dev/null || true
    log="$build/fuzz-artifacts/$t.log"
    echo "== fuzzing $t for $seconds s =="
    # Paths are absolute: the targets change into a scratch directory before reading the corpus.
    if "$exe" -max_total_time="$seconds" -detect_leaks=0 -timeout=60 -rss_limit_mb=3072 -max_len=262144 \
        -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" >"$log" 2>&1; then
        grep -aE "^stat::number_of_executed_units" "$log" | tail -n 1 || true
    else
        echo "FAIL: fuzz target $t found a fault; see $log and $artifacts"
        grep -aE "ERROR|runtime error|SUMMARY" "$log" | head -n 5 || true
        failed+=("$t")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzz targets that failed: ${failed[*]}"
    exit 1
fi
echo "Every fuzz target ran clean."
