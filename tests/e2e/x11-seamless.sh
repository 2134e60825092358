#!/usr/bin/env bash
# Calcul's windows on the desktop of a real window manager (openbox, through
# start_wm) on a 1920 × 1080 screen, each an X window of its own at scale 2:
#  * the main window lands where the program puts it (70,100 from the lower
#    left, 500 × 300: root 140,280, 1000 × 600), undecorated, and the box of
#    CALCUL_DESKTOP=box stays as it was;
#  * each window's pixels, as the screen shows them, are the headless
#    session's pixels of the same state at twice the size;
#  * a pull-down opens above another program's window and a click on that
#    program closes it;
#  * every way of ending (Termine → Oui, Alt+F4 through the window manager,
#    xdotool windowclose, SIGTERM, a close request refused while the dialog
#    is open and then granted) ends with exit status 0, nothing on stderr,
#    and no window of ours left.
#   x11-seamless.sh PATH/TO/calcul PATH/TO/calcul-session
# Exit status 0 passed, 77 skipped (no X server, window manager or tools here), else failed.
set -u
calcul=$1
session=$2
wm=${3:-openbox}

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

need_tools Xvfb "$wm" xprop xdotool xwininfo wmctrl import convert compare xlogo
start_work
start_xvfb 1920x1080 || fail "no X server could be started"
start_wm "$wm" || fail "$wm did not start: $(tail -c 300 "$work/wm.log")"
export DISPLAY=$xvfb_display
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"

# geometry ID: "X,Y WxH" of the window on the root.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x "," y " " w "x" h}'
}

# ours: the program's windows on the screen (mapped), as ids.
ours() {
  xdotool search --onlyvisible --pid "$calcul_pid" 2>/dev/null || true
}

