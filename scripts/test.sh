#!/usr/bin/env bash
# Checks the formatting and the shaders as GLSL ES 3.00, then builds and runs the tests in every preset of CMakePresets.json:
# the development build, the Release build (-O3, with the benchmarks), AddressSanitizer and
# UndefinedBehaviorSanitizer over every test, and ThreadSanitizer over the tests that use threads.
# Then the fuzz targets (built with clang in build-fuzz) replay their seed corpora.
#   CITYBUS_JOBS     parallel jobs for building and testing (default: every core)
#   CITYBUS_WERROR   ON (default) makes a warning in our own code fail the build
#   CITYBUS_PRESETS  the presets to run, in order (default: "dev release sanitize tsan")
# Then the browser build and its tests in headless Chromium (scripts/web-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${CITYBUS_JOBS:-$(nproc 2>/dev/null || echo 2)}
werror=${CITYBUS_WERROR:-ON}
./scripts/check-format.sh
# The shaders as the browser's GL reads them (GLSL ES 3.00), which the desktop never compiles.
./scripts/check-shaders.py
# The PostgreSQL tests fail, rather than skip, where its server is missing.
export CITYBUS_REQUIRE_POSTGRES=1
for preset in ${CITYBUS_PRESETS:-dev release sanitize tsan}; do
  echo "== $preset"
  cmake --preset "$preset" -DCITYBUS_WERROR="$werror"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
  # clang-tidy over the whole tree costs about 15 CPU-minutes, so the test command checks the
  # sources the last commit changed; scripts/tidy.sh build --all checks them all.
  if [ "$preset" = dev ]; then CITYBUS_JOBS=$jobs ./scripts/tidy.sh build; fi
done
CITYBUS_JOBS=$jobs ./scripts/fuzz.sh --replay
# The browser build needs Debian's source packages of its libraries; where the machine cannot
# fetch one, its tests cannot run, which is said loudly rather than failed.
web=0
./scripts/web-test.sh || web=$?
if [ "$web" -eq 3 ]; then
  echo "test.sh: WARNING: the browser build and its tests were skipped (see web-test.sh above)" >&2
elif [ "$web" -ne 0 ]; then
  exit "$web"
fi
