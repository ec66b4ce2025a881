#!/bin/sh
# Start-up of the real program on a fresh demo installation under Xvfb: the
# checks prepare the project (devfam.dat, ZPF.PRO), the main window comes up
# and no other window (message box, report) follows; KELT keeps running.
#
#   verification_demo_startup.sh KELT KELT_DEMO
#
# Other programs whose names contain "kelt" (test programs running beside
# this one) would trip the single-instance check, so the test runs in a
# process namespace of its own where the machine allows one.
set -eu
kelt=$1
demo_program=$2

if [ "${KELT_E2E_INSIDE:-}" != 1 ] && unshare -pf --mount-proc true 2>/dev/null; then
  KELT_E2E_INSIDE=1 exec unshare -pf --mount-proc "$0" "$@"
fi

work=$(mktemp -d)
xvfb=
wm=
app=
cleanup() {
  if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi
  if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi
  # Xvfb removes its lock file on the way out: let it, before the process
  # namespace (if any) takes everything down with it.
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/kelt.log" ] && cat "$work/kelt.log" >&2; exit 1; }

# Waits up to $1 tenths of a second for the command to succeed.
wait_for() {
  limit=$1; shift
  n=0
  until "$@"; do
    n=$((n + 1))
    [ "$n" -ge "$limit" ] && return 1
    sleep 0.1
  done
}

eval "$("$demo_program" "$work/demo")"
export SDIR KDEV KDEVEPLD PATH

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
wait_for 100 test -s "$work/display" || fail "Xvfb did not start"
DISPLAY=:$(cat "$work/display")
export DISPLAY
# With KELT_E2E_WINDOW_MANAGER set (openbox), a window manager runs on the
# server, ready once it has run its start-up command.
if [ -n "${KELT_E2E_WINDOW_MANAGER:-}" ]; then
  "$KELT_E2E_WINDOW_MANAGER" --startup "touch $work/wm-ready" >/dev/null 2>&1 &
  wm=$!
  wait_for 200 test -f "$work/wm-ready" || fail "$KELT_E2E_WINDOW_MANAGER did not start"
fi
# KELT must draw on this display, whatever platform the caller asked for.
unset QT_QPA_PLATFORM

cd "$work"
"$kelt" >"$work/kelt.log" 2>&1 &
app=$!

project="$work/demo/projects/demo"
wait_for 300 test -f "$project/ZPF.PRO" || fail "ZPF.PRO was not copied into the project"
test -f "$work/demo/sdir/devfam.dat" || fail "devfam.dat was not written"
wait_for 100 sh -c 'xdotool search --onlyvisible --name "^Corvat Quillon\$" >/dev/null 2>&1' \
  || fail "the main window did not appear"

# No window other than the main one may appear once the checks ran: watch
# for a while (a box would follow the checks at once).
n=0
while [ "$n" -lt 30 ]; do
  kill -0 "$app" 2>/dev/null || fail "KELT ended"
  # KELT's own windows: a window manager shows some of its own.
  for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    title=$(xdotool getwindowname "$w" 2>/dev/null || true)
    if [ -n "$title" ] && [ "$title" != "Corvat Quillon" ]; then
      fail "unexpected window: $title"
    fi
  done
  n=$((n + 1))
  sleep 0.1
done
echo "demo start-up clean"
