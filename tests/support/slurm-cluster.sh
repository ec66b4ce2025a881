#!/bin/sh
# A one-node Slurm cluster of our own in a directory, for the tests and the
# benchmark: munged with its own key and socket, slurmctld and slurmd with a
# generated slurm.conf (one node with 4 CPUs, the licence qbuild:2), on
# ports nobody else uses. Everything it starts is recorded by pid in the
# directory, and "stop" ends exactly those processes.
#
#   slurm-cluster.sh start DIR   prints SLURM_CONF=DIR/slurm.conf on success
#   slurm-cluster.sh stop DIR
#
# Needs root (slurmd starts the jobs) and Debian's slurmctld, slurmd,
# slurm-client and munge.
set -eu

command=${1:-}
dir=${2:-}
[ -n "$command" ] && [ -n "$dir" ] || {
  echo "usage: $0 start|stop DIR" >&2
  exit 2
}

stop() {
  for name in slurmd slurmctld munged; do
    pidfile="$dir/$name.pid"
    [ -s "$pidfile" ] || continue
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true
    # Up to 10 s for a clean end, then kill.
    i=0
    while kill -0 "$pid" 2>/dev/null && [ $i -lt 100 ]; do
      sleep 0.1
      i=$((i + 1))
    done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$pidfile"
  done
}

# A TCP port nobody listens on or uses, picked at random from 20000-59999
# (two clusters of two test runs never share one).
free_port() {
  while :; do
    port=$((20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 40000))
    hex=$(printf '%04X' "$port")
    if ! cat /proc/net/tcp /proc/net/tcp6 2>/dev/null |
      awk '{ print $2 }' | grep -q ":$hex\$"; then
      echo "$port"
      return
    fi
  done
}

# Waits up to 30 s for a file to appear.
wait_for_file() {
  i=0
  while [ ! -s "$1" ] && [ $i -lt 300 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  [ -s "$1" ]
}

fail() {
  echo "slurm-cluster: $1" >&2
  for log in "$dir"/*.log; do
    [ -f "$log" ] || continue
    echo "--- $log" >&2
    tail -n 20 "$log" >&2
  done
  stop
  exit 1
}

case "$command" in
stop)
  stop
  exit 0
  ;;
start) ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac

for program in munged mungekey slurmctld slurmd sinfo; do
  command -v "$program" >/dev/null 2>&1 ||
    [ -x "/usr/sbin/$program" ] || fail "$program is not installed"
done
PATH="$PATH:/usr/sbin"

mkdir -p "$dir/state" "$dir/spool" "$dir/munge"
chmod 700 "$dir/munge"
dir=$(cd "$dir" && pwd)

mungekey --create --keyfile="$dir/munge/munge.key" --force >/dev/null 2>&1 ||
  fail "mungekey could not make a key"
chmod 400 "$dir/munge/munge.key"
munged --socket="$dir/munge/socket" --key-file="$dir/munge/munge.key" \
  --pid-file="$dir/munged.pid" --log-file="$dir/munged.log" \
  --seed-file="$dir/munge/seed" --force ||
  fail "munged did not start"
wait_for_file "$dir/munged.pid" || fail "munged wrote no pid file"

ctld_port=$(free_port)
slurmd_port=$(free_port)
cat >"$dir/slurm.conf" <<EOF
ClusterName=kelt
SlurmctldHost=localhost
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
SchedulerParameters=sched_interval=1,sched_min_interval=1
# With an epilog the node reports each job's end at once, and the next
# task of an array starts then instead of at the next scheduler pass.
Epilog=/bin/true
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$dir/jobcomp.txt
MpiDefault=none
ReturnToService=2
SlurmdParameters=config_overrides
MinJobAge=2
InactiveLimit=0
KillWait=3
Licenses=qbuild:2
NodeName=kelt0 NodeHostname=localhost NodeAddr=127.0.0.1 CPUs=4 State=UNKNOWN
PartitionName=kelt Nodes=kelt0 Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF="$dir/slurm.conf"

slurmctld -f "$SLURM_CONF" -i >"$dir/slurmctld.out" 2>&1 ||
  fail "slurmctld did not start"
wait_for_file "$dir/slurmctld.pid" || fail "slurmctld wrote no pid file"
slurmd -f "$SLURM_CONF" -N kelt0 >"$dir/slurmd.out" 2>&1 ||
  fail "slurmd did not start"
wait_for_file "$dir/slurmd.pid" || fail "slurmd wrote no pid file"

# Up when the node takes jobs.
i=0
while [ $i -lt 300 ]; do
  state=$(sinfo -h -N -o %t 2>/dev/null || true)
  case "$state" in
  idle* | mix* | alloc*)
    echo "SLURM_CONF=$SLURM_CONF"
    exit 0
    ;;
  esac
  sleep 0.1
  i=$((i + 1))
done
fail "the node did not come up (state: ${state:-none})"
