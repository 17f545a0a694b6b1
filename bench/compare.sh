#!/usr/bin/env bash
# Runs the benchmarks of two commits side by side and prints the ratio of their medians.
#   bench/compare.sh [OLD [NEW]]     (default: HEAD~1 against HEAD; any commit names git knows)
# Each commit is checked out into a worktree of its own under $CITYBUS_COMPARE_DIR (default
# /tmp/citybus-compare) and built in Release (-O2): the executable and the benchmark programs. The Google Benchmark programs both commits have
# run in turns, old then new, ROUNDS times (default 5); so do the simulator's timed runs
# (bench/sim: start-up, the load of "Scene_01" with its navigation mesh cached, a whole mission).
# Each figure is the median of its rounds; a ratio below 1 means NEW is faster. The load
# average is printed beside the figures, since a shared machine makes every timing noisy.
# It measures; it never fails on a figure.
set -euo pipefail
cd "$(dirname "$0")/.."
old=$(git rev-parse --short "${1:-HEAD~1}")
new=$(git rev-parse --short "${2:-HEAD}")
rounds=${ROUNDS:-5}
jobs=${CITYBUS_JOBS:-2}
base=${CITYBUS_COMPARE_DIR:-/tmp/citybus-compare}
mkdir -p "$base"

build() {  # commit -> directory of its Release build
    local commit=$1 dir=$base/$1
    if [ ! -d "$dir/src" ]; then git worktree add --detach "$dir/src" "$commit" >&2; fi
    # -O2, as the README's figures are measured (and as the tests build).
    cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >&2
    local targets=() t
    for t in citybus core_bench physics_bench navigation_bench store_bench; do
        if cmake --build "$dir/build" --target help | grep -q "^$t:"; then targets+=("$t"); fi
    done
    cmake --build "$dir/build" -j "$jobs" --target "${targets[@]}" >&2
    echo "$dir/build"
}

old_build=$(build "$old")
new_build=$(build "$new")

exec python3 - "$old" "$old_build" "$new" "$new_build" "$rounds" <<'PY'
import json, os, shutil, statistics, subprocess, sys, tempfile, time

old, old_build, new, new_build, rounds = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
programs = ["core/core_bench", "physics/physics_bench", "navigation/navigation_bench", "store/store_bench"]

def google(build, program):
    exe = os.path.join(build, "bench", program)
    if not os.path.exists(exe):
        return {}
    out = subprocess.run([exe, "--benchmark_format=json"], capture_output=True, text=True, check=True)
    return {b["name"]: b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}[b["time_unit"]]
            for b in json.loads(out.stdout)["benchmarks"] if b.get("run_type", "iteration") == "iteration"}

def sim(build, args, cache=None):
    exe = os.path.join(build, "app", "citybus")
    data = tempfile.mkdtemp()
    if cache:
        shutil.copytree(cache, os.path.join(data, "cache"))
    start = time.perf_counter()
    subprocess.run(["taskset", "-c", "1", exe, "sim", "--data-dir", data] + args, capture_output=True, check=True)
    wall = time.perf_counter() - start
    shutil.rmtree(data)
    return wall

def warm_cache(build, src):
    data = tempfile.mkdtemp()
    subprocess.run([os.path.join(build, "app", "citybus"), "sim", "--data-dir", data, "--scene", "Scene_01",
                    "--script", os.path.join(src, "bench/sim/scene_load.script")], capture_output=True)
    cache = os.path.join(data, "cache")
    return cache if os.path.isdir(cache) else None

def sims(build):
    src = os.path.join(os.path.dirname(build), "src")
    cache = warm_cache(build, src)
    script = lambda name: os.path.join(src, "bench/sim", name)
    return {
        "sim: start-up to the main menu": sim(build, ["--script", script("startup.script")]),
        "sim: load of Scene_01 (cached mesh)": sim(build, ["--scene", "Scene_01", "--script", script("scene_load.script")], cache),
        "sim: mission, level 0 (cached mesh)": sim(build, ["--scene", "Scene_01", "--script", script("mission.script")], cache),
    }

times = {old: {}, new: {}}
loads = []
for r in range(rounds):
    for commit, build in ((old, old_build), (new, new_build)):
        loads.append(os.getloadavg()[0])
        for program in programs:
            for name, t in google(build, program).items():
                times[commit].setdefault(name, []).append(t)
        for name, t in sims(build).items():
            times[commit].setdefault(name, []).append(t)

def show(t):
    for unit, f in (("s", 1), ("ms", 1e-3), ("us", 1e-6), ("ns", 1e-9)):
        if t >= f:
            return f"{t / f:8.2f} {unit}"
    return f"{t / 1e-9:8.2f} ns"

print(f"{old} -> {new}: medians of {rounds} interleaved rounds; load average {min(loads):.1f} to {max(loads):.1f}"
      f" on {os.cpu_count()} cores")
names = list(times[new]) + [n for n in times[old] if n not in times[new]]
width = max(len(n) for n in names)
for name in names:
    a, b = times[old].get(name), times[new].get(name)
    if a and b:
        ma, mb = statistics.median(a), statistics.median(b)
        print(f"{name:{width}}  {show(ma)}  {show(mb)}  x{mb / ma:5.2f}")
    else:
        print(f"{name:{width}}  {show(statistics.median(a)) if a else '       -   '}  "
              f"{show(statistics.median(b)) if b else '       -   '}  (only one side)")
PY
