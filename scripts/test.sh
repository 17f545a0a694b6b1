#!/usr/bin/env bash
# Checks the formatting, then builds and runs the tests in every preset of CMakePresets.json:
# the development build, the Release build (-O3, with the benchmarks), AddressSanitizer and
# UndefinedBehaviorSanitizer over every test, and ThreadSanitizer over the tests that use threads.
#   CITYBUS_JOBS     parallel jobs for building and testing (default: every core)
#   CITYBUS_WERROR   ON (default) makes a warning in our own code fail the build
#   CITYBUS_PRESETS  the presets to run, in order (default: "dev release sanitize tsan")
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${CITYBUS_JOBS:-$(nproc 2>/dev/null || echo 2)}
werror=${CITYBUS_WERROR:-ON}
./scripts/check-format.sh
for preset in ${CITYBUS_PRESETS:-dev release sanitize tsan}; do
  echo "== $preset"
  cmake --preset "$preset" -DCITYBUS_WERROR="$werror"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
