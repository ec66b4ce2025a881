#!/bin/sh
# Restoring a step's products from the result cache against copying them
# and hashing the copies, MB megabytes in all (default 1 GB), from the local
# store and from the test nginx on loopback (tests/support/nginx-cache.sh).
#
# The stores: eight files of MB/8 each put in a store and read back, blob
# by blob, checked (kelt_cache_restore_bench), beside `cp` + `sha256sum` of
# the same files.
#
# The step: `kelt --update` on the demo project, whose make tool (the
# stand-in, told OUTPUT_BYTES) writes a bitstream of MB megabytes. After one
# real run, run after run the bitstream is removed and `kelt --update`
# restores the implementation: the judge, the key, the record, the products
# copied and checked through the file layer, the restored facts kept. Its
# start-up (`kelt --update --dry-run` on a copy of the project with small
# products) is taken off; beside it, in the same run, `cp` of the products
# the step restored + `sha256sum` of the copies. From nginx the local store
# is emptied before each run, and the run is timed twice: as the designer
# has it (KELT then keeps the hit in the local store and waits for that
# before it ends) and with the local copy left out (a local cap below the
# hit's size), which is the restore alone.
#
# The page cache is warm for all. RUNS (default 5) runs of each; medians.
#
#   bench/cache-restore-bench.sh [build-dir] [work-dir] [MB]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=${2:-$(mktemp -d)}
mb=${3:-1024}
bench="$build/bench/kelt_cache_restore_bench"
[ -x "$bench" ] || {
  echo "build $bench first" >&2
  exit 2
}
mkdir -p "$work/src"
runs=${RUNS:-5}
nginx_cache="$here/../tests/support/nginx-cache.sh"
trap 'sh "$nginx_cache" stop "$work/nginx" >/dev/null 2>&1 || true; rm -rf "$work/src" "$work/cp" "$work/local" "$work/out-local" "$work/out-http" "$work/nginx" "$work/step"' EXIT

each=$((mb / 8))
files=""
for i in 1 2 3 4 5 6 7 8; do
  head -c "$((each * 1024 * 1024))" /dev/urandom >"$work/src/product$i.bin"
  files="$files $work/src/product$i.bin"
done
# Warm the page cache for everyone alike.
cat $files >/dev/null

now() { date +%s.%N; }

mkdir -p "$work/cp"
start=$(now)
# shellcheck disable=SC2086
cp $files "$work/cp/"
sha256sum "$work"/cp/* >/dev/null
baseline=$(echo "$(now) - $start" | bc)

# shellcheck disable=SC2086
local_line=$("$bench" local "$work/local" - "$work/out-local" $files)

url=$(sh "$nginx_cache" start "$work/nginx" | sed -n 's/^URL=//p')
# shellcheck disable=SC2086
http_line=$("$bench" http "${url}basic/bench/" "$work/nginx/basic-credentials" \
  "$work/out-http" $files)

restore() { echo "$1" | sed 's/.*restore //'; }
put() { echo "$1" | sed 's/put \([^ ]*\).*/\1/'; }
printf '%-34s %8s %8s\n' "$mb MB in 8 files" "seconds" "beyond"
printf '%-34s %8.3f\n' "cp + sha256sum" "$baseline"
printf '%-34s %8.3f %8.3f\n' "restore from the local store" \
  "$(restore "$local_line")" "$(echo "$(restore "$local_line") - $baseline" | bc)"
printf '%-34s %8.3f %8.3f\n' "restore from nginx on loopback" \
  "$(restore "$http_line")" "$(echo "$(restore "$http_line") - $baseline" | bc)"
printf '%-34s %8.3f\n' "(store into the local store)" "$(put "$local_line")"
printf '%-34s %8.3f\n' "(upload to nginx)" "$(put "$http_line")"

# The step.
step="$work/step"
rm -rf "$step"
mkdir -p "$step"
"$build/tools/kelt-demo" "$step/demo" >"$step/env.sh"
. "$step/env.sh"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM KELT_CACHE
kelt="$build/app/kelt"
export XDG_CACHE_HOME="$step/xdg"
export KELT_STANDIN_JOURNAL="$step/journal"
ln -sf "$build/standin-bin/runTsim.bat" "$SDIR/runTsim.bat"
project="$step/demo/projects/demo"
cp -r "$project" "$step/small"
ini="$project/KELT.INI"
cp "$ini" "$step/KELT.INI.plain"
# The copy with small products keeps nothing in the store the step is
# restored from.
KELT_CACHE=off "$kelt" --update --project "$step/small" >/dev/null 2>&1

