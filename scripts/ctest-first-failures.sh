#!/bin/sh
# The tests of a CTest output that failed their first run, one a line:
# "TREE: name: Failed, passed on its rerun" (or "..., Failed again", or
# "..., not rerun"). A test's first run is the line with the "n/m" count
# in front, a rerun's (--repeat until-pass) has none. In the order of the
# test numbers.
#
#   ctest-first-failures.sh TREE CTEST_OUTPUT_FILE
set -eu
awk -v tree="$1" '
  match($0, /Test +#[0-9]+: /) {
    head = substr($0, 1, RSTART - 1)
    number = substr($0, RSTART, RLENGTH)
    gsub(/[^0-9]/, "", number)
    rest = substr($0, RSTART + RLENGTH)
    if (!match(rest, / +[0-9.]+ sec *$/)) next
    body = substr(rest, 1, RSTART - 1)
    if (!match(body, / \.+(\*\*\*| +)[A-Za-z][A-Za-z: ]*[A-Za-z]$/)) next
    name = substr(body, 1, RSTART - 1)
    result = substr(body, RSTART)
    sub(/^ \.+(\*\*\*)? */, "", result)
    if (head ~ /[0-9]+\/[0-9]+/) {
      if (result != "Passed" && result != "Skipped" && result != "Not Run") {
        names[number] = name
        first[number] = result
      }
    } else {
      rerun[number] = result
    }
  }
  END {
    for (number in names) {
      how = "not rerun"
      if (number in rerun)
        how = rerun[number] == "Passed" ? "passed on its rerun" \
                                        : rerun[number] " again"
      print number "\t" tree ": " names[number] ": " first[number] ", " how
    }
  }' "$2" | sort -n | cut -f 2-
