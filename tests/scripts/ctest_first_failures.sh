#!/bin/sh
# The list of tests that failed their first run, made from a CTest output
# with reruns (--repeat until-pass:2): each test that failed at first is
# listed once with how its rerun went; passed and skipped tests are not;
# names with blanks and dots, and every kind of failure, come through whole.
#
#   ctest_first_failures.sh CTEST_FIRST_FAILURES_SCRIPT
set -eu
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/output" <<'OUT'
Test project /build
      Start 12: Flaky.PassesOnItsRerun
 1/6 Test #12: Flaky.PassesOnItsRerun ............***Failed    1.20 sec
boom
      Start 12: Flaky.PassesOnItsRerun
     Test #12: Flaky.PassesOnItsRerun ............   Passed    0.90 sec
      Start 3: Broken.FailsTwice
 2/6 Test  #3: Broken.FailsTwice .................***Failed    0.01 sec
     Test  #3: Broken.FailsTwice .................***Failed    0.01 sec
 3/6 Test #40: Rows/Keys.Arrive/Busy  # GetParam() = Busy.openbox ...***Timeout 120.05 sec
     Test #40: Rows/Keys.Arrive/Busy  # GetParam() = Busy.openbox ...   Passed    3.10 sec
 4/6 Test #41: Crashes.Once ......................***Exception: SegFault  0.02 sec
 5/6 Test  #7: Fine.AtOnce .......................   Passed    0.10 sec
 6/6 Test  #8: Skips.WithoutXvfb .................***Skipped   0.00 sec

67% tests passed, 2 tests failed out of 6
OUT

cat >"$work/expected" <<'EXPECTED'
tree: Broken.FailsTwice: Failed, Failed again
tree: Flaky.PassesOnItsRerun: Failed, passed on its rerun
tree: Rows/Keys.Arrive/Busy  # GetParam() = Busy.openbox: Timeout, passed on its rerun
tree: Crashes.Once: Exception: SegFault, not rerun
EXPECTED

sh "$script" tree "$work/output" >"$work/listed"
if ! diff -u "$work/expected" "$work/listed"; then
  echo "FAIL: the list of first-run failures differs" >&2
  exit 1
fi
: >"$work/clean"
echo " 1/1 Test #1: Fine ....   Passed    0.10 sec" >"$work/clean"
[ -z "$(sh "$script" tree "$work/clean")" ] || { echo "FAIL: a clean run lists tests" >&2; exit 1; }
echo "first-run failures listed"
