#!/usr/bin/env bash
# The real window under a private X server (no window manager), driven as a
# window manager or a user would drive it:
#  - its first size is the largest whole scale of the desktop that fits the
#    screen's usable area (_NET_WORKAREA, what panels leave), with room for a
#    window manager's title bar, centred there;
#  - forced to another size (xdotool windowsize), it shows the whole desktop
#    at the largest whole scale that fits, centred, black round it;
#  - destroyed from outside (xdotool windowclose), the program ends by its
#    quit path: exit status 0, nothing on standard error.
#
#   sdl-host-window.sh CALCUL [SHOT_DIR]
# Exit status 0 when all holds, 1 when not, 77 when a tool is missing.
set -uo pipefail
calcul=$1
shots=${2:-}
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
need_tools Xvfb xdotool xwd xprop convert

# Under the sanitizers, LeakSanitizer lists the suppressions it used on
# standard error at exit: not the program's output.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"

start_work
# Here a failed check does not end the script: the ones after it still run.
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# start_x WIDTHxHEIGHT [WORKAREA]: a fresh server, with the usable area a
# panel would leave when WORKAREA ("x, y, w, h") is given.
start_x() {
    stop_xvfb
    start_xvfb "$1" || { echo "Xvfb did not start: $(tail -c 300 "$work/xvfb.log")"; exit 1; }
    export DISPLAY=$xvfb_display
    [[ -n ${2:-} ]] && xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$2"
}

start_calcul() {
    "$calcul" >"$work/out" 2>"$work/err" &
    calcul_pid=$!
    win=$(timeout 10 xdotool search --sync --onlyvisible --pid "$calcul_pid" 2>/dev/null | head -1)
    [[ -n $win ]] || { echo "no window from $calcul: $(tail -c 300 "$work/err")"; exit 1; }
    sleep 0.5
}

# geometry: "X Y W H" of the window on the screen.
geometry() {
    xdotool getwindowgeometry --shell "$win" | awk -F= '
        /^X=/ {x=$2} /^Y=/ {y=$2} /^WIDTH=/ {w=$2} /^HEIGHT=/ {h=$2} END {print x, y, w, h}'
}

stop_calcul() {
    kill "$calcul_pid" 2>/dev/null && wait "$calcul_pid" 2>/dev/null
    calcul_pid=""
}

# 1. First size and place.
check_start() {  # SCREEN WORKAREA WANT_W WANT_H WANT_X WANT_Y what
    start_x "$1" "$2"
    start_calcul
    read -r x y w h <<<"$(geometry)"
    [[ "$w $h" == "$3 $4" ]] || fail "$7: window $w x $h, wanted $3 x $4"
    [[ "$x $y" == "$5 $6" ]] || fail "$7: window at ($x, $y), wanted ($5, $6)"
    stop_calcul
}
check_start 2560x1440 "" 1280 960 640 252 "2560 x 1440: 2x, room left for a title bar"
check_start 2560x1440 "0, 0, 2560, 1000" 640 480 960 272 "usable area 2560 x 1000: 1x"
check_start 1920x1080 "0, 40, 1920, 1040" 1280 960 320 92 "1920 x 1080 under a 40-pixel panel: 2x"

# 2. Resized from outside: the whole desktop, centred, black round it.
start_x 1600x1200
start_calcul

# The colour of window pixel (x, y) now, as RRGGBB.
pixel() {
    local got
    got=$(xwd -silent -id "$win" | convert xwd:- -format "%[hex:p{$1,$2}]" info:)
    echo "${got:0:6}"
}

# What the window shows against a list of "name x y RRGGBB" checks; prints
# the first miss. The program redraws on its own time: a busy machine gets
# a few tries.
picture_holds() {  # SHOT_NAME CHECK...
    local shot_name=$1 try c name px py want got miss
    shift
    for try in $(seq 15); do
        xwd -silent -id "$win" | convert xwd:- "$work/shot.png"
        miss=""
        for c in "$@"; do
            read -r name px py want <<<"$c"
            (( px < 0 || py < 0 )) && continue  # no margin on that side
            got=$(convert "$work/shot.png" -format "%[hex:p{$px,$py}]" info:)
            [[ "${got:0:6}" == "$want" ]] || { miss="$name at ($px, $py) is ${got:0:6}, wanted $want"; break; }
        done
        [[ -z $miss ]] && break
        sleep 0.2
    done
    [[ -n $shots && -n $shot_name ]] && cp "$work/shot.png" "$shots/$shot_name"
    [[ -z $miss ]] || { echo "$miss"; return 1; }
}

# window-size scale origin-x origin-y
for size in "1000 700 1 180 110" "1400 1000 2 60 20" "700 490 1 30 5"; do
    read -r ww wh k ox oy <<<"$size"
    xdotool windowsize "$win" "$ww" "$wh"
    for _ in $(seq 20); do
        read -r _ _ w h <<<"$(geometry)"
        [[ "$w $h" == "$ww $wh" ]] && break
        sleep 0.1
    done
    [[ "$w $h" == "$ww $wh" ]] || { fail "windowsize $ww $wh gave $w x $h"; continue; }
    right=$((ox + 640 * k)) bottom=$((oy + 480 * k))
    # name x y RRGGBB, in window pixels
    miss=$(picture_holds "host-window-${ww}x${wh}.png" \
        "desktop-top-left $ox $oy 408080" \
        "left-margin $((ox - 1)) $oy 000000" \
        "top-margin $ox $((oy - 1)) 000000" \
        "desktop-bottom-right $((right - 1)) $((bottom - 1)) 408080" \
        "right-margin $right $((bottom - 1)) 000000" \
        "bottom-margin $((right - 1)) $bottom 000000" \
        "main-title-bar $((ox + 320 * k)) $((oy + 94 * k)) 000080") || fail "window $ww x $wh: $miss"
done

# The pointer goes through the same scale and origin: at 2x in a 1400 x 1000
# window, a click on "Calcul" in the menu bar opens its pull-down over the
# (white) client.
xdotool windowsize "$win" 1400 1000
miss=$(picture_holds "" "client 380 300 FFFFFF") || fail "before the click: $miss"
xdotool mousemove --window "$win" 240 248 click 1
opened=0
for _ in $(seq 15); do
    [[ $(pixel 380 300) != FFFFFF ]] && { opened=1; break; }
    sleep 0.2
done
[[ $opened -eq 1 ]] || fail "a click on Calcul in the 2x window opened no pull-down"
xdotool key Escape Escape
sleep 0.3

# 3. Destroyed from outside.
xdotool windowclose "$win"
for _ in $(seq 100); do kill -0 "$calcul_pid" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$calcul_pid" 2>/dev/null; then
    fail "still running 5 s after its window was destroyed"
else
    wait "$calcul_pid"
    status=$?
    calcul_pid=""
    [[ $status -eq 0 ]] || fail "exit status $status after the window was destroyed"
    [[ -s $work/err ]] && fail "standard error after the window was destroyed: $(head -c 300 "$work/err")"
fi
[[ $failed -eq 0 ]] && echo "host window: all checks pass"
exit $failed
