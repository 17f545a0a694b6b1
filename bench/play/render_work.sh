#!/usr/bin/env bash
# The work of a mission frame in the window, counted in instructions by callgrind: the main
# thread's (the game, the scene's draw calls, the software renderer's vertex work and binning)
# and the other threads' (llvmpipe's rasterizer threads: pixels). On a shared machine a frame
# rate drifts by a third within minutes; these counts do not, so they compare two builds or two
# settings to the percent.
#   bench/play/render_work.sh [PLAY_BENCH] [play_bench options other than --seconds]
# PLAY_BENCH defaults to build/bench/play/play_bench. Runs play_bench twice at once under
# callgrind, for FRAMES and for 2 x FRAMES frames of the mission (FRAMES defaults to 60, a second
# of game), and prints the difference divided by FRAMES: start-up, loading and the screenshot at
# the end fall out. Each run takes several minutes. The shader cache is off, so each run compiles
# the same shaders; LP_NUM_THREADS defaults to 2.
set -euo pipefail
cd "$(dirname "$0")/../.."
bench=build/bench/play/play_bench
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  bench=$1
  shift
fi
[ -x "$bench" ] || { echo "render_work.sh: no play_bench at $bench (build the bench/play target)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "render_work.sh: valgrind is needed (apt-get install valgrind)" >&2; exit 2; }
frames=${FRAMES:-60}
out=$(mktemp -d "${TMPDIR:-/tmp}/render_work.XXXXXX")
trap 'rm -rf "$out"' EXIT

run() {  # frames, play_bench options -> callgrind files out/FRAMES.PID-T, one a thread
  local n=$1
  shift
  SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
    LP_NUM_THREADS=${LP_NUM_THREADS:-2} MESA_SHADER_CACHE_DISABLE=true \
    valgrind --tool=callgrind --separate-threads=yes --cache-sim=no --branch-sim=no \
    --callgrind-out-file="$out/$n.%p" "$bench" "$@" --seconds "$(awk -v f="$n" 'BEGIN { print f / 60 }')" \
    --shot "$out/$n.png" >"$out/$n.log" 2>&1 || { echo "render_work.sh: play_bench failed:" >&2; tail -5 "$out/$n.log" >&2; return 1; }
}
run "$frames" "$@" &
short=$!
run $((frames * 2)) "$@" &
long=$!
wait $short
wait $long

python3 - "$out" "$frames" <<'PY'
import glob, os, sys

out, frames = sys.argv[1], int(sys.argv[2])

def counts(n):
    main = others = 0
    for path in glob.glob(os.path.join(out, f"{n}.*-*")):
        with open(path) as f:
            total = next(int(line.split()[1]) for line in f if line.startswith("summary:"))
        # Callgrind numbers the threads as they start; the first is the main thread.
        if path.endswith("-01"):
            main += total
        else:
            others += total
    return main, others

m1, o1 = counts(frames)
m2, o2 = counts(2 * frames)
main, others = (m2 - m1) / frames, (o2 - o1) / frames
print(f"instructions a mission frame ({frames} frames): main thread {main / 1e6:.1f} M, "
      f"other threads {others / 1e6:.1f} M, in all {(main + others) / 1e6:.1f} M")
PY
