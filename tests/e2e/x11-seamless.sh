#!/usr/bin/env bash
# Calcul's windows on the desktop of a real window manager (openbox, icewm or
# fluxbox, through start_wm) on a 1920 × 1080 screen, each an X window of its
# own at scale 2. Every place is worked out from the usable area the window
# manager publishes (_NET_WORKAREA: what icewm's taskbar and fluxbox's
# toolbar leave), whose lower-left corner is the layer's (0, 0):
#  * each window lands where the program puts it (root = 2 × layer + that
#    corner), with the properties a window manager reads (undecorated, class,
#    name, pid, machine, icon, protocols, fixed size, static gravity; the
#    dialog transient, modal and off the taskbar; the pull-down unmanaged, a
#    drop-down menu), the question before quitting centred on the usable
#    area, and the box of CALCUL_DESKTOP=box stays as it was;
#  * each window's pixels, as the screen shows them, are the headless
#    session's pixels of the same state at twice the size;
#  * a pull-down opens above another program's window (one kept above ours),
#    and a click on that program closes it, as does Alt+Tab, which all three
#    bind to switching windows (openbox A-Tab NextWindow, icewm
#    KeySysSwitchNext, fluxbox "Mod1 Tab :NextWindow"); icewm's switcher
#    does not start while calcul holds the pointer for its menu;
#  * the focus round trip: Alt+Tab away from the dialog and back, and the
#    digits typed go on into the same field;
#  * after a click on the main window the dialog stays above it and active;
#  * a drag of the title bar moves the main window, and the next pull-down
#    opens under the moved menu bar;
#  * every way of ending (Termine → Oui, Alt+F4 through the window manager,
#    xdotool windowclose, SIGTERM, a close request refused while the dialog
#    is open and then granted) ends with exit status 0, nothing on stderr,
#    and no window of ours left.
#   x11-seamless.sh PATH/TO/calcul PATH/TO/calcul-session [openbox|icewm|fluxbox]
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

# Nothing else on the screen to take the focus (fluxbox's wallpaper setter
# would put up an xmessage where no image viewer is installed).
if xprop -root _NET_CLIENT_LIST | grep -q 0x; then
  fail "$wm manages windows before calcul starts: $(xprop -root _NET_CLIENT_LIST)"
fi

# The usable area of the first desktop: x, y, width, height.
read -r area_x area_y area_w area_h _ < <(xprop -root _NET_WORKAREA | sed 's/^.*= //; s/,//g')
[[ -n ${area_h:-} ]] || fail "$wm publishes no usable area"
bottom=$((area_y + area_h))
[[ $area_w -ge 1280 && $area_h -ge 960 ]] || fail "the usable area ${area_w}x$area_h leaves no room for scale 2"

# rx LX, ry LY: the root pixel that shows the layer's pixel LX, LY.
rx() { echo $((area_x + 2 * $1)); }
ry() { echo $((bottom - 2 * $1 - 1)); }
# root_of LX LY CX CY: "X,Y WxH" on the root of the layer's rectangle whose
# lower-left corner is LX,LY.
root_of() { echo "$((area_x + 2 * $1)),$((bottom - 2 * ($2 + $4))) $((2 * $3))x$((2 * $4))"; }
# root_top LY CY: the root row of the top of a layer rectangle that starts at
# LY and is CY high.
root_top() { echo $((bottom - 2 * ($1 + $2))); }

# geometry ID: "X,Y WxH" of the window on the root.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x "," y " " w "x" h}'
}

# ours: the program's windows on the screen (mapped), as ids.
ours() {
  xdotool search --onlyvisible --pid "$calcul_pid" 2>/dev/null || true
}

# count_becomes N WHAT: waits up to 2 s for N windows of ours, else fails saying WHAT.
count_becomes() {
  local _
  for _ in $(seq 20); do
    [[ $(ours | wc -l) == "$1" ]] && return 0
    sleep 0.1
  done
  fail "$2 ($(ours | wc -l) windows of ours)"
}

# active_becomes ID WHAT: waits up to 2 s until the window manager names ID
# the active window, else fails saying WHAT.
active_becomes() {
  local _ active=
  for _ in $(seq 20); do
    active=$(xdotool getactivewindow 2>/dev/null || true)
    [[ $active == "$1" ]] && return 0
    sleep 0.1
  done
  fail "$2 (active: ${active:-none})"
}

