#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) with the compile commands of a build directory.
#   scripts/tidy.sh BUILD_DIR          the C++ sources changed by the last commit (the test command)
#   scripts/tidy.sh BUILD_DIR --all    every source of the build (about 15 CPU-minutes)
# A changed header is checked through the source files beside it. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?give the build directory}
jobs=${CITYBUS_JOBS:-$(nproc 2>/dev/null || echo 2)}
db="$build/compile_commands.json"
[ -f "$db" ] || { echo "tidy: no $db; build first" >&2; exit 2; }
if [ "${2:-}" = "--all" ]; then
  mapfile -t files < <(python3 -c 'import json,sys; print("\n".join(sorted({e["file"] for e in json.load(open(sys.argv[1]))})))' "$db")
else
  changed=$(git diff --name-only --diff-filter=d HEAD~1 -- '*.cpp' '*.h' 2>/dev/null || true)
  files=()
  for f in $changed; do
    case $f in
      *.cpp) files+=("$PWD/$f") ;;
      *.h) for s in "${f%.h}.cpp" "${f%.h}"_*.cpp; do [ -f "$s" ] && files+=("$PWD/$s"); done ;;
    esac
  done
  # Only sources the build compiles (a folder's test sources need their own build to exist).
  mapfile -t files < <(printf '%s\n' "${files[@]}" | sort -u | python3 -c '
import json, sys
known = {e["file"] for e in json.load(open(sys.argv[1]))}
print("\n".join(f for f in sys.stdin.read().split() if f in known))' "$db")
fi
[ "${#files[@]}" -gt 0 ] && [ -n "${files[0]}" ] || { echo "tidy: nothing to check"; exit 0; }
echo "tidy: ${#files[@]} file(s)"
status=0
out=$(printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*' --extra-arg=-Wno-unknown-warning-option 2>&1) || status=$?
printf '%s\n' "$out" | grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?(generated|treated as errors)|^Suppressed|^Use -header-filter|^Use -system-headers|^$' || true
exit "$status"
