#!/usr/bin/env bash
# Calcul in a real window: starts a private X server, runs the program on
# it, drives it with the keyboard alone as a user would (Alt+C and the
# mnemonic, the dialog's tab order, Space on OK, Esc, Alt+T, Enter on Yes),
# checks the triangle in a screenshot and the exit status.
#   run-e2e.sh PATH/TO/calcul
# Exit status 0 passed, 77 skipped (no X server or tools here), else failed.
set -u
calcul=$1

for tool in Xvfb xdotool xdpyinfo import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=
calcul_pid=
cleanup() {
  [[ -n $calcul_pid ]] && kill "$calcul_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  [[ -f $work/calcul.err ]] && sed 's/^/calcul: /' "$work/calcul.err" >&2
  exit 1
}

# The server picks a free display itself and tells us which (-displayfd),
# so tests running side by side never meet on one.
start_server() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local n
  for _ in $(seq 100); do
    n=$(head -n 1 "$work/display" 2>/dev/null)
    if [[ -n $n ]] && xdpyinfo -display ":$n" >/dev/null 2>&1; then
      export DISPLAY=:$n
      return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
start_server || fail "no X server could be started"

"$calcul" >"$work/calcul.out" 2>"$work/calcul.err" &
calcul_pid=$!

window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Calcul$' 2>/dev/null | head -n 1)
  [[ -n $window ]] && break
  kill -0 "$calcul_pid" 2>/dev/null || fail "calcul ended before showing its window"
  sleep 0.1
done
[[ -n $window ]] || fail "no window appeared"
# No window manager runs here, so the keyboard focus is given by hand.
xdotool windowfocus --sync "$window" || fail "cannot focus the window"

# Each step is followed by a pause so the program has taken it before the next.
keys() {
  local k
  for k in "$@"; do
    xdotool key --clearmodifiers "$k"
    sleep 0.3
  done
}

keys alt+c h                  # "~Calcul" -> "~Hypoténuse": the dialog opens, the focus in X
keys 3 Tab 4                  # X = 3, Y = 4
keys Tab Tab Tab space        # past "Termine" and "Aide" to OK, and press it
sleep 0.5

import -window "$window" "$work/shot.png" || fail "no screenshot"
# The window shows the 640 × 480 desktop at a whole scale; desktop pixel
# (x, y), origin lower left, is at (x·s, (479 − y)·s) in the picture.
width=$(convert "$work/shot.png" -format '%w' info:)
scale=$((width / 640))
(( scale >= 1 )) || fail "the window is $width pixels wide"
pixel() {
  convert "$work/shot.png" -format "%[hex:u.p{$(($1 * scale)),$(((479 - $2) * scale))}]" info:
}
# The trace window's client starts at desktop (402, 112): the triangle's
# corners (10, 12), (107, 12), (107, 140), a point of its hypotenuse, and
# white inside it.
for p in "412 124" "509 124" "509 252" "484 219"; do
  # shellcheck disable=SC2086
  [[ $(pixel $p) == 000000 ]] || { cp "$work/shot.png" /tmp/calcul-e2e-failed.png; fail "no line at $p (screenshot kept in /tmp/calcul-e2e-failed.png)"; }
done
[[ $(pixel 482 142) == FFFFFF ]] || fail "the triangle is not white inside"

keys Escape                   # closes the dialog; the trace window stays
keys alt+t                    # "~Termine": the question
keys Return                   # Yes, the default button

status=
for _ in $(seq 100); do
  if ! kill -0 "$calcul_pid" 2>/dev/null; then
    wait "$calcul_pid"
    status=$?
    calcul_pid=
    break
  fi
  sleep 0.1
done
[[ -n $status ]] || fail "calcul still runs after Yes"
[[ $status == 0 ]] || fail "calcul ended with status $status"
echo "passed"
