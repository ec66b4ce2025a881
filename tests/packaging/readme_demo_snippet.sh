#!/bin/sh
# The README's command that tries the installed program on the demo, run as
# written in a shell whose PATH holds only the system directories (the
# prefix's bin is not on it) and without a display: the installed program
# must be the one that answers (it says its window needs a display), not the
# shell ("kelt: not found").
#
#   readme_demo_snippet.sh SOURCE_DIR BUILD_DIR
set -eu
source=$1
build=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The README installs into ~/.local.
home="$work/home"
cmake --install "$build" --prefix "$home/.local" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log" >&2; echo "FAIL: cmake --install failed" >&2; exit 1; }

snippet=$(grep -E '^    eval .*kelt-demo ~/kelt-demo' "$source/README.md" | sed 's/^    //')
[ -n "$snippet" ] || { echo "FAIL: no demo command in the README" >&2; exit 1; }

code=0
env -i HOME="$home" PATH=/usr/bin:/bin sh -c "$snippet" >"$work/out" 2>"$work/err" || code=$?
if [ "$code" -ne 2 ] || ! grep -q 'kelt: the window needs a display' "$work/err"; then
  echo "FAIL: the README's command did not reach the installed program (exit $code):" >&2
  cat "$work/err" >&2
  exit 1
fi
echo "README demo command reaches the installed program"