# alt_tab_to ID WHAT: Alt+Tab, with Tab pressed once more on each try
# while Alt is held, until ID is active, else fails saying WHAT. icewm
# lists the main window next after its dialog, and focusing it gives the
# focus back to the dialog: there the user presses Tab twice.
alt_tab_to() {
  local tabs active=
  for tabs in 1 2 3; do
    xdotool keydown alt
    for _ in $(seq "$tabs"); do xdotool key Tab; done
    xdotool keyup alt
    for _ in $(seq 10); do
      active=$(xdotool getactivewindow 2>/dev/null || true)
      [[ $active == "$1" ]] && return 0
      sleep 0.1
    done
  done
  fail "$2 (active: ${active:-none})"
}

# window_named NAME: the first visible window of ours with that name, in $found.
window_named() {
  found=
  local _
  for _ in $(seq 50); do
    found=$(xdotool search --all --onlyvisible --pid "$calcul_pid" --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [[ -n $found ]] && return 0
    sleep 0.1
  done
  fail "no window named $1 appeared"
}

# click X Y: a quick click, press and release together, as xdotool makes
# it; the program's answer is in by the time the pause is over.
click() {
  xdotool mousemove "$1" "$2" click 1
  sleep 0.4
}
# click_at LX LY: the same at the layer's point LX, LY.
click_at() { click "$(rx "$1")" "$(ry "$2")"; }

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
    if [[ -n ${CALCUL_KEEP_SHOTS:-} ]]; then
      cp "$work/$1-x11.png" "$CALCUL_KEEP_SHOTS/$wm-$1-x11.png"
      cp "$work/$1-ref.png" "$CALCUL_KEEP_SHOTS/$wm-$1-ref.png"
      import -window root "$CALCUL_KEEP_SHOTS/$wm-$1-screen.png"
    fi
    fail "[$1] $differ pixels differ from the headless rendering"
  fi
}
# same_window NAME ID LX LY CX CY REF.png: the window lies at the layer's
# rectangle LX,LY CX × CY and shows what the headless shot shows there (its
# 640 × 480 desktop from the top left).
same_window() {
  local at
  at=$(root_of "$3" "$4" "$5" "$6")
  [[ $(geometry "$2") == "$at" ]] || fail "[$1] lies at $(geometry "$2"), not at $at"
  same_pixels "$1" "$(rx "$3")" "$(root_top "$4" "$6")" $((2 * $5)) $((2 * $6)) "$7" "$3" $((480 - $4 - $6))
}

# has_property ID PROPERTY TEXT WHAT: xprop's PROPERTY of ID contains TEXT.
has_property() {
  xprop -id "$1" "$2" | grep -qF -- "$3" || fail "$4: $(xprop -id "$1" "$2")"
}

# --- the headless rendering of the states looked at ----------------------
# The dialog after the focus round trip: 3 in X, then 4 and (after Alt+Tab
# away and back) 5 in Y, and OK.
cat >"$work/road.script" <<EOF
shot "$work/start.png"
menu "~Calcul" "~Hypoténuse"
type "3"
focus 207
type "45"
press 230
shot "$work/dialog.png"
EOF
"$session" <"$work/road.script" >/dev/null 2>&1
# "Calcul" in the menu bar clicked: its pull-down open.
printf 'click 100 366\nshot "%s"\n' "$work/pulldown.png" | "$session" >/dev/null 2>&1
# The About box, and the question before quitting (centred on the boxed
# desktop there: its pixels are compared, not its place).
printf 'menu "~Aide" "Ä ~propos/About..."\nshot "%s"\n' "$work/about.png" | "$session" >/dev/null 2>&1
printf 'menu "~Termine"\nshot "%s"\n' "$work/question.png" | "$session" >/dev/null 2>&1
[[ -s $work/start.png && -s $work/dialog.png && -s $work/pulldown.png && -s $work/about.png &&
  -s $work/question.png ]] ||
  fail "the headless session wrote no shots"

