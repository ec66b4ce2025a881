#!/bin/sh
# Bringing the board up to date on a large project: 5 000 schematic sheets
# holding 1 GB, on the demo installation with the stand-in tools.
#   bench/update-bench.sh [build-dir] [work-dir]
# Prints two figures:
#   - what `kelt --update --dry-run` costs beyond the program's start-up with
#     nothing changed (stamps only, no file is read; target: at most 50 ms).
#     Start-up is the same dry run on the demo project with its own sheets.
#   - with every sheet touched but unchanged (every file is read and
#     hashed), the hashing speed against `xxhsum -H3` on the same files in
#     the same run (target: at least 0.8 times).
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
rm -rf demo small
"$build/tools/kelt-demo" "$work/demo" >env.sh
. ./env.sh
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export KELT_STANDIN_JOURNAL="$work/journal"
ln -sf "$build/standin-bin/runTsim.bat" "$SDIR/runTsim.bat"
project="$work/demo/projects/demo"
printf 'timing\r\n' >"$project/qdlba.qdl"
printf 'translation\r\n' >"$project/COUNTER.QZB"
touch -d '-1 hour' "$project/COUNTER.QZB"
cp -r "$project" "$work/small"

# The sheets: random bytes, each file its own.
head -c "$size" /dev/urandom >"$work/block"
i=0
while [ $i -lt $files ]; do
  { cat "$work/block"; printf '%d\r\n' $i; } >"$project/SCH/S$i.1"
  i=$((i + 1))
done
# Stamped well before the first update, as sheets edited earlier are.
find "$project/SCH" -type f -exec touch -d '-1 hour' {} +

now_ms() { date +%s%N | cut -c1-13; }
# The median time in ms of running the command $runs times.
median() {
  : >"$work/times"
  n=0
  while [ $n -lt $runs ]; do
    start=$(now_ms)
    "$@" >/dev/null 2>&1 || true
    end=$(now_ms)
    echo $((end - start)) >>"$work/times"
    n=$((n + 1))
  done
  sort -n "$work/times" | sed -n "$(((runs + 1) / 2))p"
}

"$kelt" --update --project "$work/small" >/dev/null 2>&1
"$kelt" --update --project "$project" >/dev/null 2>&1
"$kelt" --update --dry-run --project "$project" >/dev/null 2>&1 || {
  echo "update-bench: the project is not up to date after an update" >&2
  exit 1
}

startup=$(median "$kelt" --update --dry-run --project "$work/small")
unchanged=$(median "$kelt" --update --dry-run --project "$project")
echo "dry run, nothing changed: $unchanged ms; start-up (demo project): $startup ms; beyond start-up: $((unchanged - startup)) ms (target <= 50)"

find "$project/SCH" -type f -exec touch {} +
touched=$(median "$kelt" --update --dry-run --project "$project")
xxh=$(median sh -c "find '$project/SCH' -type f -print0 | xargs -0 xxhsum -H3")
bytes=$(find "$project/SCH" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
awk -v b="$bytes" -v t="$touched" -v u="$unchanged" -v x="$xxh" 'BEGIN {
  hashing = t - u; if (hashing < 1) hashing = 1
  printf "dry run, all touched: %d ms (%d ms of it hashing %.0f MB: %.0f MB/s)\n", t, hashing, b / 1e6, b / 1e3 / hashing
  printf "xxhsum -H3 on the same files: %d ms (%.0f MB/s)\n", x, b / 1e3 / x
  printf "hashing speed: %.2f x xxhsum -H3 (target >= 0.8)\n", x / hashing
}'
