#!/usr/bin/env bash
# Builds the game and starts it. With a display (X or Wayland) the game opens its window
# (`citybus play`); without one, or when no window can be opened on it, it plays headless through
# the simulator and prints what happens. Arguments go to `citybus play`.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f build/CMakeCache.txt ]; then
  cmake --preset dev
fi
cmake --build build -j "$jobs" --target citybus
game=./build/app/citybus
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  errors=$(mktemp)
  trap 'rm -f "$errors"' EXIT
  status=0
  "$game" play "$@" 2> >(tee "$errors" >&2) || status=$?
  wait
  # Status 1 with the window's own complaint means there was no usable display after all.
  if [ "$status" -ne 1 ] || ! grep -q "citybus play: cannot \(start\|open\|create\|load\)" "$errors"; then
    exit "$status"
  fi
  echo "play.sh: no window could be opened; playing headless instead" >&2
fi
# The headless demo starts from a fresh install of its own each time.
rm -rf build/demo-data
exec "$game" sim --data-dir build/demo-data --script app/demo.script --summary
