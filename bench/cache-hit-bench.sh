#!/bin/sh
# How long a result-cache hit takes to be decided on a project of 5 000
# unchanged schematic sheets (1 GB), on the demo installation with the
# stand-in tools. The project is brought up to date once (its results kept
# in the local store); then, run after run, the implementation's product is
# removed and `kelt --update` finds the step out of date, computes its key
# over the 5 000 sheets, finds the record and restores the product without
# starting the make tool. Start-up is `kelt --update --dry-run` on the demo
# project with its own few sheets. Target: at most 50 ms beyond start-up.
#   bench/cache-hit-bench.sh [build-dir] [work-dir]
# Each time is the median of several runs with the files in the page cache.
set -eu
build=$(cd "${1:-build}" && pwd)
work=${2:-$(mktemp -d)}
runs=${RUNS:-7}
kelt="$build/app/kelt"
files=5000
size=209715 # bytes per sheet: 5 000 of them make 1 GB

mkdir -p "$work"
cd "$work"
rm -rf demo small cache
"$build/tools/kelt-demo" "$work/demo" >env.sh
. ./env.sh
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM KELT_CACHE
export XDG_CACHE_HOME="$work/cache"
export KELT_STANDIN_JOURNAL="$work/journal"
ln -sf "$build/standin-bin/runTsim.bat" "$SDIR/runTsim.bat"
project="$work/demo/projects/demo"
printf 'timing\r\n' >"$project/qdlba.qdl"
printf 'translation\r\n' >"$project/COUNTER.QZB"
touch -d '-1 hour' "$project/COUNTER.QZB"
cp -r "$project" "$work/small"

head -c "$size" /dev/urandom >"$work/block"
i=0
while [ $i -lt $files ]; do
  { cat "$work/block"; printf '%d\r\n' $i; } >"$project/SCH/S$i.1"
  i=$((i + 1))
done
find "$project/SCH" -type f -exec touch -d '-1 hour' {} +

now_ms() { date +%s%N | cut -c1-13; }
median() {
  sort -n "$work/times" | sed -n "$(((runs + 1) / 2))p"
}
# Times the command $runs times, after `prepare` each time.
measure() {
  prepare=$1
  shift
  : >"$work/times"
  n=0
  while [ $n -lt $runs ]; do
    $prepare
    start=$(now_ms)
    "$@" >"$work/last.out" 2>"$work/last.err" || true
    end=$(now_ms)
    echo $((end - start)) >>"$work/times"
    n=$((n + 1))
  done
  median
}
nothing() { :; }
drop_product() { rm -f "$project/COUNTER.bit"; }

"$kelt" --update --project "$work/small" >/dev/null 2>&1
"$kelt" --update --project "$project" >/dev/null 2>&1
"$kelt" --update --dry-run --project "$project" >/dev/null 2>&1 || {
  echo "cache-hit-bench: the project is not up to date after an update" >&2
  exit 1
}

startup=$(measure nothing "$kelt" --update --dry-run --project "$work/small")
qbuilds=$(grep -c qbuild "$KELT_STANDIN_JOURNAL" 2>/dev/null || echo 0)
hit=$(measure drop_product "$kelt" --update --project "$project")
grep -q "implement: restored from the local cache" "$work/last.err" || {
  echo "cache-hit-bench: the implementation was not restored:" >&2
  cat "$work/last.err" >&2
  exit 1
}
[ "$(grep -c qbuild "$KELT_STANDIN_JOURNAL")" = "$qbuilds" ] || {
  echo "cache-hit-bench: the make tool ran" >&2
  exit 1
}
echo "hit over $files unchanged sheets: $hit ms; start-up (demo project): $startup ms; beyond start-up: $((hit - startup)) ms (target <= 50)"
echo "all runs (ms): $(tr '\n' ' ' <"$work/times")"