# window_named NAME: the first visible window of ours with that name, in $found.
window_named() {
  found=
  local _
  for _ in $(seq 50); do
    found=$(xdotool search --onlyvisible --pid "$calcul_pid" --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [[ -n $found ]] && return 0
    sleep 0.1
  done
  fail "no window named $1 appeared"
}

# click X Y: the button held a tenth of a second, as a hand clicks.
click() {
  xdotool mousemove "$1" "$2" mousedown 1
  sleep 0.1
  xdotool mouseup 1
  sleep 0.4
}

start_calcul() {
  "$calcul" >/dev/null 2>"$work/calcul.err" &
  calcul_pid=$!
  wait_for_window
  sleep 0.5
}

# ends_cleanly HOW: the program ends within 5 s, with status 0, nothing on
# stderr, and nothing of it left on the screen.
ends_cleanly() {
  wait_for_exit "$calcul_pid" 50 || fail "[$1] calcul still runs 5 s later"
  local pid=$calcul_pid
  calcul_pid=
  [[ $exit_status == 0 ]] || fail "[$1] calcul ended with status $exit_status"
  [[ -s $work/calcul.err ]] && fail "[$1] calcul wrote on stderr"
  local left
  left=$(xdotool search --pid "$pid" 2>/dev/null || true)
  [[ -z $left ]] || fail "[$1] windows of calcul are left: $left"
}

# same_pixels NAME X Y W H REF.png LX LY: the root's W × H pixels at X,Y
# equal the headless shot's LX,LY (from its top left) at twice the size.
same_pixels() {
  import -window root -crop "$4x$5+$2+$3" +repage "$work/$1-x11.png"
  convert "$6" -crop "$(($4 / 2))x$(($5 / 2))+$7+$8" +repage -scale 200% "$work/$1-ref.png"
  local differ
  differ=$(compare -metric AE "$work/$1-x11.png" "$work/$1-ref.png" null: 2>&1) || true
  if [[ $differ != 0 ]]; then
    [[ -n ${CALCUL_KEEP_SHOTS:-} ]] && cp "$work/$1-x11.png" "$work/$1-ref.png" "$CALCUL_KEEP_SHOTS"
    fail "[$1] $differ pixels differ from the headless rendering"
  fi
}

# --- the headless rendering of the states looked at ----------------------
cat >"$work/road.script" <<EOF
shot "$work/start.png"
menu "~Calcul" "~Hypoténuse"
type "3"
focus 207
type "4"
press 230
shot "$work/dialog.png"
EOF
"$session" <"$work/road.script" >/dev/null 2>&1
# "Calcul" in the menu bar clicked: its pull-down open.
printf 'click 100 366\nshot "%s"\n' "$work/pulldown.png" | "$session" >/dev/null 2>&1
[[ -s $work/start.png && -s $work/dialog.png && -s $work/pulldown.png ]] ||
  fail "the headless session wrote no shots"

# --- placement, pixels, and the pull-down over another program -----------
start_calcul
main=$window
[[ $(geometry "$main") == "140,280 1000x600" ]] || fail "the main window lies at $(geometry "$main")"
xprop -id "$main" _MOTIF_WM_HINTS | grep -q '0x2, 0x0' || fail "the main window is decorated"
# The boxed desktop's 640 × 480 puts the main window 80 rows from its top.
same_pixels main 140 280 1000 600 "$work/start.png" 70 80

# Another program's window where the pull-down will open.
xlogo -geometry 400x300+200+360 2>/dev/null &
xlogo_pid=$!
stop_at_exit "$xlogo_pid"
sleep 1
xdotool search --onlyvisible --class xlogo >/dev/null || fail "xlogo did not show"
click 200 347  # "Calcul" in the menu bar
menu_windows=$(ours | wc -l)
[[ $menu_windows == 2 ]] || fail "the pull-down did not open ($menu_windows windows)"
pulldown=$(ours | grep -v "^$main\$")
[[ $(geometry "$pulldown") == "152,368 196x88" ]] || fail "the pull-down lies at $(geometry "$pulldown")"
# All of it is seen, over xlogo, which has the focus.
same_pixels pulldown 152 368 196 88 "$work/pulldown.png" 76 124
click 500 600  # on xlogo: closes the menu
[[ $(ours | wc -l) == 1 ]] || fail "a click on another program left the pull-down open"
end_process "$xlogo_pid"

# The dialog after a calculation: all of it, and the main window's part
# that it does not cover (right of x = 318 on the layer).
click 200 347
click 245 391  # "Hypoténuse"
for _ in $(seq 50); do
  [[ $(ours | wc -l) == 2 ]] && break
  sleep 0.1
done
xdotool type 3
xdotool key Tab
xdotool type 4
sleep 0.3
click 402 950  # OK
dialog=$(ours | grep -v "^$main\$" | head -n 1)
[[ $(geometry "$dialog") == "12,664 624x400" ]] || fail "the dialog lies at $(geometry "$dialog")"
same_pixels dialog 12 664 624 400 "$work/dialog.png" 6 272
same_pixels trace 636 280 504 600 "$work/dialog.png" 318 80

# A close request for the main window while the dialog is open does nothing.
wmctrl -i -c "$(printf '0x%x' "$main")"
sleep 0.5
kill -0 "$calcul_pid" 2>/dev/null || fail "a close request ended calcul while its dialog was open"
[[ $(ours | wc -l) == 2 ]] || fail "a close request while the dialog was open closed a window"
# Alt+F4 on the dialog closes it; then the main window's close request ends the program.
xdotool key alt+F4
sleep 0.5
[[ $(ours | wc -l) == 1 ]] || fail "Alt+F4 did not close the dialog"
wmctrl -i -c "$(printf '0x%x' "$main")"
ends_cleanly "close request after the dialog"

# --- every other way of ending --------------------------------------------
for how in termine alt+F4 windowclose sigterm; do
  start_calcul
  case $how in
    termine)
      click 309 347  # "Termine": the question
      window_named 'Juste pour être certain...'
      xdotool key Return  # "Oui"
      ;;
    alt+F4) xdotool key alt+F4 ;;
    windowclose) xdotool windowclose "$window" ;;
    sigterm) kill -TERM "$calcul_pid" ;;
  esac
  ends_cleanly "$how"
done

# --- the boxed desktop, asked for, under the same window manager ----------
CALCUL_DESKTOP=box "$calcul" >/dev/null 2>"$work/calcul.err" &
calcul_pid=$!
wait_for_window
[[ $(geometry "$window" | cut -d' ' -f2) == 1280x960 ]] || fail "the boxed desktop is $(geometry "$window")"
xdotool windowclose "$window"
ends_cleanly "boxed"

kill -0 "$wm_pid" 2>/dev/null || fail "$wm ended during the test"
echo passed
