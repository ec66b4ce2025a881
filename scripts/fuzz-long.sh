#!/bin/sh
# Runs every file reader's fuzzer for a while, one process per reader in
# parallel, under the address and undefined-behaviour sanitizers. Each keeps
# its corpus between runs (fuzz-corpus/<reader>, seeded from the test data)
# and uses the dictionary tests/data/fuzz-dict/<reader>.dict. Ends with a
# table of executions, coverage and crashes per reader; exits non-zero when
# any reader crashed, leaked or broke one of its checks.
#
#   scripts/fuzz-long.sh [seconds per reader, default 600] [reader...]
#
# KELT_FUZZ_CORPUS moves the kept corpora; KELT_FUZZ_BUILD the clang tree.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
[ $# -gt 0 ] && shift
readers=${*:-"qmdevs partlist devfam sketcher zpfpro zpfgen projectlist profile keltini log stepfacts figures slurm lockfile"}
build=${KELT_FUZZ_BUILD:-$root/build-fuzz}
corpus=${KELT_FUZZ_CORPUS:-$root/fuzz-corpus}
out=$build/fuzz-long
case $seconds in
'' | *[!0-9]*) echo "fuzz-long.sh: seconds must be a number" >&2; exit 2 ;;
esac

seeds_of() {
  case $1 in
  qmdevs | partlist | devfam | sketcher | zpfpro) echo "$root/tests/data/entry/fuzz/$1" ;;
  projectlist) echo "$root/tests/data/verify/fuzz/$1" ;;
  profile | keltini) echo "$root/tests/data/project/fuzz/$1" ;;
  zpfgen) echo "$root/tests/data/implement/fuzz/$1" ;;
  log) echo "$root/tests/data/core/fuzz/$1" ;;
  stepfacts) echo "$root/tests/data/record/fuzz/$1" ;;
  figures | slurm) echo "$root/tests/data/explore/fuzz/$1" ;;
  lockfile) echo "$root/tests/data/project/fuzz/$1" ;;
  *) echo "fuzz-long.sh: no reader called $1" >&2; exit 2 ;;
  esac
}

targets=
for reader in $readers; do
  seeds_of "$reader" >/dev/null
  targets="$targets kelt_fuzz_$reader"
done

# The same clang tree as the test command's short run.
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELT_BENCHMARKS=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" --parallel "$(nproc)" --target $targets

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

mkdir -p "$out"
pids=
for reader in $readers; do
  mkdir -p "$corpus/$reader" "$out/$reader"
  rm -f "$out/$reader"/crash-* "$out/$reader"/leak-* "$out/$reader"/timeout-* \
    "$out/$reader"/oom-*
  program=$(find "$build/tests" -type f -name "kelt_fuzz_$reader" | head -n 1)
  # New inputs go to the first directory (the kept corpus); the seeds are
  # only read.
  "$program" -max_total_time="$seconds" -max_len=4096 \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -dict="$root/tests/data/fuzz-dict/$reader.dict" \
    -artifact_prefix="$out/$reader/" \
    "$corpus/$reader" "$(seeds_of "$reader")" >"$out/$reader.log" 2>&1 &
  pids="$pids $!"
done

status=0
for pid in $pids; do
  wait "$pid" || status=1
done

printf '%-12s %12s %8s %8s %8s %s\n' reader executions cov ft corpus crashes
for reader in $readers; do
  log=$out/$reader.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  # The last status line ("#N DONE cov: C ft: F corp: K/...") has the
  # coverage counters.
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
  ft=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
  units=$(find "$corpus/$reader" -type f | wc -l)
  crashes=$(find "$out/$reader" -type f | wc -l)
  printf '%-12s %12s %8s %8s %8s %s\n' "$reader" "${execs:-?}" "${cov:-?}" \
    "${ft:-?}" "$units" "$crashes"
  [ "$crashes" -eq 0 ] || status=1
done
echo "logs and crash inputs: $out"
exit $status
