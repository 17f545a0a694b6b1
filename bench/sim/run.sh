#!/usr/bin/env bash
# Times simulator runs on one core: start-up to the main menu's first frame, the mission scene's
# load, and a whole mission driven by the autopilot (simulated seconds over wall seconds); the
# last two again with the navigation mesh already cached in the data directory.
# usage: bench/sim/run.sh [path/to/citybus]   (default: build/app/citybus; CORE=n RUNS=n)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$(realpath "${1:-$here/../../build/app/citybus}")
exec taskset -c "${CORE:-1}" python3 - "$exe" "$here" "${RUNS:-5}" <<'PY'
import json, os, resource, shutil, subprocess, sys, tempfile, time

exe, here, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])

# The wall time runs to the process's exit; "state at" is when its last line, the state after the
# script's last frame, arrived (each line is flushed), before the game's end and the stores' close.
def measure(label, args, must_show=None, cache=None):
    best, best_state, peak = None, None, 0
    for _ in range(runs):
        data = tempfile.mkdtemp()
        if cache:
            shutil.copytree(cache, os.path.join(data, "cache"))
        with tempfile.TemporaryFile(mode="w+") as err:
            start = time.perf_counter()
            proc = subprocess.Popen([exe, "sim", "--data-dir", data] + args, stdout=subprocess.PIPE, stderr=err, text=True)
            lines, last_at = [], start
            for line in proc.stdout:
                lines.append(line)
                last_at = time.perf_counter()
            proc.wait()
            wall = time.perf_counter() - start
            err.seek(0)
            errors = err.read()
        shutil.rmtree(data)
        if proc.returncode != 0:
            sys.exit(f"{label}: exit {proc.returncode}\n{''.join(lines)[-2000:]}{errors}")
        state = json.loads(lines[-1])
        if must_show and must_show not in state["active"]:
            sys.exit(f"{label}: {must_show} not shown at the end")
        best = wall if best is None else min(best, wall)
        best_state = last_at - start if best_state is None else min(best_state, last_at - start)
        peak = max(peak, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
    ratio = f"  {state['t'] / best:5.0f}x real time" if state["t"] > 1 else ""
    print(f"{label:28} best wall {best * 1000:7.1f} ms  peak {peak / 1024:5.1f} MB  simulated {state['t']:6.2f} s{ratio}"
          f"  state at {best_state * 1000:.1f} ms")

measure("start-up to the main menu", ["--script", f"{here}/startup.script"], "MainMenu_Panel")
measure("load of Scene_01", ["--scene", "Scene_01", "--script", f"{here}/scene_load.script"], "timerText")
measure("mission, level 0", ["--scene", "Scene_01", "--script", f"{here}/mission.script"], "CompletePanel")

# Again with the navigation mesh in the data directory's cache, as every load after the first.
primed = tempfile.mkdtemp()
subprocess.run([exe, "sim", "--data-dir", primed, "--scene", "Scene_01", "--script", f"{here}/scene_load.script"],
               capture_output=True, check=True)
cache = os.path.join(primed, "cache")
measure("load of Scene_01, cached", ["--scene", "Scene_01", "--script", f"{here}/scene_load.script"], "timerText", cache)
measure("mission, level 0, cached", ["--scene", "Scene_01", "--script", f"{here}/mission.script"], "CompletePanel",
        cache)
shutil.rmtree(primed)
PY
