#!/bin/sh
# Installs what is missing, builds KELT twice (plain, and with the address
# and undefined-behaviour sanitizers) and runs every test in both builds,
# after a short run of each file-reader fuzzer.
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
  kelt_fuzz_zpfgen kelt_fuzz_devfam"
# shellcheck disable=SC2086
cmake --build "$root/build-fuzz" --parallel "$(nproc)" --target $fuzzers

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The end-to-end tests drive real windows on a real X server (and a window
# manager); on a loaded machine an event can come later than a test waits
# for. A test that fails is run once more and counts as failed only if it
# fails again; CTest's output still lists the first failure.
retry="--repeat until-pass:2"

status=0
echo "=== fuzzers ==="
ctest --test-dir "$root/build-fuzz" -R '^fuzz_' --output-on-failure || status=1
echo "=== sanitizer build ==="
# shellcheck disable=SC2086
ctest --test-dir "$root/build-sanitize" --output-on-failure --timeout 300 \
  --parallel 2 $retry || status=1
echo "=== plain build ==="
# shellcheck disable=SC2086
ctest --test-dir "$root/build" --output-on-failure --timeout 300 \
  --parallel 2 $retry || status=1
exit $status