# --- placement, properties and pixels of the main window -----------------
start_calcul
main=$window
same_window main "$main" 70 100 500 300 "$work/start.png"
has_property "$main" _MOTIF_WM_HINTS '0x2, 0x0' "the main window is decorated"
has_property "$main" WM_CLASS '"calcul", "Calcul"' "the main window's class"
has_property "$main" _NET_WM_NAME '"Calcul"' "the main window's name"
has_property "$main" _NET_WM_PID "= $calcul_pid" "the main window's pid"
has_property "$main" WM_CLIENT_MACHINE "\"$(hostname)\"" "the main window's machine"
has_property "$main" _NET_WM_ICON 'Icon (32 x 32)' "the main window's icon"
has_property "$main" WM_PROTOCOLS 'WM_DELETE_WINDOW, WM_TAKE_FOCUS' "the main window's protocols"
has_property "$main" _NET_WM_WINDOW_TYPE '_NET_WM_WINDOW_TYPE_NORMAL' "the main window's type"
has_property "$main" WM_NORMAL_HINTS 'window gravity: Static' "the main window's gravity"
has_property "$main" WM_NORMAL_HINTS 'program specified maximum size: 1000 by 600' "the main window's size"
has_property "$main" WM_NORMAL_HINTS 'user specified location' "the main window's place"
active_becomes "$main" "$wm did not activate the main window"

# --- a pull-down over another program's window ---------------------------
# xlogo is kept above ours, over where the pull-down opens (layer 76,312,
# 98 × 44) and below the menu bar; the click on the menu bar reaches calcul.
xlogo_x=$(rx 120)
xlogo_y=$(($(ry 356) + 20))
xlogo -geometry "400x300+$xlogo_x+$xlogo_y" 2>/dev/null &
xlogo_pid=$!
stop_at_exit "$xlogo_pid"
xlogo_window=
for _ in $(seq 50); do
  xlogo_window=$(xdotool search --onlyvisible --class xlogo 2>/dev/null | head -n 1 || true)
  [[ -n $xlogo_window ]] && break
  sleep 0.1
done
[[ -n $xlogo_window ]] || fail "xlogo did not show"
active_becomes "$xlogo_window" "xlogo did not get the focus"
wmctrl -i -r "$xlogo_window" -b add,above
sleep 0.3
# Under xlogo's middle, and not under the pull-down.
xlogo_click=("$((xlogo_x + 250))" "$((xlogo_y + 150))")

click_at 100 366  # "Calcul" in the menu bar
count_becomes 2 "the pull-down did not open"
pulldown=$(ours | grep -v "^$main\$")
xwininfo -id "$pulldown" | grep -q 'Override Redirect State: yes' || fail "the pull-down is managed"
has_property "$pulldown" _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DROPDOWN_MENU "the pull-down's type"
# All of it is seen, over xlogo.
same_window pulldown "$pulldown" 76 312 98 44 "$work/pulldown.png"
click "${xlogo_click[@]}"
count_becomes 1 "a click on another program left the pull-down open"

click_at 100 366
count_becomes 2 "the pull-down did not open again"
if [[ $wm == icewm ]]; then
  # icewm's switcher grabs the pointer for itself and does not start
  # while another program holds it, as calcul does while a menu is open:
  # Alt+Tab then does nothing. Esc closes the menu, and then Alt+Tab
  # switches: the grab has gone with the menu.
  xdotool key alt+Tab
  sleep 0.5
  [[ $(ours | wc -l) == 2 ]] || fail "Alt+Tab closed the pull-down under icewm, which was not expected"
  xdotool key Escape
  count_becomes 1 "Esc left the pull-down open"
fi
xdotool key alt+Tab
count_becomes 1 "Alt+Tab left the pull-down open"
active_becomes "$xlogo_window" "Alt+Tab did not reach xlogo"

# --- the dialog, the focus round trip, a click on the main window --------
wmctrl -i -a "$main"
active_becomes "$main" "the main window did not come back"
click_at 100 366
count_becomes 2 "the pull-down did not open for the dialog"
click_at 122 344  # "Hypoténuse"
count_becomes 2 "the dialog did not open"
dialog=$(ours | grep -v "^$main\$" | head -n 1)
active_becomes "$dialog" "the dialog is not active"
has_property "$dialog" WM_TRANSIENT_FOR "$(printf '0x%x' "$main")" "the dialog's owner"
has_property "$dialog" _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DIALOG "the dialog's type"
has_property "$dialog" _NET_WM_STATE _NET_WM_STATE_MODAL "the dialog's state"
has_property "$dialog" _NET_WM_STATE _NET_WM_STATE_SKIP_TASKBAR "the dialog's state"
keys 3 Tab 4
alt_tab_to "$xlogo_window" "Alt+Tab did not leave the dialog"
# The window manager may give the focus to the main window, under its
# dialog: the dialog is active all the same.
alt_tab_to "$dialog" "Alt+Tab did not come back to the dialog"
sleep 0.3
keys 5
click_at 201 64  # OK
end_process "$xlogo_pid"
same_window dialog "$dialog" 6 8 312 200 "$work/dialog.png"
same_pixels trace "$(rx 318)" "$(root_top 100 300)" 504 600 "$work/dialog.png" 318 80

