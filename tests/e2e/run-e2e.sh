#!/usr/bin/env bash
# Calcul in a real window: starts a private X server, runs the program on
# it, drives it with the keyboard alone as a user would (Alt+C and the
# mnemonic, the dialog's tab order, Space on OK, Esc, Alt+T, Enter on Yes),
# checks the triangle in a screenshot and the exit status.
#   run-e2e.sh PATH/TO/calcul
# Exit status 0 passed, 77 skipped (no X server or tools here), else failed.
set -u
calcul=$1

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

need_tools Xvfb xdotool import convert
start_work
start_xvfb || fail "no X server could be started"
export DISPLAY=$xvfb_display

"$calcul" >"$work/calcul.out" 2>"$work/calcul.err" &
calcul_pid=$!

wait_for_window
# No window manager runs here, so the keyboard focus is given by hand.
xdotool windowfocus --sync "$window" || fail "cannot focus the window"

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

wait_for_exit "$calcul_pid" 100 || fail "calcul still runs after Yes"
calcul_pid=
[[ $exit_status == 0 ]] || fail "calcul ended with status $exit_status"
echo "passed"
