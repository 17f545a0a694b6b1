#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (in build-fuzz) and runs them.
#   scripts/fuzz.sh --replay     runs every input of every seed corpus once (the test command)
#   scripts/fuzz.sh [SECONDS]    fuzzes each target for SECONDS (default 60), keeping what it
#                                finds in build-fuzz/corpus/TARGET; crashes go to build-fuzz/crashes/
#   CITYBUS_FUZZ_TARGETS="picture_fuzz store_fuzz" limits either to those targets.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-60}
jobs=${CITYBUS_JOBS:-$(nproc 2>/dev/null || echo 2)}
targets=${CITYBUS_FUZZ_TARGETS:-script_fuzz remote_settings_fuzz ad_inventory_fuzz picture_fuzz store_fuzz}
build=build-fuzz

# libpng, libjpeg-turbo and SQLite are compiled instrumented from Debian's source packages;
# where one cannot be fetched, the targets link Debian's shared library and this says so.
sources="$build/sources"
if ! ./scripts/debian-sources.sh "$sources" libpng-dev libjpeg62-turbo-dev libsqlite3-dev; then
  echo "fuzz.sh: WARNING: a library's source package is unavailable (above): the fuzz targets link" \
    "Debian's uninstrumented shared library in its place and cannot see faults inside it" >&2
fi
CC=${CITYBUS_FUZZ_CC:-clang} CXX=${CITYBUS_FUZZ_CXX:-clang++} cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCITYBUS_FUZZ=ON -DCITYBUS_FUZZ_SOURCES="$PWD/$sources" \
  -DCITYBUS_FUZZ_LIB_JOBS="$(( jobs > 1 ? jobs / 2 : 1 ))" -DCITYBUS_WERROR="${CITYBUS_WERROR:-ON}" >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_targets
generated="$build/seeds"
rm -rf "$generated"
"$build/fuzz/fuzz_seeds" "$generated"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in $targets; do
  seeds=()
  for d in "fuzz/corpus/$t" "$generated/$t"; do [ -d "$d" ] && seeds+=("$d"); done
  if [ "$mode" = "--replay" ]; then
    mapfile -t files < <(find "${seeds[@]}" -type f | sort)
    if "$build/fuzz/$t" -runs=1 "${files[@]}" >"$build/$t.log" 2>&1; then
      echo "$t: ${#files[@]} seed inputs, no fault"
    else
      echo "$t: FAILED replaying its seeds (log in $build/$t.log)"; tail -n 30 "$build/$t.log"; status=1
    fi
    continue
  fi
  work="$build/corpus/$t"
  crashes="$build/crashes/$t"
  mkdir -p "$work" "$crashes"
  if "$build/fuzz/$t" -max_total_time="$mode" -print_final_stats=1 -artifact_prefix="$crashes/" \
      -max_len=65536 "$work" "${seeds[@]}" >"$build/$t.log" 2>&1; then
    result="no crash"
  else
    result="FAULT FOUND (inputs in $crashes/)"; status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$' || echo "?")
  secs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$build/$t.log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' || echo "$mode")
  echo "$t: $runs inputs in $secs s, corpus $(find "$work" -type f | wc -l) files, $result"
done
exit $status
