#!/usr/bin/env bash
# Builds and runs the benchmarks (optimised build) under a virtual screen; pass a benchmark
# name (render_bench, quadtree_bench, world_bench, particle_bench, level_bench, factory_bench)
# to run only that one.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)"
source tools/xvfb.sh
start_xvfb
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
for b in build-bench/bench/*_bench; do
  name="$(basename "$b")"
  [ $# -eq 0 ] || [ "$1" = "$name" ] || continue
  echo "== $name =="
  "$b"
done
