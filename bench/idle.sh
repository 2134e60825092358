#!/usr/bin/env bash
# Idle check: once Calcul shows the calculation dialog and the trace window
# and nobody touches it, it must use no CPU and never wake up. Checked three
# times over a quiet period of 5 s each: right after the dialog has opened,
# after the pointer has crossed the main window and come to rest over the
# trace window, and after "Aide" has been clicked and its tones have played
# (with SDL_AUDIODRIVER=dummy standing in for a sound device, the device's
# thread must be gone again: 0 CPU ticks, at most 5 context switches).
#
#   bench/idle.sh [--rows] [CALCUL]     (CALCUL defaults to build/calcul)
#
# It starts its own Xvfb (tests/e2e/lib.sh), drives the program with xdotool (Alt+C, then H for
# "Hypoténuse") and reads, for every thread of the process, utime + stime
# from /proc/PID/task/*/stat and voluntary + non-voluntary context switches
# from /proc/PID/task/*/status; any increase during a quiet period is a
# wake-up. --rows prints Markdown table rows for bench/run-all.sh;
# IDLE_SECONDS changes the quiet period, IDLE_SHOT=file.png keeps a picture.
# Exit status: 0 when every period is quiet, 1 when not, 2 when it cannot
# run, 77 when a tool it needs is missing.
set -uo pipefail

rows=0
if [[ "${1:-}" == "--rows" ]]; then rows=1; shift; fi
root=$(cd "$(dirname "$0")/.." && pwd)
calcul=${1:-$root/build/calcul}
session=${CALCUL_SESSION:-$(dirname "$calcul")/calcul-session}
quiet=${IDLE_SECONDS:-5}

die() { echo "idle.sh: $*" >&2; exit 2; }
[[ -x $calcul ]] || die "no program at $calcul"
for tool in Xvfb xdotool xwd; do
    command -v $tool >/dev/null || { echo "idle.sh: $tool missing (tools/install-deps.sh)" >&2; exit 77; }
done

# shellcheck source=tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
start_work
start_xvfb || die "Xvfb did not start: $(tail -c 300 "$work/xvfb.log")"
export DISPLAY=$xvfb_display

"$calcul" >/dev/null 2>"$work/calcul.err" &
calcul_pid=$!
win=$(timeout 10 xdotool search --sync --onlyvisible --pid "$calcul_pid" 2>/dev/null | head -1)
[[ -n $win ]] || die "no window from $calcul: $(tail -c 300 "$work/calcul.err")"

# calcul-session gives desktop positions, y up; the window at its first
# size shows the desktop at scale 1 on this server, y down.
desktop_height=480

# The centre of a window, in the window's pixels (y down): the in-memory twin
# lays the desktop out by the very same code, so ask it, with the dialog
# open, for the windows of CLASS and take the first line that PATTERN
# matches; fall back to X Y, the window's place with the main frame at the
# desktop's centre.
twin_centre() {  # CLASS PATTERN X Y
    local line=""
    if [[ -x $session ]]; then
        line=$(printf 'menu "~Calcul" "~Hypot\xc3\xa9nuse"\nwindows %s\n' "$1" |
               LC_ALL=C timeout 10 "$session" 2>/dev/null | LC_ALL=C grep -a "$2" | head -1)
    fi
    if [[ -n $line ]]; then
        read -r _ _ x y w h _ <<<"$line"
        echo $((x + w / 2)) $((desktop_height - (y + h / 2)))
    else
        echo "$3" "$4"
    fi
}
# The trace window's client, and the "Aide" button.
trace_at() { twin_centre Secondaire '^Secondaire ' 478 268; }
aide_at() { twin_centre Button '"Aide"$' 271 434; }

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

# What the window shows, to tell that the keys opened something.
look() { xwd -silent -id "$win" 2>/dev/null | md5sum; }

kill -0 "$calcul_pid" 2>/dev/null || die "$calcul ended at start-up"
sleep 1
before=$(look)
xdotool windowfocus --sync "$win" 2>/dev/null
xdotool key --clearmodifiers alt+c
sleep 0.3
xdotool key h
sleep 1
kill -0 "$calcul_pid" 2>/dev/null || die "$calcul ended when the dialog was opened"
[[ $(look) != "$before" ]] || die "Alt+C, H changed nothing on the screen: no dialog to watch"
# IDLE_SHOT=file.png keeps a picture of what was watched.
[[ -n ${IDLE_SHOT:-} ]] && xwd -silent -id "$win" | convert xwd:- "$IDLE_SHOT"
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

verdict() { [[ $1 -eq 0 && $2 -le ${3:-0} ]] && echo pass || echo "**missed**"; }
status=0
[[ $cpu1 -eq 0 && $wake1 -eq 0 && $cpu2 -eq 0 && $wake2 -eq 0 && $cpu3 -eq 0 && $wake3 -le 5 ]] || status=1
if [[ $rows -eq 1 ]]; then
    echo "| idle ${quiet} s, dialog and trace window shown | $cpu1 CPU ticks, $wake1 wake-ups ($threads threads) | 0, 0 | $(verdict "$cpu1" "$wake1") |"
    echo "| idle ${quiet} s, pointer at rest over the trace window ($tx, $ty) | $cpu2 CPU ticks, $wake2 wake-ups | 0, 0 | $(verdict "$cpu2" "$wake2") |"
    echo "| idle ${quiet} s after \"Aide\" ($tone_threads threads while the tones played) | $cpu3 CPU ticks, $wake3 wake-ups ($threads3 threads) | 0, ≤ 5 | $(verdict "$cpu3" "$wake3" 5) |"
else
    echo "Idle over ${quiet} s, $threads thread(s), CPU in clock ticks of 1/$(getconf CLK_TCK) s:"
    echo "  dialog and trace window shown:              cpu $cpu1, wake-ups $wake1: $(verdict "$cpu1" "$wake1")"
    echo "  pointer at rest over the trace window ($tx, $ty): cpu $cpu2, wake-ups $wake2: $(verdict "$cpu2" "$wake2")"
    echo "  after \"Aide\" at ($ax, $ay), $tone_threads thread(s) while the tones played, $threads3 after:"
    echo "                                              cpu $cpu3, wake-ups $wake3: $(verdict "$cpu3" "$wake3" 5)"
fi
exit $status