ms() { date +%s%N | cut -c1-13; }
# The median of the numbers in a file.
median() { sort -n "$1" | sed -n "$(((runs + 1) / 2))p"; }
# The products of the implementation's record, which a restore writes: the
# bitstream, the translation and the timing data.
products="COUNTER.bit COUNTER.QZB qdlba.qdl"
# One run: `prepare`, then kelt --update timed, then cp + sha256sum of the
# products it restored timed; the times go to $step/kelt, $step/base and
# their difference less start-up to $step/beyond.
one_run() {
  $1
  start=$(ms)
  "$kelt" --update --project "$project" >"$step/last.out" 2>"$step/last.err" || true
  end=$(ms)
  grep -q "implement: restored from $2" "$step/last.err" || {
    echo "cache-restore-bench: the implementation was not restored from $2:" >&2
    cat "$step/last.err" >&2
    exit 1
  }
  rm -rf "$work/cp"
  mkdir -p "$work/cp"
  cstart=$(ms)
  (cd "$project" && cp $products "$work/cp/")
  sha256sum "$work"/cp/* >/dev/null
  cend=$(ms)
  echo $((end - start)) >>"$step/kelt"
  echo $((cend - cstart)) >>"$step/base"
  echo $((end - start - startup - (cend - cstart))) >>"$step/beyond"
}
# Runs `one_run` $runs times; prints "kelt base beyond" medians (ms).
measure() {
  : >"$step/kelt"
  : >"$step/base"
  : >"$step/beyond"
  n=0
  while [ $n -lt "$runs" ]; do
    one_run "$1" "$2"
    n=$((n + 1))
  done
  echo "$(median "$step/kelt") $(median "$step/base") $(median "$step/beyond")"
}
: >"$step/times"
n=0
while [ $n -lt "$runs" ]; do
  start=$(ms)
  KELT_CACHE=off "$kelt" --update --dry-run --project "$step/small" \
    >/dev/null 2>&1 || true
  echo $(($(ms) - start)) >>"$step/times"
  n=$((n + 1))
done
startup=$(median "$step/times")

export KELT_STANDIN_QBUILD_OUTPUT_BYTES=$((mb * 1024 * 1024))
"$kelt" --update --project "$project" >/dev/null 2>&1
[ "$(wc -c <"$project/COUNTER.bit")" -eq $((mb * 1024 * 1024)) ] || {
  echo "cache-restore-bench: the make tool did not write $mb MB" >&2
  exit 1
}
drop_product() { rm -f "$project/COUNTER.bit"; }
local_step=$(measure drop_product "the local cache")

# The team cache: one real run uploads the step (the local store emptied,
# so that it runs), then each restore starts with an empty local store.
export KELT_CACHE="${url}basic/step/"
{
  cat "$step/KELT.INI.plain"
  printf '[cache]\r\nWritable=1\r\nTokenFile=%s\r\n' "$work/nginx/basic-credentials"
} >"$ini"
rm -rf "$XDG_CACHE_HOME/kelt"
drop_product
"$kelt" --update --project "$project" >/dev/null 2>&1
cp "$step/KELT.INI.plain" "$ini"
drop_both() {
  rm -rf "$XDG_CACHE_HOME/kelt"
  drop_product
}
team_step=$(measure drop_both "the team cache")
{
  cat "$step/KELT.INI.plain"
  printf '[cache]\r\nMaxSize=1M\r\n'
} >"$ini"
team_alone=$(measure drop_both "the team cache")
cp "$step/KELT.INI.plain" "$ini"

field() { echo "$1" | cut -d' ' -f"$2"; }
echo
printf '%-48s %8s %8s %8s\n' "the step, $mb MB of products (ms, medians)" \
  "kelt" "cp+sha" "beyond"
printf '%-48s %8s\n' "kelt start-up (--dry-run, small products)" "$startup"
for row in "restored from the local store:$local_step" \
  "restored from nginx, kept locally as well:$team_step" \
  "restored from nginx, restore alone:$team_alone"; do
  times=${row#*:}
  printf '%-48s %8s %8s %8s\n' "${row%%:*}" "$(field "$times" 1)" \
    "$(field "$times" 2)" "$(field "$times" 3)"
done
echo "(beyond: kelt less start-up less cp + sha256sum, run by run; target <= 1000)"
