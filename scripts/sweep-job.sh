#!/usr/bin/env bash
# One job of a sweep (scripts/sweep.sh, scripts/sweep.slurm): COUNT missions of SCRIPT from seed
# SEED_FROM in one simulator process, on a data directory of its own that is removed after.
# Prints the mission lines, each with the script's path added.
#   sweep-job.sh CITYBUS SCRIPT SCENE SEED_FROM COUNT
set -euo pipefail
citybus=$1 script=$2 scene=$3 seed_from=$4 count=$5
dir=$(mktemp -d "${TMPDIR:-/tmp}/citybus-sweep-XXXXXX")
trap 'rm -rf "$dir"' EXIT
# The path goes into each line as JSON text: only letters, digits and / . _ - pass.
case $script in *[!A-Za-z0-9/._-]*) echo "sweep-job.sh: script paths are letters, digits and / . _ -" >&2; exit 2 ;; esac
"$citybus" sim --runs "$count" --seed-from "$seed_from" --script "$script" --scene "$scene" --data-dir "$dir" |
  sed "s|^{|{\"script\":\"$script\",|"
