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
# The sheet times are the median of RUNS runs (default 7) with the files in
# the page cache; the computation runs once each way. Each observed file call
# is two switches between the tool and the observer: where waking an idle
# processor is slow (a virtual machine), that dominates, so the sheets are
# also timed with both on one processor (taskset), which shows the switches'
# share.
set -eu
build=$(cd "${1:-build}" && pwd)
work=${2:-$(mktemp -d)}
runs=${RUNS:-7}
rounds=${ROUNDS:-8500000000}
files=10000
observe="$build/app/kelt-observe"
tool="$build/bench/kelt_observe_bench_tool"

mkdir -p "$work/sheets"
head -c 3000 /dev/urandom >"$work/block"
i=0
while [ $i -lt $files ]; do
  { cat "$work/block"; printf '%d\r\n' $i; } >"$work/sheets/S$i.1"
  i=$((i + 1))
done

now_ns() { date +%s%N; }
# The median wall time in microseconds of running the command $runs times.
median() {
  : >"$work/times"
  n=0
  while [ $n -lt "$1" ]; do
    start=$(now_ns)
    shift_args_run "$@"
    end=$(now_ns)
    echo $(((end - start) / 1000)) >>"$work/times"
    n=$((n + 1))
  done
  sort -n "$work/times" | sed -n "$((($1 + 1) / 2))p"
}
shift_args_run() {
  shift
  "$@" >/dev/null
}

# Warm the page cache, and check the observed run sees every sheet.
"$tool" sheets "$work/sheets" $files >/dev/null
"$observe" "$work/list" "$tool" sheets "$work/sheets" $files >/dev/null
seen=$(grep -c "^R kelt_observe_bench_tool $work/sheets/S" "$work/list" || true)
[ "$seen" -eq $files ] || { echo "observed $seen sheets of $files" >&2; exit 1; }

plain=$(median "$runs" "$tool" sheets "$work/sheets" $files)
observed=$(median "$runs" "$observe" "$work/list" "$tool" sheets "$work/sheets" $files)
calls=$(grep -c . "$work/list")
echo "sheets: unobserved ${plain} us, observed ${observed} us," \
  "ratio $(echo "scale=3; $observed / $plain" | bc) (target <= 1.3)," \
  "$(echo "scale=2; ($observed - $plain) / $files" | bc) us more per sheet" \
  "($calls distinct accesses listed)"
if command -v taskset >/dev/null 2>&1; then
  cpu=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')
  plain=$(median "$runs" taskset -c "$cpu" "$tool" sheets "$work/sheets" $files)
  observed=$(median "$runs" taskset -c "$cpu" "$observe" "$work/list" "$tool" \
    sheets "$work/sheets" $files)
  echo "sheets on one processor: unobserved ${plain} us, observed" \
    "${observed} us, ratio $(echo "scale=3; $observed / $plain" | bc)," \
    "$(echo "scale=2; ($observed - $plain) / $files" | bc) us more per sheet"
fi

plain=$(median 1 "$tool" compute "$rounds")
observed=$(median 1 "$observe" "$work/list" "$tool" compute "$rounds")
echo "compute: unobserved ${plain} us, observed ${observed} us," \
  "ratio $(echo "scale=4; $observed / $plain" | bc) (target <= 1.01)"
