#!/bin/sh
# What observing a tool costs: kelt-observe around a tool against the tool
# alone, in wall time.
#   bench/observe-bench.sh [build-dir] [work-dir]
# Prints two ratios (observed / unobserved):
#   - a tool that opens, reads and checksums 10 000 sheets of 3 KB, as a
#     netlister reads the demo's sheets (target: at most 1.3), with the cost
#     per observed file call;
#   - a tool computing about 10 s without a file call (target: at most
#     1.01; ROUNDS sets its work, default about 10 s on a current core).
# The sheet times are the median of RUNS runs (default 7) each way, taken
# in turn, with the files in the page cache; the computation's the median of
# COMPUTE_RUNS (default 3) each way, in turn. The tool is dynamic,
# so the observer's preload library records its calls inside it without a
# stop. The same tool built static is traced at its calls instead: each is
# two switches between the tool and the observer, and where waking an idle
# processor is slow (a virtual machine) that dominates, so it is also timed
# with both on one processor (taskset), which shows the switches' share.
# Each observed run must list every sheet.
set -eu
build=$(cd "${1:-build}" && pwd)
work=${2:-$(mktemp -d)}
runs=${RUNS:-7}
rounds=${ROUNDS:-8500000000}
files=10000
observe="$build/app/kelt-observe"
tool="$build/bench/kelt_observe_bench_tool"
static="$build/bench/kelt_observe_bench_tool_static"

mkdir -p "$work/sheets"
head -c 3000 /dev/urandom >"$work/block"
i=0
while [ $i -lt $files ]; do
  { cat "$work/block"; printf '%d\r\n' $i; } >"$work/sheets/S$i.1"
  i=$((i + 1))
done

now_ns() { date +%s%N; }
# The wall time in microseconds of running the command, appended to $1.
timed() {
  out=$1
  shift
  start=$(now_ns)
  "$@" >/dev/null
  end=$(now_ns)
  echo $(((end - start) / 1000)) >>"$out"
}
median() {
  sort -n "$1" | sed -n "$((($(grep -c . "$1") + 1) / 2))p"
}
# both COUNT [PREFIX...] -- COMMAND...: COUNT runs of the command alone
# and as many under the observer, taken in turn so that a change in the
# machine's load meets both alike; sets $plain and $observed to their
# median wall times in microseconds.
both() {
  count=$1
  shift
  prefix=
  while [ "$1" != -- ]; do
    prefix="$prefix $1"
    shift
  done
  shift
  : >"$work/plain"
  : >"$work/observed"
  n=0
  while [ $n -lt "$count" ]; do
    # shellcheck disable=SC2086 # the prefix is words
    timed "$work/plain" $prefix "$@"
    # shellcheck disable=SC2086
    timed "$work/observed" $prefix "$observe" "$work/list" "$@"
    n=$((n + 1))
  done
  plain=$(median "$work/plain")
  observed=$(median "$work/observed")
}

# Warm the page cache, and check an observed run sees every sheet.
check_seen() {
  "$observe" "$work/list" "$1" sheets "$work/sheets" $files >/dev/null
  seen=$(grep -c "^R $(basename "$1") $work/sheets/S" "$work/list" || true)
  [ "$seen" -eq $files ] || {
    echo "observed $seen sheets of $files ($1)" >&2
    exit 1
  }
}
"$tool" sheets "$work/sheets" $files >/dev/null
check_seen "$tool"
check_seen "$static"

# sheets LABEL TOOL [taskset -c CPU]
sheets() {
  label=$1
  program=$2
  shift 2
  both "$runs" "$@" -- "$program" sheets "$work/sheets" $files
  calls=$(grep -c . "$work/list")
  echo "$label: unobserved ${plain} us, observed ${observed} us," \
    "ratio $(echo "scale=3; $observed / $plain" | bc)," \
    "$(echo "scale=2; ($observed - $plain) / $files" | bc) us more per sheet" \
    "($calls distinct accesses listed)"
}
sheets "sheets (target <= 1.3)" "$tool"
sheets "static tool's sheets, traced" "$static"
if command -v taskset >/dev/null 2>&1; then
  cpu=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')
  sheets "static tool's sheets, traced, on one processor" "$static" \
    taskset -c "$cpu"
fi

# Taken in turn COMPUTE_RUNS times (default 3): a single 10 s pair is at
# the mercy of whatever else the machine does in those seconds.
both "${COMPUTE_RUNS:-3}" -- "$tool" compute "$rounds"
echo "compute: unobserved ${plain} us, observed ${observed} us," \
  "ratio $(echo "scale=4; $observed / $plain" | bc) (target <= 1.01)"
