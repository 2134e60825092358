#!/usr/bin/env bash
# Idle check: once Calcul shows something and nobody touches it, it must use
# no CPU and never wake up. Checked four times over a quiet period of 5 s
# each: with the "~Calcul" pull-down open, right after the calculation
# dialog has opened (with the trace window), after the pointer has crossed
# the main window and come to rest over the trace window, and after "Aide"
# has been clicked and its tones have played (with SDL_AUDIODRIVER=dummy
# standing in for a sound device, the device's thread must be gone again: 0
# CPU ticks, at most 5 context switches).
#
#   bench/idle.sh [--rows] [--wm NAME] [--label TEXT] [CALCUL]     (CALCUL defaults to build/calcul)
#
# It starts its own Xvfb (tests/e2e/lib.sh), with --wm that window manager
# on it (start_wm: openbox, icewm, fluxbox), drives the program with xdotool
# (Alt+C opens the pull-down, then H for "Hypoténuse") and reads, for every
# thread of the process, utime + stime from /proc/PID/task/*/stat and
# voluntary + non-voluntary context switches from /proc/PID/task/*/status;
# any increase during a quiet period is a wake-up. --rows prints Markdown
# table rows for bench/run-all.sh, each ending with --label's text;
# IDLE_SECONDS changes the quiet period, IDLE_SHOT=file.png keeps a picture.
# The program's environment passes through (CALCUL_DESKTOP=box).
# Exit status: 0 when every period is quiet, 1 when not, 2 when it cannot
# run, 77 when a tool it needs is missing.
set -uo pipefail

rows=0
wm=
label=
while [[ $# -gt 0 ]]; do
    case $1 in
        --rows) rows=1; shift ;;
        --wm) wm=${2:-}; shift 2 ;;
        --label) label=" ${2:-}"; shift 2 ;;
        *) break ;;
    esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
calcul=${1:-$root/build/calcul}
session=${CALCUL_SESSION:-$(dirname "$calcul")/calcul-session}
quiet=${IDLE_SECONDS:-5}

die() { echo "idle.sh: $*" >&2; exit 2; }
[[ -x $calcul ]] || die "no program at $calcul"
for tool in Xvfb xdotool xwd xwininfo; do
    command -v $tool >/dev/null || { echo "idle.sh: $tool missing (tools/install-deps.sh)" >&2; exit 77; }
done

# shellcheck source=tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
start_work
start_xvfb || die "Xvfb did not start: $(tail -c 300 "$work/xvfb.log")"
export DISPLAY=$xvfb_display
if [[ -n $wm ]]; then
    command -v "$wm" >/dev/null || { echo "idle.sh: $wm missing (tools/install-deps.sh)" >&2; exit 77; }
    start_wm "$wm" || die "$wm did not start: $(tail -c 300 "$work/wm.log")"
fi

"$calcul" >/dev/null 2>"$work/calcul.err" &
calcul_pid=$!
win=$(timeout 10 xdotool search --sync --onlyvisible --pid "$calcul_pid" 2>/dev/null | head -1)
[[ -n $win ]] || die "no window from $calcul: $(tail -c 300 "$work/calcul.err")"

# calcul-session gives desktop positions, y up. The program's window is
# either the whole desktop at a whole scale k (640k × 480k) or, with each
# window its own, the main frame at (70, 100), 500 × 300, with the others
# placed around it as on the desktop: a point is placed relative to the
# main window by the one that the window shows.
read -r win_w win_h <<<"$(xwininfo -id "$win" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')"
if (( win_w % 640 == 0 && win_h * 640 == win_w * 480 )); then
    scale=$((win_w / 640)) left=0 top=479
else
    scale=$((win_w / 500)) left=70 top=399
fi
(( scale >= 1 )) || scale=1

# The centre of a window, relative to the main window (y down): the
# in-memory twin lays the desktop out by the very same code, so ask it,
# with the dialog open, for the windows of CLASS and take the first line
# that PATTERN matches; fall back to X Y, its desktop position.
twin_centre() {  # CLASS PATTERN X Y
    local line="" x=$3 y=$4 w=0 h=0
    if [[ -x $session ]]; then
        line=$(printf 'menu "~Calcul" "~Hypot\xc3\xa9nuse"\nwindows %s\n' "$1" |
               LC_ALL=C timeout 10 "$session" 2>/dev/null | LC_ALL=C grep -a "$2" | head -1)
    fi
    [[ -n $line ]] && read -r _ _ x y w h _ <<<"$line"
    echo $(((x + w / 2 - left) * scale)) $(((top - (y + h / 2)) * scale))
}
# The trace window's client, and the "Aide" button.
trace_at() { twin_centre Secondaire '^Secondaire ' 478 212; }
aide_at() { twin_centre Button '"Aide"$' 271 46; }

threads_now() { ls /proc/"$calcul_pid"/task 2>/dev/null | wc -l; }

