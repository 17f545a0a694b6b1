#!/usr/bin/env bash
# A one-node Slurm in a folder of its own, for trying scripts/sweep.slurm where no cluster is:
# slurmctld and slurmd (Debian's slurmctld, slurmd and slurm-client) with a generated
# slurm.conf, no munge (AuthType=auth/none, CredType=cred/none: for a trial on one machine only),
# on ports 16917 and 16918.
#   slurm-temp.sh start DIR [CPUS]   prints the line to export: SLURM_CONF=DIR/slurm.conf
#   slurm-temp.sh stop DIR
set -euo pipefail
action=${1:-} dir=${2:-}
[ -n "$action" ] && [ -n "$dir" ] || { echo "usage: slurm-temp.sh start|stop DIR [CPUS]" >&2; exit 2; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
case $action in
  start)
    command -v slurmctld >/dev/null && command -v slurmd >/dev/null ||
      { echo "slurm-temp.sh: install slurmctld slurmd slurm-client" >&2; exit 3; }
    cpus=${3:-$(nproc)}
    host=$(hostname -s)
    mkdir -p "$dir/state" "$dir/spool"
    cat >"$dir/slurm.conf" <<CONF
ClusterName=citybus-trial
SlurmctldHost=$host
AuthType=auth/none
CredType=cred/none
SlurmUser=$(id -un)
SlurmdUser=$(id -un)
SlurmctldPort=16917
SlurmdPort=16918
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MpiDefault=none
JobCompType=jobcomp/none
JobAcctGatherType=jobacct_gather/none
NodeName=$host CPUs=$cpus State=UNKNOWN
PartitionName=trial Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
    export SLURM_CONF=$dir/slurm.conf
    slurmctld
    slurmd
    for _ in $(seq 100); do
      if sinfo -h -o %T 2>/dev/null | grep -q idle; then echo "SLURM_CONF=$dir/slurm.conf"; exit 0; fi
      sleep 0.2
    done
    echo "slurm-temp.sh: the node did not come up (see $dir/*.log)" >&2
    exit 1
    ;;
  stop)
    for pidfile in "$dir/slurmd.pid" "$dir/slurmctld.pid"; do
      [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null || true
    done
    ;;
  *) echo "slurm-temp.sh: no action named \"$action\"" >&2; exit 2 ;;
esac
