#!/usr/bin/env bash
# The economy over seeds: for each seed, MISSIONS missions in a row with the first bus on one data
# directory (the three fixed levels, then random ones), each driven by the autopilot. Prints each
# mission's time, pay and the share of the tank it burned, and the earnings curve: the coins after
# n missions (mean, min and max over the seeds) and how many missions each bus of the garage takes.
# usage: bench/sim/economy.sh [path/to/citybus]   (default: build/app/citybus; SEEDS=n MISSIONS=n)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$(realpath "${1:-$here/../../build/app/citybus}")
exec python3 - "$exe" "$here" "${SEEDS:-8}" "${MISSIONS:-10}" <<'PY'
import json, re, shutil, subprocess, sys, tempfile

exe, here, seeds, missions = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
buses = re.findall(r'\{"([^"]+)", "Owned\w+", "(\d+)"', open(f"{here}/../../scenes/buses.h").read())

def seconds(clock):
    m, s = clock.split(":")
    return int(m) * 60 + int(s)

curves, burns, times, pays = [], [], [], []
for seed in range(1, seeds + 1):
    data = tempfile.mkdtemp()
    coins, curve = 0, []
    for n in range(missions):
        out = subprocess.run([exe, "sim", "--seed", str(seed * 1000 + n), "--data-dir", data, "--device", "android",
                              "--script", f"{here}/economy.script"], capture_output=True, text=True)
        if out.returncode != 0:
            sys.exit(f"seed {seed}, mission {n + 1}: exit {out.returncode}\n{out.stdout[-1500:]}{out.stderr}")
        state = next(json.loads(l) for l in out.stdout.splitlines() if '"type":"state"' in l)
        texts = state["texts"]
        if "CompletePanel" not in state["active"]:
            sys.exit(f"seed {seed}, mission {n + 1}: no result panel")
        left, capacity = (float(x) for x in re.findall(r"[\d.]+", texts["FuelLitres"])[:2])
        burns.append((capacity / 2 - left) / capacity)
        times.append(seconds(texts["Timetxt_WinPanel"]))
        pays.append(int(texts["TotalCoins_winpanel"]))
        coins = state["prefs"]["TotalCoins"]
        curve.append(coins)
    shutil.rmtree(data)
    curves.append(curve)

print(f"{seeds} seeds x {missions} missions, the City Bus")
print(f"mission time {min(times)}-{max(times)} s (mean {sum(times) / len(times):.0f}), "
      f"pay {min(pays)}-{max(pays)} coins (mean {sum(pays) / len(pays):.0f}), "
      f"tank burned {100 * min(burns):.0f}-{100 * max(burns):.0f}% (mean {100 * sum(burns) / len(burns):.0f}%)")
print("after n missions: coins mean (min-max)")
for n in range(missions):
    column = [c[n] for c in curves]
    print(f"  {n + 1:2}: {sum(column) / len(column):9.0f} ({min(column)}-{max(column)})")
# Buying the buses in garage order: the missions until the coins cover each one and those before it
# (past the sweep's end, at the mean pay of its random missions).
random_pays = pays if missions <= 3 else [p for i, p in enumerate(pays) if i % missions >= 3]
later_pay = sum(random_pays) / len(random_pays)
means = [sum(c[n] for c in curves) / len(curves) for n in range(missions)]
spent = 0
print("buying the buses in order:")
for title, price in buses[1:]:
    spent += int(price)
    n = next((i + 1 for i, m in enumerate(means) if m >= spent), None)
    if n is None:
        n = missions + (spent - means[-1]) / later_pay
    print(f"  {title:16} {int(price):7} coins: after about {n:4.1f} missions")
PY
