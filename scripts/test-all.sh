#!/bin/sh
# Installs what is missing, builds KELT twice (plain, and with the address
# and undefined-behaviour sanitizers) and runs every test in both builds,
# after a short run of each file-reader fuzzer; ends with the list of tests
# that failed their first run.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

"$root/scripts/build.sh" build
"$root/scripts/build.sh" build-sanitize -DKELT_SANITIZE=ON -DKELT_BENCHMARKS=OFF
# The file readers' fuzzers need clang's libFuzzer: a third tree builds only
# them (address and undefined sanitizers on) and runs each for a few seconds.
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$root/build-fuzz" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELT_BENCHMARKS=OFF
fuzzers="kelt_fuzz_qmdevs kelt_fuzz_partlist kelt_fuzz_sketcher kelt_fuzz_zpfpro \
  kelt_fuzz_projectlist kelt_fuzz_profile kelt_fuzz_keltini kelt_fuzz_log \
  kelt_fuzz_zpfgen kelt_fuzz_devfam kelt_fuzz_stepfacts kelt_fuzz_figures \
  kelt_fuzz_slurm kelt_fuzz_lockfile"
# shellcheck disable=SC2086
cmake --build "$root/build-fuzz" --parallel "$(nproc)" --target $fuzzers

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The end-to-end tests (CTest label e2e) drive real windows on a real X
# server (and a window manager); on a loaded machine an event can come
# later than a test waits for. Such a test that fails is run once more and
# counts as failed only if it fails again; every other test counts at its
# first run. Every test that needed a rerun is listed at the end, so a
# fault that shows only now and then stays in sight.
#
# With KELT_E2E_REQUIRED=1 (the CI run sets it) an end-to-end test that
# cannot run (no Xvfb, no xdotool) fails instead of skipping, and a skipped
# one fails the run: a green run has run them all.
log=$(mktemp)
trap 'rm -f "$log" "$log.run" "$log.failed"' EXIT

# run_ctest tree unit|e2e [ctest args...]: one build tree's tests; what
# failed at first goes to $log.
run_ctest() {
  tree=$1
  kind=$2
  shift 2
  rm -f "$log.failed"
  { ctest --test-dir "$root/$tree" --output-on-failure --timeout 300 \
      --parallel 2 "$@" || touch "$log.failed"; } 2>&1 | tee "$log.run"
  rc=0
  [ -f "$log.failed" ] && rc=1
  sh "$root/scripts/ctest-first-failures.sh" "$tree" "$log.run" >>"$log"
  skipped=$(sed -n '/^The following tests did not run:/,/^$/p' "$log.run")
  if [ "$kind" = e2e ] && [ "${KELT_E2E_REQUIRED:-}" = 1 ] &&
    [ -n "$skipped" ]; then
    echo "KELT_E2E_REQUIRED=1: every end-to-end test must run, these did not:"
    echo "$skipped"
    rc=1
  fi
  rm -f "$log.run" "$log.failed"
  return $rc
}

status=0
echo "=== fuzzers ==="
ctest --test-dir "$root/build-fuzz" -R '^fuzz_' --output-on-failure || status=1
for tree in build-sanitize build; do
  echo "=== $tree: unit and widget tests ==="
  run_ctest "$tree" unit -LE e2e || status=1
  echo "=== $tree: end-to-end tests ==="
  run_ctest "$tree" e2e -L e2e --repeat until-pass:2 || status=1
done
if [ -s "$log" ]; then
  echo "=== tests that failed their first run (reruns: end-to-end only) ==="
  cat "$log"
fi
exit $status
