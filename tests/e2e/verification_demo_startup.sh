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

. "$(dirname "$0")/../support/xvfb-session.sh"

eval "$("$demo_program" "$work/demo")"
export SDIR KDEV KDEVEPLD PATH

start_xvfb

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
    # The Flow Status pane comes up beside the main window.
    if [ -n "$title" ] && [ "$title" != "Corvat Quillon" ] && [ "$title" != "Flow Status" ]; then
      fail "unexpected window: $title"
    fi
  done
  n=$((n + 1))
  sleep 0.1
done
echo "demo start-up clean"
