#!/bin/sh
# Exploring 16 variants of a stand-in implementation that takes about one
# second (the make tool told to run that long), 4 at once, on this computer
# and on a one-node Slurm cluster started for the purpose, beside one plain
# `kelt --run implement` of the same project. Prints the three times, the
# limits they are held to (local: 4 x one + 2 s, Slurm: 4 x one + 5 s) and
# KELT's own cost per variant as the program reports it (making the copies,
# submitting, collecting the results) and all the time beyond 4 rounds of
# one plain run (which includes the scheduler's own delays).
#
#   bench/explore-bench.sh [BUILD_DIR] [SECONDS]
#
# Needs root for the cluster (tests/support/slurm-cluster.sh).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-1}
work=$(mktemp -d)
cluster="$work/slurm"
cleanup() {
  sh "$root/tests/support/slurm-cluster.sh" stop "$cluster" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

eval "$("$build/tools/kelt-demo" "$work/demo")"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
project="$work/demo/projects/demo"
export KELT_STANDIN_QBUILD_CLOSE_AFTER_SECONDS="$seconds"
kelt="$build/app/kelt"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# One plain run first: the project's profile is set up by it, as in use.
"$kelt" --run implement --project "$project" >/dev/null 2>&1
start=$(now)
"$kelt" --run implement --project "$project" >/dev/null 2>&1
one=$(elapsed "$start" "$(now)")

explore() { # engine
  start=$(now)
  "$kelt" --explore --placement 1-4 --routing 1-4 --slots 4 --engine "$1" \
    --project "$project" >"$work/$1.out" 2>"$work/$1.err" ||
    { cat "$work/$1.err" >&2; exit 1; }
  elapsed "$start" "$(now)"
}

# "kelt: own time: copies C s, submitting S s, collecting R s"
own() { # engine field
  sed -n "s/^kelt: own time: copies \([0-9.]*\) s, submitting \([0-9.]*\) s, collecting \([0-9.]*\) s/\\$2/p" "$work/$1.err"
}

local_time=$(explore local)

sh "$root/tests/support/slurm-cluster.sh" start "$cluster" >/dev/null
export SLURM_CONF="$cluster/slurm.conf"
slurm_time=$(explore slurm)

report() { # engine time limit_extra
  awk -v name="$1" -v t="$2" -v extra="$3" -v one="$one" \
    -v copy="$(own "$1" 1)" -v submit="$(own "$1" 2)" -v collect="$(own "$1" 3)" 'BEGIN {
    limit = 4 * one + extra
    printf "%-6s 16 variants in %6.2f s (limit %6.2f s: %s)\n", name, t, limit,
      t <= limit ? "within" : "OVER"
    printf "       per variant: copy %.1f ms, submit %.1f ms, collect %.1f ms; beyond 4 rounds of one run: %.1f ms\n",
      copy * 1000 / 16, submit * 1000 / 16, collect * 1000 / 16,
      (t - 4 * one) * 1000 / 16
  }'
}
printf 'one plain implement: %6.2f s (make tool %s s)\n' "$one" "$seconds"
report local "$local_time" 2
report slurm "$slurm_time" 5
