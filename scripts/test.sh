#!/usr/bin/env bash
# Checks the formatting, then builds and runs every test twice: a normal build, then one with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${CITYBUS_JOBS:-$(nproc 2>/dev/null || echo 2)}
run() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}
./scripts/check-format.sh
run build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCITYBUS_SANITIZE=ON
