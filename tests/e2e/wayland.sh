#!/usr/bin/env bash
# Calcul in a Wayland session without X: with no X display the program
# loads its SDL module, which reaches the compositor. Weston runs nested in a
# private Xvfb (its headless back-end offers no seat, and SDL 2.26 cannot
# start without one), and its output is read from the X server: the desktop
# must be shown there, SDL and the Wayland client library mapped, and SIGTERM
# must end the program by its quit path (exit 0, nothing on stderr).
#   wayland.sh PATH/TO/calcul
# Exit status 0 passed, 77 skipped (no Weston or X tools here), else failed.
set -u
calcul=$1

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

need_tools Xvfb weston import convert
start_work
chmod 700 "$work"
start_xvfb || fail "no X server could be started"
x_display=$xvfb_display

export XDG_RUNTIME_DIR=$work
DISPLAY=$x_display weston --backend=x11-backend.so --use-pixman --socket=calcul-e2e --idle-time=0 \
  --width=1024 --height=768 >"$work/weston.log" 2>&1 &
weston_pid=$!
stop_at_exit "$weston_pid"
for _ in $(seq 100); do
  [[ -S $work/calcul-e2e ]] && break
  kill -0 "$weston_pid" 2>/dev/null || fail "weston did not start: $(tail -c 300 "$work/weston.log")"
  sleep 0.1
done
[[ -S $work/calcul-e2e ]] || fail "weston made no socket"

# Under the sanitizers: the GL driver that SDL loads for Wayland and the
# Wayland libraries keep allocations to the end, partly in driver modules
# unloaded by then, which no suppression can name; leaks are not looked for
# here (the X11 runs look for them).
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" env -u DISPLAY WAYLAND_DISPLAY=calcul-e2e "$calcul" \
  >/dev/null 2>"$work/calcul.err" &
calcul_pid=$!

# The desktop's colour fills most of a 640 × 480 area of weston's output.
shown=0
for _ in $(seq 50); do
  kill -0 "$calcul_pid" 2>/dev/null || fail "calcul ended on Wayland"
  DISPLAY=$x_display import -window root "$work/shot.png" 2>/dev/null
  shown=$(convert "$work/shot.png" -fill black +opaque '#408080' -fill white -opaque '#408080' \
    -format '%[fx:int(mean*w*h)]' info: 2>/dev/null)
  (( ${shown:-0} > 640 * 480 / 2 )) && break
  sleep 0.2
done
(( ${shown:-0} > 640 * 480 / 2 )) || {
  cp "$work/shot.png" /tmp/calcul-wayland-failed.png 2>/dev/null
  fail "the desktop is not shown ($shown pixels of its colour; /tmp/calcul-wayland-failed.png)"
}

maps=$(awk '{print $6}' "/proc/$calcul_pid/maps" | sort -u)
grep -q 'calcul-sdl.so' <<<"$maps" || fail "the SDL module is not loaded"
grep -q 'libwayland-client' <<<"$maps" || fail "SDL did not reach the compositor"

kill -TERM "$calcul_pid"
wait_for_exit "$calcul_pid" 50 && calcul_pid=
[[ $exit_status == 0 ]] || fail "calcul ended with status ${exit_status:-none} after SIGTERM"
[[ -s $work/calcul.err ]] && fail "calcul wrote on stderr"
echo passed
