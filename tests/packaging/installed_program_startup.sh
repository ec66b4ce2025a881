#!/bin/sh
# The installed program, started from a fresh prefix on a demo installation
# that the installed demo generator writes with the installed stand-in tools:
# it comes up to the idle main window under Xvfb without a message box (so
# it found its help file in the installed data directory, where nothing lies
# beside the program), shows its window icon (the pictures compiled into it),
# opens its help at the contents, and ends with File, Exit.
#
#   installed_program_startup.sh BUILD_DIR
#
# Runs in a process namespace of its own where the machine allows one, so
# that no other "kelt" process counts as a running instance.
set -eu
build=$1

if [ "${KELT_E2E_INSIDE:-}" != 1 ] && unshare -pf --mount-proc true 2>/dev/null; then
  KELT_E2E_INSIDE=1 exec unshare -pf --mount-proc "$0" "$@"
fi
for tool in Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

. "$(dirname "$0")/../support/xvfb-session.sh"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
[ ! -e "$prefix/bin/kelt.HLP" ] || fail "a help file lies beside the installed program"

# The installed generator puts the installed stand-ins, and only those, in
# front of PATH.
eval "$("$prefix/libexec/kelt/kelt-demo" "$work/demo")"
export SDIR KDEV KDEVEPLD PATH
case $PATH in
"$prefix/libexec/kelt/standin:"*) ;;
*) fail "the demo's PATH does not start with the installed stand-ins: $PATH" ;;
esac

start_xvfb

# The program's exit code is written to a file when it ends: waiting for
# that file needs no polling of the process table.
cd "$work"
(
  "$prefix/bin/kelt" >"$work/kelt.log" 2>&1 &
  echo $! >"$work/pid"
  code=0
  wait $! || code=$?
  echo "$code" >"$work/exit"
) &
wait_for 100 test -s "$work/pid" || fail "KELT did not start"
app=$(cat "$work/pid")

# A missing help file is said in a box before any other window.
up() { has_window "Corvat Quillon" || has_window "Corvat Quillon help not available"; }
wait_for 300 up || fail "the main window did not appear"
! has_window "Corvat Quillon help not available" || fail "the help file was not found"
main=$(window "Corvat Quillon")
# Once the program says start-up is over, the checks have written the
# project's files and no other window is up.
wait_ready 300
test -f "$work/demo/projects/demo/ZPF.PRO" || fail "the start-up checks did not run"
unexpected=$(other_titles)
[ -z "$unexpected" ] || fail "unexpected window: $unexpected"
[ ! -s "$work/exit" ] || fail "KELT ended"

# The window icon is the program's own picture, 64 by 64.
xprop -id "$main" _NET_WM_ICON | grep -q 'Icon (64 x 64)' \
  || fail "the main window has no icon: $(xprop -id "$main" _NET_WM_ICON | head -n 2)"

# The desktop entry's StartupWMClass names this window's class, so the task
# bar groups the window under the entry and its icon.
xprop -id "$main" WM_CLASS | grep -q '"kelt"' \
  || fail "the main window's class is not kelt: $(xprop -id "$main" WM_CLASS)"

# Help, Contents opens the installed help file.
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers alt+h
xdotool key --clearmodifiers c
wait_for 100 has_window "Corvat Quillon Help" || fail "Help, Contents showed no help"

# File, Exit ends the program at once.
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers alt+f
xdotool key --clearmodifiers x
wait_for 200 test -s "$work/exit" || fail "File, Exit did not end KELT"
app=
[ "$(cat "$work/exit")" = 0 ] || fail "KELT ended with $(cat "$work/exit")"
echo "installed program started on the demo and found its help"
