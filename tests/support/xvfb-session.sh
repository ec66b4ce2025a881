# Shared by the shell-script end-to-end tests: a work directory removed on
# exit, a private Xvfb, and the small waits and window lookups the scripts
# use. Sourced after the script has entered its own process namespace.
#
#   . "$(dirname "$0")/../support/xvfb-session.sh"
#   start_xvfb            # sets and exports DISPLAY; with
#                         # KELT_E2E_WINDOW_MANAGER (openbox) that window
#                         # manager runs on the server too
#   app=...               # the pid of the program under test, ended on exit
#   wait_ready 300        # until the program says its start-up is over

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

# The program tells through this file when its start-up is over.
KELT_READY_FILE="$work/ready"
export KELT_READY_FILE

# Waits up to $1 tenths of a second until the program ($app) has said that
# its start-up is over; fails at once when it ended first.
wait_ready() {
  limit=$1
  n=0
  until grep -q '^ready' "$KELT_READY_FILE" 2>/dev/null; do
    if [ -n "$app" ] && ! kill -0 "$app" 2>/dev/null; then
      fail "KELT ended during start-up"
    fi
    n=$((n + 1))
    [ "$n" -ge "$limit" ] && fail "start-up did not end; windows: $(titles)"
    sleep 0.1
  done
}

# The titles of the program's ($app) visible titled windows but the main
# one, one a line (a window manager shows windows of its own).
other_titles() {
  for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    title=$(xdotool getwindowname "$w" 2>/dev/null || true)
    # The Flow Status pane comes up beside the main window.
    if [ -n "$title" ] && [ "$title" != "Corvat Quillon" ] &&
      [ "$title" != "Flow Status" ]; then
      echo "$title"
    fi
  done
}
titles() { xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' ';'; }

# The visible window whose whole title is $1, if any.
window() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}
has_window() { [ -n "$(window "$1")" ]; }

# A private X server; KELT must draw on it, whatever platform the caller
# asked for. With KELT_E2E_WINDOW_MANAGER set (openbox), a window manager
# runs on the server, ready once it has run its start-up command.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb=$!
  wait_for 100 test -s "$work/display" || fail "Xvfb did not start"
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
  # The window manager is ready once it has run its start-up command.
  if [ -n "${KELT_E2E_WINDOW_MANAGER:-}" ]; then
    "$KELT_E2E_WINDOW_MANAGER" --startup "touch $work/wm-ready" >/dev/null 2>&1 &
    wm=$!
    wait_for 200 test -f "$work/wm-ready" || fail "$KELT_E2E_WINDOW_MANAGER did not start"
  fi
  unset QT_QPA_PLATFORM
}
