#!/usr/bin/env bash
# Simulations side by side: JOBS simulators at once (default 4), each on a core of its own, each
# playing the whole fixed mission (bench/sim/mission.script, the navigation mesh cached) RUNS
# times in a row (default 5), one process a mission. Prints the simulated seconds of all of them
# over the wall time, against one simulator alone on one core, and the load average before and after.
#   bench/sim/parallel.sh [path/to/citybus]   (default: build/app/citybus; JOBS=n RUNS=n FIRST_CORE=n)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$(realpath "${1:-$here/../../build/app/citybus}")
exec python3 - "$exe" "$here" "${JOBS:-4}" "${RUNS:-5}" "${FIRST_CORE:-1}" <<'PY'
import json, os, shutil, subprocess, sys, tempfile, time

exe, here, jobs, runs, first = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
primed = tempfile.mkdtemp()
subprocess.run([exe, "sim", "--data-dir", primed, "--scene", "Scene_01", "--script", f"{here}/scene_load.script"],
               capture_output=True, check=True)
cache = os.path.join(primed, "cache")
worker = f"""
import json, os, shutil, subprocess, sys, tempfile
total = 0.0
for _ in range({runs}):
    data = tempfile.mkdtemp()
    if os.path.isdir({cache!r}):  # a build from before the mesh cache makes none
        shutil.copytree({cache!r}, os.path.join(data, "cache"))
    out = subprocess.run([{exe!r}, "sim", "--data-dir", data, "--scene", "Scene_01", "--script",
                          {here + "/mission.script"!r}], capture_output=True, text=True, check=True)
    shutil.rmtree(data)
    total += json.loads(out.stdout.strip().splitlines()[-1])["t"]
print(total)
"""

def play(n):
    load = os.getloadavg()[0]
    start = time.perf_counter()
    procs = [subprocess.Popen(["taskset", "-c", str(first + i), sys.executable, "-c", worker], stdout=subprocess.PIPE,
                              text=True) for i in range(n)]
    simulated = sum(float(p.communicate()[0]) for p in procs)
    wall = time.perf_counter() - start
    print(f"{n} at once: {simulated:7.1f} s simulated in {wall:6.2f} s wall: {simulated / wall:6.0f}x real time"
          f"  (load {load:.1f} before, {os.getloadavg()[0]:.1f} after, {os.cpu_count()} cores)")

play(1)
play(jobs)
shutil.rmtree(primed)
PY
