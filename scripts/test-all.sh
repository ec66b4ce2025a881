#!/bin/sh
# Installs what is missing, builds KELT twice (plain, and with the address
# and undefined-behaviour sanitizers) and runs every test in both builds.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

"$root/scripts/build.sh" build
"$root/scripts/build.sh" build-sanitize -DKELT_SANITIZE=ON -DKELT_BENCHMARKS=OFF

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
echo "=== sanitizer build ==="
ctest --test-dir "$root/build-sanitize" --output-on-failure --timeout 300 \
  --parallel 2 || status=1
echo "=== plain build ==="
ctest --test-dir "$root/build" --output-on-failure --timeout 300 \
  --parallel 2 || status=1
exit $status
