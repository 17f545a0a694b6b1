#!/usr/bin/env bash
# Builds the game and starts it. With a display the game opens its window (`citybus play`);
# without one it plays headless through the simulator and prints what happens.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs" --target citybus
if [ -n "${DISPLAY:-}" ] && ./build/app/citybus play --help >/dev/null 2>&1; then
  exec ./build/app/citybus play "$@"
fi
exec ./build/app/citybus sim --script app/demo.script "$@"
