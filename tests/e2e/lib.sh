# What the end-to-end scripts share; each sources it after `set -u`:
#   source "$(dirname "$0")/lib.sh"
# Skipping (77) when a tool is missing, a private work folder with the
# processes started for the test ended at exit, a private X server, the
# program's window, keys, and waiting for the program to end. The program's
# standard error is expected in $work/calcul.err, which fail shows, and its
# process id in calcul_pid while it may still run.

# Set by the functions below for the scripts to read; the program's process
# id is the script's to set.
# shellcheck shell=bash disable=SC2034
work=
xvfb_display=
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
  [[ -n $calcul_pid ]] && kill "$calcul_pid" 2>/dev/null
  local i
  for ((i = ${#servers[@]} - 1; i >= 0; i--)); do
    kill "${servers[i]}" 2>/dev/null && wait "${servers[i]}" 2>/dev/null
  done
  rm -rf "$work"
}

# stop_at_exit PID: a server started in the background, ended and reaped at exit.
stop_at_exit() {
  servers+=("$1")
}

# fail MESSAGE: says why on standard error, with what the program wrote
# there, and ends the test as failed.
fail() {
  echo "FAILED: $*" >&2
  [[ -s $work/calcul.err ]] && sed 's/^/calcul: /' "$work/calcul.err" >&2
  exit 1
}

# start_xvfb: a private X server, its display in xvfb_display once it
# answers; status 1 when it does not within 10 s. The server picks a free
# display itself and tells us which (-displayfd), so tests running side by
# side never meet on one.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  local pid=$! n _
  stop_at_exit "$pid"
  for _ in $(seq 100); do
    n=$(head -n 1 "$work/display" 2>/dev/null)
    if [[ -n $n ]] && xdpyinfo -display ":$n" >/dev/null 2>&1; then
      xvfb_display=:$n
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# wait_for_window: the program's visible main window in $window, within 10 s;
# fails the test when the program ends first or no window comes.
wait_for_window() {
  window=
  local _
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Calcul$' 2>/dev/null | head -n 1)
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
      wait "$1"
      exit_status=$?
      return 0
    fi
    sleep 0.1
  done
  return 1
}
