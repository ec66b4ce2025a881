#!/bin/sh
# Start-up of the real program on a fresh demo installation under Xvfb: the
# checks prepare the project (devfam.dat, ZPF.PRO), the main window comes up
# and, once the program says start-up is over, no other window (message
# box, report) is up; KELT keeps running.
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
wait_ready 300
test -f "$project/ZPF.PRO" || fail "ZPF.PRO was not copied into the project"
test -f "$work/demo/sdir/devfam.dat" || fail "devfam.dat was not written"
has_window "Corvat Quillon" || fail "the main window is not up"
# Start-up is over: no window other than the main one is up (a box from the
# checks would have held start-up), and KELT goes on running.
unexpected=$(other_titles)
[ -z "$unexpected" ] || fail "unexpected window: $unexpected"
kill -0 "$app" 2>/dev/null || fail "KELT ended"
echo "demo start-up clean"
