#!/bin/sh
# Installs what is missing, builds KELT and the stand-in tools, writes the demo
# installation under ./demo and starts KELT on it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build
exec "$root/tools/run-demo.sh" "$@"
