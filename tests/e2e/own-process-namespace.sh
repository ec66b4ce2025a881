#!/bin/sh
# Runs a test in a PID namespace of its own (with its own /proc), so that the
# program's count of running instances sees only what the test started. Where
# namespaces are not allowed the test runs as it is.
if unshare --pid --fork --mount-proc true 2>/dev/null; then
  exec unshare --pid --fork --mount-proc sh -c '"$@"; exit $?' sh "$@"
fi
exec "$@"
