#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from game/.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ ! -x build/brontavurex ]; then
  echo "The engine libraries are built; the game itself is not built yet."
  exit 0
fi
cd game
exec ../build/brontavurex