# CPU ticks and context switches, summed over the threads.
sample() {
    local ticks=0 switches=0 threads=0 t f
    for t in /proc/"$calcul_pid"/task/*; do
        [[ -r $t/stat ]] || continue
        # Fields after the ")" that ends the command name: utime is the 12th, stime the 13th.
        f=$(sed 's/.*) //' "$t/stat")
        read -r -a s <<<"$f"
        ticks=$((ticks + s[11] + s[12]))
        switches=$((switches + $(awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n}' "$t/status")))
        threads=$((threads + 1))
    done
    echo "$ticks $switches $threads"
}

# Prints "cpu-ticks wake-ups threads" over one quiet period.
quiet_period() {
    local a b
    read -r -a a <<<"$(sample)"
    sleep "$quiet"
    read -r -a b <<<"$(sample)"
    echo $((b[0] - a[0])) $((b[1] - a[1])) "${b[2]}"
}

# What the screen shows, to tell that the keys opened something (a
# pull-down may be a window of its own).
look() { xwd -silent -root 2>/dev/null | md5sum; }

kill -0 "$calcul_pid" 2>/dev/null || die "$calcul ended at start-up"
sleep 1
if [[ -n $wm ]]; then
    xdotool windowactivate --sync "$win" 2>/dev/null
else
    xdotool windowfocus --sync "$win" 2>/dev/null
fi
sleep 0.3
before=$(look)
xdotool key --clearmodifiers alt+c
sleep 1
kill -0 "$calcul_pid" 2>/dev/null || die "$calcul ended when the pull-down was opened"
[[ $(look) != "$before" ]] || die "Alt+C changed nothing on the screen: no pull-down to watch"
read -r cpu0 wake0 threads <<<"$(quiet_period)"

before=$(look)
xdotool key h
sleep 1
kill -0 "$calcul_pid" 2>/dev/null || die "$calcul ended when the dialog was opened"
[[ $(look) != "$before" ]] || die "H changed nothing on the screen: no dialog to watch"
# IDLE_SHOT=file.png keeps a picture of what was watched.
[[ -n ${IDLE_SHOT:-} ]] && xwd -silent -root | convert xwd:- "$IDLE_SHOT"
read -r cpu1 wake1 threads <<<"$(quiet_period)"

# Sweep the pointer across the whole window, row by row, then rest it over
# the trace window.
read -r tx ty <<<"$(trace_at)"
moves=()
for y in $(seq 10 40 470); do
    for x in $(seq 10 40 630); do moves+=(mousemove --window "$win" "$x" "$y" sleep 0.002); done
done
moves+=(mousemove --window "$win" "$tx" "$ty")
xdotool "${moves[@]}"
sleep 1
read -r cpu2 wake2 threads <<<"$(quiet_period)"
kill -0 "$calcul_pid" 2>/dev/null || die "$calcul ended during the check"

# Click "Aide": seven tones, 560 ms. While they play a sound device may run
# a thread of its own; once they have played, nothing may stay awake.
read -r ax ay <<<"$(aide_at)"
xdotool mousemove --window "$win" "$ax" "$ay" click 1
sleep 0.3
tone_threads=$(threads_now)
sleep 1.5
kill -0 "$calcul_pid" 2>/dev/null || die "$calcul ended when Aide was clicked"
read -r cpu3 wake3 threads3 <<<"$(quiet_period)"
kill -0 "$calcul_pid" 2>/dev/null || die "$calcul ended during the check"

# verdict CPU WAKE-UPS [ALLOWED]: pass, or by how much it was missed.
verdict() {
    if [[ $1 -eq 0 && $2 -le ${3:-0} ]]; then
        echo pass
    else
        local by=()
        [[ $1 -gt 0 ]] && by+=("$1 CPU ticks")
        [[ $2 -gt ${3:-0} ]] && by+=("$(($2 - ${3:-0})) wake-ups")
        local text
        text=$(printf '%s, ' "${by[@]}")
        echo "**missed** by ${text%, }"
    fi
}
status=0
[[ $cpu0 -eq 0 && $wake0 -eq 0 && $cpu1 -eq 0 && $wake1 -eq 0 && $cpu2 -eq 0 && $wake2 -eq 0 && $cpu3 -eq 0 && $wake3 -le 5 ]] || status=1
if [[ $rows -eq 1 ]]; then
    echo "| idle ${quiet} s, \"~Calcul\" pull-down open$label | $cpu0 CPU ticks, $wake0 wake-ups | 0, 0 | $(verdict "$cpu0" "$wake0") |"
    echo "| idle ${quiet} s, dialog and trace window shown$label | $cpu1 CPU ticks, $wake1 wake-ups ($threads threads) | 0, 0 | $(verdict "$cpu1" "$wake1") |"
    echo "| idle ${quiet} s, pointer at rest over the trace window ($tx, $ty)$label | $cpu2 CPU ticks, $wake2 wake-ups | 0, 0 | $(verdict "$cpu2" "$wake2") |"
    echo "| idle ${quiet} s after \"Aide\" ($tone_threads threads while the tones played)$label | $cpu3 CPU ticks, $wake3 wake-ups ($threads3 threads) | 0, ≤ 5 | $(verdict "$cpu3" "$wake3" 5) |"
else
    echo "Idle over ${quiet} s${label}, $threads thread(s), CPU in clock ticks of 1/$(getconf CLK_TCK) s:"
    echo "  \"~Calcul\" pull-down open:                    cpu $cpu0, wake-ups $wake0: $(verdict "$cpu0" "$wake0")"
    echo "  dialog and trace window shown:              cpu $cpu1, wake-ups $wake1: $(verdict "$cpu1" "$wake1")"
    echo "  pointer at rest over the trace window ($tx, $ty): cpu $cpu2, wake-ups $wake2: $(verdict "$cpu2" "$wake2")"
    echo "  after \"Aide\" at ($ax, $ay), $tone_threads thread(s) while the tones played, $threads3 after:"
    echo "                                              cpu $cpu3, wake-ups $wake3: $(verdict "$cpu3" "$wake3" 5)"
fi
exit $status
