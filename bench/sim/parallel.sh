#!/usr/bin/env bash
# Simulations side by side: JOBS simulators at once (default 4), each on a core of its own, each
# playing the whole fixed mission (bench/sim/mission.script, the navigation mesh cached) RUNS
# times in a row (default 5), one process a mission. Prints the simulated seconds of all of them
# over the wall time, against one simulator alone on one core, and the load average before and after.
#   bench/sim/parallel.sh [path/to/citybus]   (default: build/app/citybus; JOBS=n RUNS=n FIRST_CORE=n
#                                              DATA_ROOT=dir)
# What the clock covers: from the first simulator's start to the last one's exit, only the
# simulator processes. Every mission's data directory (a copy of the primed cache) is made before
# the clock starts, and the outputs are read and the directories removed after it stops. Each
# process is started straight from this script (posix_spawn, pinned to its core, its output into a
# file of its directory) the moment the one before it on that core has exited. The data
# directories are made under DATA_ROOT (default /dev/shm where it is a writable directory, else
# the system's temporary directory): in memory, the store's durable writes (a dozen fdatasync
# calls a mission) do not queue the simulators behind one another on the disk's journal.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$(realpath "${1:-$here/../../build/app/citybus}")
exec python3 - "$exe" "$here" "${JOBS:-4}" "${RUNS:-5}" "${FIRST_CORE:-1}" <<'PY'
import json, os, shutil, subprocess, sys, tempfile, time

exe, here, jobs, runs, first = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
script = os.path.join(here, "mission.script")
root = os.environ.get("DATA_ROOT") or ("/dev/shm" if os.access("/dev/shm", os.W_OK | os.X_OK) else None)
primed = tempfile.mkdtemp(dir=root)
subprocess.run([exe, "sim", "--data-dir", primed, "--scene", "Scene_01", "--script", f"{here}/scene_load.script"],
               capture_output=True, check=True)
cache = os.path.join(primed, "cache")
home = os.sched_getaffinity(0)

def prepare(n):
    """The data directories of n simulators' runs, each with the primed cache (a build from before
    the mesh cache makes none)."""
    dirs = []
    for _ in range(n * runs):
        data = tempfile.mkdtemp(dir=root)
        if os.path.isdir(cache):
            shutil.copytree(cache, os.path.join(data, "cache"))
        dirs.append(data)
    return dirs

def spawn(data, core):
    out = os.open(os.path.join(data, "sim.out"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    err = os.open(os.path.join(data, "sim.err"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    os.sched_setaffinity(0, {core})  # the child starts pinned: it inherits this
    try:
        return os.posix_spawn(exe, [exe, "sim", "--data-dir", data, "--scene", "Scene_01", "--script", script],
                              os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, out, 1),
                                                        (os.POSIX_SPAWN_DUP2, err, 2)])
    finally:
        os.sched_setaffinity(0, home)
        os.close(out)
        os.close(err)

def play(n):
    dirs = prepare(n)
    queues = {first + i: dirs[i * runs:(i + 1) * runs] for i in range(n)}
    running = {}
    load = os.getloadavg()[0]
    start = time.perf_counter()
    for core, queue in queues.items():
        running[spawn(queue.pop(0), core)] = core
    while running:
        pid, status = os.wait()
        core = running.pop(pid)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"a simulator exited {os.waitstatus_to_exitcode(status)}")
        if queues[core]:
            running[spawn(queues[core].pop(0), core)] = core
    wall = time.perf_counter() - start
    after = os.getloadavg()[0]
    simulated = 0.0
    for data in dirs:
        with open(os.path.join(data, "sim.out")) as f:
            simulated += json.loads(f.read().strip().splitlines()[-1])["t"]
        shutil.rmtree(data)
    print(f"{n} at once: {simulated:7.1f} s simulated in {wall:6.2f} s wall: {simulated / wall:6.0f}x real time"
          f"  (load {load:.1f} before, {after:.1f} after, {os.cpu_count()} cores)")

play(1)
play(jobs)
shutil.rmtree(primed)
PY
