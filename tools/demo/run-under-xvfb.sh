#!/usr/bin/env bash
# Runs a program under a private X server on a free display, waits for its
# window, takes a screenshot of the whole screen, then stops the program and
# the server.
#
#   run-under-xvfb.sh [--size WxH] [--title T] [--until CHECK] OUT.png PROGRAM [ARGS...]
#
# Besides OUT.png it writes OUT.png.geometry (the window's X, Y, WIDTH and
# HEIGHT on the screen, shell syntax), OUT.png.out and OUT.png.err (the
# program's output) and OUT.png.exit (its exit code once stopped).
# With --until, screenshots are retaken until `CHECK OUT.png` succeeds (for
# at most 10 s), and the script's result is the check's.
# Exit code 77 when Xvfb, xdotool or ImageMagick is not installed.
set -euo pipefail

size=1280x1024
title='^Calcul$'
check=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --size) size="$2"; shift 2 ;;
    --title) title="$2"; shift 2 ;;
    --until) check="$2"; shift 2 ;;
    *) break ;;
  esac
done
if [[ $# -lt 2 ]]; then
  echo "usage: $0 [--size WxH] [--title T] [--until CHECK] OUT.png PROGRAM [ARGS...]" >&2
  exit 2
fi
out="$1"
shift

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/../../tests/e2e/lib.sh"
need_tools Xvfb xdotool import
start_work

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths="$1"
  shift
  for ((i = 0; i < tenths; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

if ! start_xvfb "$size"; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=$xvfb_display

rm -f "$out" "$out.geometry" "$out.out" "$out.err" "$out.exit"
"$@" >"$out.out" 2>"$out.err" &
# lib.sh's calcul_pid, whatever the program: ended at exit if it still runs.
calcul_pid=$!

window=""
find_window() {
  window="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n1)"
  [[ -n "$window" ]] || ! kill -0 "$calcul_pid" 2>/dev/null
}
wait_for 100 find_window || true
if [[ -z "$window" ]]; then
  echo "no visible window titled $title appeared" >&2
  cat "$out.err" >&2
  exit 1
fi
xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=' >"$out.geometry"

shoot() { import -window root "$out" 2>>"$work/import.log"; }
result=0
if [[ -n "$check" ]]; then
  # The window is mapped with its first frame, but the server may still be
  # drawing it: look again until the picture is right.
  check_once() { shoot && "$check" "$out" >"$work/check.log" 2>&1; }
  if ! wait_for 100 check_once; then
    result=1
    cat "$work/check.log" >&2
  fi
else
  sleep 0.5
  shoot
fi

# Asked to end, the program quits as when its window is closed.
kill -TERM "$calcul_pid" 2>/dev/null || true
status=0
if wait_for 50 bash -c "! kill -0 $calcul_pid 2>/dev/null"; then
  wait "$calcul_pid" || status=$?
else
  echo "the program did not end when asked; killed" >&2
  kill -KILL "$calcul_pid" 2>/dev/null || true
  wait "$calcul_pid" || status=$?
fi
calcul_pid=""
echo "$status" >"$out.exit"
if [[ "$status" -ne 0 ]]; then
  echo "the program ended with status $status" >&2
  cat "$out.err" >&2
  [[ "$result" -ne 0 ]] || result=1
fi
exit "$result"
