#!/usr/bin/env bash
# Builds the browser build (scripts/web-build.sh) and runs its tests in headless Chromium
# (tests/web, puppeteer-core from the lockfile). Exit status 3, with nothing tested, when a Debian
# source package the browser build compiles cannot be fetched (debian-sources.sh names it).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${CITYBUS_WEB_BUILD:-build-web}
status=0
"./scripts/debian-sources.sh" "$out/sources" libbullet-dev librecast-dev libimgui-dev || status=$?
if [ "$status" -eq 3 ]; then
  echo "web-test.sh: the browser build cannot be made here: a Debian source package it needs is unreachable" >&2
  exit 3
elif [ "$status" -ne 0 ]; then
  exit "$status"
fi
./scripts/web-build.sh -DCITYBUS_WERROR="${CITYBUS_WERROR:-ON}"
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
cd tests/web
CITYBUS_WEB_DIR="$PWD/../../$out/web" node --test --test-concurrency=1
