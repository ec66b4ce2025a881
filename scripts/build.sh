#!/bin/sh
# Configures and builds one build tree: scripts/build.sh <dir> [cmake args...]
set -eu
dir=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELT_WERROR=ON "$@"
cmake --build "$root/$dir" --parallel "$(nproc)"
