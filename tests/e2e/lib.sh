# What the scripts that run the program on a private X server share (the
# end-to-end tests, the platform's and the package's scripts, the demo's
# runner, the benchmarks); each sources it after `set -u`:
#   source "$(dirname "$0")/lib.sh"
# Skipping (77) when a tool is missing, a private work folder with the
# processes started for the test ended at exit, a private X server and a
# window manager on it, the program's window, keys, and waiting for the
# program to end. The program's standard error is expected in
# $work/calcul.err, which fail shows, and its process id in calcul_pid while
# it may still run. Safe under `set -e` too.

# Set by the functions below for the scripts to read; the program's process
# id is the script's to set.
# shellcheck shell=bash disable=SC2034
work=
xvfb_display=
xvfb_pid=
wm_pid=
wm_name=
window=
exit_status=
calcul_pid=
servers=()

# need_tools TOOL...: exit 77 (skipped) at the first one not installed.
need_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
}

# start_work: the work folder in $work, removed at exit once the program
# (calcul_pid) and every server (stop_at_exit) have been ended, the servers
# in the reverse of the order they were started.
start_work() {
  work=$(mktemp -d)
  trap cleanup EXIT
}

cleanup() {
  if [[ -n $calcul_pid ]]; then kill "$calcul_pid" 2>/dev/null || true; fi
  local i
  for ((i = ${#servers[@]} - 1; i >= 0; i--)); do
    end_process "${servers[i]}"
  done
  rm -rf "$work"
}

# stop_at_exit PID: a server started in the background, ended and reaped at exit.
stop_at_exit() {
  servers+=("$1")
}

# end_process PID: ends now, by its id, a process handed to stop_at_exit,
# reaps it, and drops it from what is ended at exit. SIGKILL follows when
# SIGTERM has not ended it within 2 s: fluxbox's SIGTERM handler makes X
# requests and hangs when the signal lands during one of its own.
end_process() {
  if kill "$1" 2>/dev/null; then
    local _
    for _ in $(seq 20); do
      kill -0 "$1" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
  local kept=() p
  for p in "${servers[@]}"; do
    [[ $p == "$1" ]] || kept+=("$p")
  done
  servers=("${kept[@]}")
  return 0
}

# fail MESSAGE: says why on standard error, with what the program wrote
# there, and ends the test as failed.
fail() {
  echo "FAILED: $*" >&2
  [[ -s $work/calcul.err ]] && sed 's/^/calcul: /' "$work/calcul.err" >&2
  exit 1
}

# start_xvfb [WIDTHxHEIGHT]: a private X server with one screen of that size
# (1024x768 by default) at 24 bits, its display in xvfb_display and its
# process in xvfb_pid once it answers; status 1 when it does not within
# 10 s. The server picks a free display itself and tells us which
# (-displayfd, written once it accepts connections), so tests running side
# by side never meet on one. The flags are those of the C++ programs'
# XvfbServer (tests/support): a black root, no reset when the last client
# leaves, the server's built-in fonts only.
# shellcheck disable=SC2120  # the size is optional
start_xvfb() {
  local size=${1:-1024x768} n='' _
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -br -noreset -fp built-ins \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  stop_at_exit "$xvfb_pid"
  for _ in $(seq 100); do
    n=$(head -n 1 "$work/display" 2>/dev/null || true)
    if [[ -n $n ]]; then
      xvfb_display=:$n
      return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# stop_xvfb: ends the server of start_xvfb, and the window manager on it,
# for a script that wants a fresh one.
stop_xvfb() {
  stop_wm
  if [[ -n $xvfb_pid ]]; then end_process "$xvfb_pid"; fi
  xvfb_pid=
  xvfb_display=
}

# managed: whether a window manager manages $xvfb_display. EWMH's test: the
# root window names, in _NET_SUPPORTING_WM_CHECK, a window that names itself
# there; a name left by a window manager that has gone does not count.
managed() {
  local named self
  named=$(xprop -display "$xvfb_display" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null |
    sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p' || true)
  [[ -n $named ]] || return 1
  self=$(xprop -display "$xvfb_display" -id "$named" _NET_SUPPORTING_WM_CHECK 2>/dev/null |
    sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p' || true)
  [[ $self == "$named" ]]
}

# start_wm [NAME]: the window manager NAME (openbox by default, icewm or
# fluxbox; needs it and xprop) on $xvfb_display, its process in wm_pid and
# its name in wm_name, once it manages the screen; status 1 when it ends, or
# does not get there within 10 s, and 2 for a name it does not know. Its
# output goes to $work/wm.log. Icewm and fluxbox get a home of their own in
# the work folder, so that nothing in the user's changes what the tests see:
# icewm the preferences of tests/support/icewm-preferences (its private
# folder named by ICEWM_PRIVCFG), fluxbox an overlay that keeps its style
# from setting a wallpaper (that would start fbsetbg, and xmessage when no
# image viewer is installed: a window of a third program that takes the
# focus).
start_wm() {
  local name=${1:-openbox} _
  case $name in
    openbox)
      DISPLAY=$xvfb_display openbox --sm-disable </dev/null >"$work/wm.log" 2>&1 &
      ;;
    icewm)
      mkdir -p "$work/wm-home/.icewm"
      cp "$(dirname "${BASH_SOURCE[0]}")/../support/icewm-preferences" "$work/wm-home/.icewm/preferences"
      HOME=$work/wm-home ICEWM_PRIVCFG=$work/wm-home/.icewm DISPLAY=$xvfb_display icewm </dev/null \
        >"$work/wm.log" 2>&1 &
      ;;
    fluxbox)
      mkdir -p "$work/wm-home/.fluxbox"
      printf 'background: none\n' >"$work/wm-home/.fluxbox/overlay"
      HOME=$work/wm-home DISPLAY=$xvfb_display fluxbox </dev/null >"$work/wm.log" 2>&1 &
      ;;
    *)
      echo "start_wm: no window manager called $name" >"$work/wm.log"
      return 2
      ;;
  esac
  wm_pid=$!
  wm_name=$name
  stop_at_exit "$wm_pid"
  for _ in $(seq 100); do
    managed && return 0
    kill -0 "$wm_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# stop_wm: ends the window manager of start_wm by its process id.
stop_wm() {
  if [[ -n $wm_pid ]]; then end_process "$wm_pid"; fi
  wm_pid=
  wm_name=
}

# wait_for_window: the program's visible main window in $window, within 10 s;
# fails the test when the program ends first or no window comes.
wait_for_window() {
  window=
  local _
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Calcul$' 2>/dev/null | head -n 1 || true)
    [[ -n $window ]] && return 0
    kill -0 "$calcul_pid" 2>/dev/null || fail "calcul ended before showing its window"
    sleep 0.1
  done
  fail "no window appeared"
}

# keys KEY...: each key to the focused window, each followed by a pause so
# the program has taken it before the next.
keys() {
  local k
  for k in "$@"; do
    xdotool key --clearmodifiers "$k"
    sleep 0.3
  done
}

# wait_for_exit PID TENTHS: gives PID, a child of this shell, up to TENTHS
# tenths of a second to end. Status 0 and its exit status in exit_status
# when it has ended, else status 1 and exit_status empty.
wait_for_exit() {
  exit_status=
  local _
  for _ in $(seq "$2"); do
    if ! kill -0 "$1" 2>/dev/null; then
      exit_status=0
      wait "$1" || exit_status=$?
      return 0
    fi
    sleep 0.1
  done
  return 1
}
