#!/bin/sh
# The statements' cost on a large project: 5 000 schematic sheets holding
# 1 GB, on the demo installation with the stand-in tools.
#   bench/provenance-bench.sh [build-dir] [work-dir]
# Prints two figures:
#   - what writing the netlist's statement (funcsim: its inputs are every
#     sheet) adds at the step's end when no input changed since the last
#     run (every digest is taken from the run record's facts; target: at
#     most 50 ms), measured in the program's own set-up by
#     kelt_provenance_bench on the facts a real `kelt --update` left. The
#     tools are not observed here (KELT_OBSERVE=0), so the step's inputs are
#     its rule's, all 5 000 sheets, not the few the stand-in netlister opens;
#   - the digests (XXH3 and SHA-256 from one read) of all 5 000 files as
#     new, against `sha256sum` of the same files in the same run (target:
#     at least 0.8 times its speed).
# Each time is the median of several runs with the files in the page cache.
set -eu
build=$(cd "${1:-build}" && pwd)
work=${2:-$(mktemp -d)}
runs=${RUNS:-7}
kelt="$build/app/kelt"
bench="$build/bench/kelt_provenance_bench"
files=5000
size=209715 # bytes per sheet: 5 000 of them make 1 GB

mkdir -p "$work"
work=$(cd "$work" && pwd)
cd "$work"
rm -rf demo
"$build/tools/kelt-demo" "$work/demo" >env.sh
. ./env.sh
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_CONFIG_HOME="$work/config"
unset KELT_SIGNING_KEY
export KELT_OBSERVE=0
ln -sf "$build/standin-bin/runTsim.bat" "$SDIR/runTsim.bat"
project="$work/demo/projects/demo"

# The sheets: random bytes, each file its own.
head -c "$size" /dev/urandom >"$work/block"
i=0
while [ $i -lt $files ]; do
  { cat "$work/block"; printf '%d\r\n' $i; } >"$project/SCH/S$i.1"
  i=$((i + 1))
done
find "$project/SCH" -type f -exec touch -d '-1 hour' {} +
find "$project/SCH" -type f -name 'S*.1' >"$work/sheets"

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

"$kelt" --update --project "$project" >/dev/null 2>&1 || {
  echo "provenance-bench: the update failed" >&2
  exit 1
}
listed=$(python3 -c 'import base64,json,sys; s=json.loads(base64.b64decode(json.load(open(sys.argv[1]))["payload"])); print(len(s["predicate"]["buildDefinition"]["resolvedDependencies"]))' \
  "$project/snl.log.intoto.jsonl")
statement=$("$bench" statement "$project" "" funcsim snl.log "$runs")
echo "statement at the netlist's end, nothing changed ($listed dependencies listed): $statement (target <= 50)"

cat $(cat "$work/sheets") >/dev/null
digests=$("$bench" digest "$work/sheets" "$runs" | cut -d' ' -f1)
sha=$(median sh -c "xargs -d '\n' sha256sum <'$work/sheets'")
bytes=$(xargs -d '\n' stat -c %s <"$work/sheets" | awk '{s += $1} END {print s}')
awk -v b="$bytes" -v d="$digests" -v x="$sha" 'BEGIN {
  if (d < 1) d = 1
  printf "digests of %.0f MB, all new: %.0f ms (%.0f MB/s)\n", b / 1e6, d, b / 1e3 / d
  printf "sha256sum on the same files: %d ms (%.0f MB/s)\n", x, b / 1e3 / x
  printf "digest speed: %.2f x sha256sum (target >= 0.8)\n", x / d
}'
# The digests take several files at a time; sha256sum with as many at once
# is the fairer second figure.
cores=$(nproc)
shap=$(median sh -c "xargs -d '\n' -P $cores -n 64 sha256sum <'$work/sheets'")
awk -v d="$digests" -v x="$shap" -v c="$cores" 'BEGIN {
  if (d < 1) d = 1
  printf "sha256sum, %d at a time: %d ms; digest speed: %.2f x that\n", c, x, x / d
}'
