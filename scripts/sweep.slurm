#!/usr/bin/env bash
# The sweep of scripts/sweep.sh as a Slurm job array: each task is one simulator process that
# plays CHUNK seeds of SCRIPT (scripts/sweep-job.sh) and leaves its mission lines in
# OUT/task-<index>.jsonl; scripts/sweep.sh --load OUT then loads them and makes the report.
#   sbatch --array=0-$((TASKS - 1)) scripts/sweep.slurm SCRIPT SCENE SEED_FROM CHUNK CITYBUS OUT
# TASKS is the seeds divided by CHUNK, rounded up. Paths must be the same on every node (a
# shared file system). Submit from the repository's root, or pass SWEEP_SCRIPTS=DIR in the
# environment (sbatch hands it on).
#SBATCH --job-name=citybus-sweep
#SBATCH --cpus-per-task=1
#SBATCH --output=citybus-sweep-%A_%a.log
set -euo pipefail
script=$1 scene=$2 seed_from=$3 chunk=$4 citybus=$5 out=$6
task=${SLURM_ARRAY_TASK_ID:?run this through sbatch --array}
# sbatch runs a copy of this file from its spool, so sweep-job.sh is looked for in the scripts
# folder of where the job was submitted (the repository's root), or in $SWEEP_SCRIPTS.
here=${SWEEP_SCRIPTS:-${SLURM_SUBMIT_DIR:-.}/scripts}
mkdir -p "$out"
"$here/sweep-job.sh" "$citybus" "$script" "$scene" $((seed_from + task * chunk)) "$chunk" >"$out/task-$task.jsonl.part"
mv "$out/task-$task.jsonl.part" "$out/task-$task.jsonl"