# A click on the main window, right of the dialog: the dialog stays above
# it, and active, its title bar as the headless session draws it.
click_at 450 250
active_becomes "$dialog" "a click on the main window took the activation from the dialog"
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^.*# //; s/,//g')
main_at=$(echo "$stacking" | tr ' ' '\n' | grep -nx "$(printf '0x%x' "$main")" | cut -d: -f1)
dialog_at=$(echo "$stacking" | tr ' ' '\n' | grep -nx "$(printf '0x%x' "$dialog")" | cut -d: -f1)
[[ -n $main_at && -n $dialog_at && $dialog_at -gt $main_at ]] ||
  fail "the dialog is not above the main window after a click on it: $stacking"
same_window dialog-after-click "$dialog" 6 8 312 200 "$work/dialog.png"

# A close request for the main window while the dialog is open does nothing.
wmctrl -i -c "$(printf '0x%x' "$main")"
sleep 0.5
kill -0 "$calcul_pid" 2>/dev/null || fail "a close request ended calcul while its dialog was open"
[[ $(ours | wc -l) == 2 ]] || fail "a close request while the dialog was open closed a window"
# Alt+F4 on the dialog closes it.
xdotool key alt+F4
count_becomes 1 "Alt+F4 did not close the dialog"
active_becomes "$main" "the main window is not active once the dialog has gone"

# --- the About box ---------------------------------------------------------
keys alt+a p
window_named 'Ä propos / About'
same_window about "$found" 90 30 327 206 "$work/about.png"
keys Return  # "OK"
count_becomes 1 "Enter did not close the About box"

# --- a drag of the title bar ---------------------------------------------
# 100 root pixels right and 60 down, in steps: the layer's 50 right, 30 down.
xdotool mousemove "$(rx 300)" "$(ry 390)" mousedown 1
sleep 0.2
for step in $(seq 10); do
  xdotool mousemove "$(($(rx 300) + step * 10))" "$(($(ry 390) + step * 6))"
  sleep 0.03
done
sleep 0.2
xdotool mouseup 1
sleep 0.5
[[ $(geometry "$main") == "$(root_of 120 70 500 300)" ]] ||
  fail "the drag left the main window at $(geometry "$main"), not at $(root_of 120 70 500 300)"
click_at 150 336  # "Calcul" in the moved menu bar
count_becomes 2 "the pull-down did not open after the move"
pulldown=$(ours | grep -v "^$main\$")
[[ $(geometry "$pulldown") == "$(root_of 126 282 98 44)" ]] ||
  fail "after the move the pull-down lies at $(geometry "$pulldown"), not at $(root_of 126 282 98 44)"
xdotool key Escape
count_becomes 1 "Esc did not close the pull-down"

wmctrl -i -c "$(printf '0x%x' "$main")"
ends_cleanly "close request after the dialog"

# --- every other way of ending --------------------------------------------
for how in termine alt+F4 windowclose sigterm; do
  start_calcul
  case $how in
    termine)
      click_at 154 366  # "Termine": the question
      window_named 'Juste pour être certain...'
      # Centred on the usable area, to the layer's pixel (2 root pixels).
      read -r box_x box_y box_w box_h < <(geometry "$found" | tr ',x' '  ')
      off_x=$((2 * box_x + box_w - 2 * area_x - area_w))
      off_y=$((2 * box_y + box_h - 2 * area_y - area_h))
      [[ ${off_x#-} -le 4 && ${off_y#-} -le 4 ]] ||
        fail "the question lies at $(geometry "$found"), off the usable area's centre"
      same_pixels question "$box_x" "$box_y" "$box_w" "$box_h" "$work/question.png" 156 178
      xdotool key Return  # "Oui"
      ;;
    alt+F4)
      active_becomes "$window" "[$how] the main window is not active"
      xdotool key alt+F4
      ;;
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
