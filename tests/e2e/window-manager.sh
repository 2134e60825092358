#!/usr/bin/env bash
# Calcul under a real window manager (openbox by default, or icewm or
# fluxbox, through start_wm): the window is managed (listed in _NET_CLIENT_LIST), its class is the one the desktop
# entry's StartupWMClass names, so that launchers and taskbars match the two,
# and each way the window manager closes it (Alt+F4, its key binding, and
# wmctrl's close request) ends the program by its quit path: exit status 0,
# nothing on stderr.
#   window-manager.sh PATH/TO/calcul PATH/TO/calcul.desktop [openbox|icewm|fluxbox]
# Exit status 0 passed, 77 skipped (no X server, window manager or tools here), else failed.
set -u
calcul=$1
desktop_entry=$2
wm=${3:-openbox}

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

need_tools Xvfb "$wm" xprop xdotool wmctrl
start_work
start_xvfb || fail "no X server could be started"
start_wm "$wm" || fail "$wm did not start: $(tail -c 300 "$work/wm.log")"
export DISPLAY=$xvfb_display
# Under the sanitizers, LeakSanitizer lists the suppressions it used on
# standard error at exit: not the program's output.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"

wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")
[[ -n $wm_class ]] || fail "the desktop entry names no StartupWMClass"

# How: the keys that the window manager binds to closing the active
# window, or a close request to the window manager for the window.
for how in "key alt+F4" "wmctrl -c"; do
  "$calcul" >/dev/null 2>"$work/calcul.err" &
  calcul_pid=$!
  wait_for_window
  id=$(printf '0x%x' "$window")

  managed_ids=
  for _ in $(seq 50); do
    managed_ids=$(xprop -root _NET_CLIENT_LIST 2>/dev/null)
    [[ $managed_ids == *"$id"* ]] && break
    sleep 0.1
  done
  [[ $managed_ids == *"$id"* ]] || fail "[$how] $wm does not manage the window: $managed_ids"
  class=$(xprop -id "$window" WM_CLASS)
  [[ $class == *", \"$wm_class\"" ]] || fail "[$how] the window's class is not $wm_class: $class"

  # Each of these gives the focus to a new window; the close keys go to the active one.
  active=
  for _ in $(seq 50); do
    active=$(xdotool getactivewindow 2>/dev/null)
    [[ $active == "$window" ]] && break
    sleep 0.1
  done
  [[ $active == "$window" ]] || fail "[$how] $wm did not activate the window (active: ${active:-none})"
  sleep 0.3

  case $how in
    "key alt+F4") xdotool key alt+F4 ;;
    "wmctrl -c") wmctrl -i -c "$id" ;;
  esac
  wait_for_exit "$calcul_pid" 50 || fail "[$how] calcul still runs 5 s after the window manager closed it"
  calcul_pid=
  [[ $exit_status == 0 ]] || fail "[$how] calcul ended with status $exit_status"
  [[ -s $work/calcul.err ]] && fail "[$how] calcul wrote on stderr"
done
kill -0 "$wm_pid" 2>/dev/null || fail "$wm ended during the test"
echo passed
