#!/bin/sh
# Builds KELT, writes the demo installation into ./demo (a fresh copy each
# time) and starts KELT on it with the stand-in tools on PATH.
#
#   tools/run-demo.sh [kelt arguments]
#
# BUILD_DIR chooses the build directory (default: build), DEMO_DIR where the
# demo goes (default: demo), both relative to the repository.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-build}
demo=${DEMO_DIR:-demo}
cd "$root"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build" --target kelt kelt-demo kelt-standin

env_snippet=$("$build/tools/kelt-demo" "$demo")
eval "$env_snippet"
export SDIR KDEV KDEVEPLD PATH
printf '%s\n' "$env_snippet"
exec "$build/app/kelt" "$@"
