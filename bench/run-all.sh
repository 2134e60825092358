#!/usr/bin/env bash
# make bench: every benchmark of the project, as one Markdown table on
# standard output (progress goes to standard error).
#   - build/bench/calcul_bench: the Google Benchmark cases of bench/*.cpp
#   - bench/callgrind.sh: instructions per OK round trip, when valgrind is there
#   - calcul_startup: launch to first frame and peak memory of calcul on XCB
#     and on SDL against xcalc and a bare SDL2 program, 11 rounds after a
#     warm-up, on a private Xvfb with built-in fonts only
#     (tests/support/XvfbServer), in C.UTF-8
#   - calcul_startup again under openbox: calcul with each window its own
#     (the default under a window manager) and with the boxed desktop
#     (CALCUL_DESKTOP=box) against xcalc, and the peak memory of each at the
#     end of a full road (3 and 4, OK, Aide, Exposant; xcalc's: 3 + 4 =)
#   - calcul_answer: a digit typed, a click on "~Calcul" and Enter on
#     "~Hypoténuse", timed to the screen's pixels, for calcul in both modes,
#     xcalc and a bare XCB program, under openbox at scale 1 and 2
#   - calcul_beep: the seven tones of "Aide" through the X11 backend's beeper
#   - bench/idle.sh: no CPU and no wake-ups while the program sits idle, on a
#     private Xvfb started as every script starts one (tests/e2e/lib.sh),
#     without a window manager and under openbox in both modes
# Set CALCUL_BUILD to use another build directory (default build/).
# Exit status: 0 when everything ran and met its target, 1 otherwise; the
# table is printed in full either way.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CALCUL_BUILD:-$root/build}
rounds=${STARTUP_ROUNDS:-11}
status=0

echo "| Measure | Result | Target | Verdict |"
echo "|---|---|---|---|"

# Google Benchmark: one row per case, time and CPU time per iteration and
# any counters. Read from the console report: the CSV reporter gives up when
# cases have different counters.
bench=$build/bench/calcul_bench
if [[ -x $bench ]]; then
    echo "run-all: calcul_bench" >&2
    if ! "$bench" --benchmark_color=false 2>/dev/null | awk '
        /^-+$/ { rule++; next }
        rule < 2 { next }
        /ERROR OCCURRED/ { name = $1; $1 = ""; printf "| bench %s | %s | | **error** |\n", name, $0; next }
        NF >= 6 {
            extra = ""
            for (i = 7; i <= NF; i++) extra = extra ", " $i
            printf "| bench %s | %s %s (CPU %s %s), %s iterations%s | | |\n", $1, $2, $3, $4, $5, $6, extra
        }'; then
        echo "| bench calcul_bench | did not run | | **error** |"
        status=1
    fi
else
    echo "| bench calcul_bench | not built (no bench/*.cpp case yet) | | |"
fi

# Instructions per OK round trip: a count that the machine's load does not move.
if [[ -x $bench ]]; then
    if command -v valgrind >/dev/null; then
        echo "run-all: callgrind round trip" >&2
        bash "$root/bench/callgrind.sh" --rows "$bench"
        case $? in
            0) ;;
            1) status=1 ;;
            *) echo "| callgrind OK round trip | did not run | | **error** |"; status=1 ;;
        esac
    else
        echo "| callgrind OK round trip | not measured (no valgrind) | | |"
    fi
fi

# Start-up: calcul on its two backends against xcalc and the SDL floor, in one
# interleaved run; calcul on XCB is the one judged.
startup=$build/bench/startup/calcul_startup
floor=$build/bench/startup/calcul_floor
if [[ -x $startup && -x $floor ]]; then
    args=(--rows --rounds "$rounds" --warmup 1)
    if [[ -x $build/calcul ]]; then
        args+=(--target xcalc=0.6 --hwm-at-most xcalc "calcul-xcb=CALCUL_BACKEND=xcb $build/calcul"
               "calcul-sdl=CALCUL_BACKEND=sdl $build/calcul")
    else
        echo "| startup calcul | not built | | |"
    fi
    if command -v xcalc >/dev/null; then
        args+=("xcalc=$(command -v xcalc)")
    else
        echo "| startup xcalc | not installed (x11-apps): no ratio to judge | | **missed** |"
        status=1
    fi
    args+=("floor=$floor")
    echo "run-all: start-up, $rounds rounds" >&2
    "$startup" "${args[@]}" || status=1
else
    echo "| startup | calcul_startup not built (needs libx11-dev, libxdamage-dev) | | **error** |"
    status=1
fi

# Start-up under a window manager, both modes side by side with xcalc, each
# with its road: the keys of the road from the dialog's opening to Exposant's.
road="alt+c h 3 Tab 4 Tab Tab Tab space shift+Tab space Escape alt+c e"
if [[ -x $startup && -x $build/calcul ]] && command -v openbox >/dev/null && command -v xcalc >/dev/null &&
    command -v xdotool >/dev/null; then
    echo "run-all: start-up under openbox, $rounds rounds" >&2
    "$startup" --rows --rounds "$rounds" --warmup 1 --wm openbox --label "under openbox" \
        --judge calcul-xcb --judge calcul-box --target xcalc=0.5 --hwm-at-most xcalc \
        --road "calcul-xcb=$road" --road "calcul-box=$road" --road "xcalc=3 plus 4 Return" \
        "calcul-xcb=CALCUL_BACKEND=xcb $build/calcul" "calcul-box=CALCUL_BACKEND=xcb CALCUL_DESKTOP=box $build/calcul" \
        "xcalc=$(command -v xcalc)" || status=1
else
    echo "| startup under openbox | not measured (needs calcul_startup, calcul, openbox, xcalc, xdotool) | | **error** |"
    status=1
fi

# Answering the user, at scale 1 (a 1024 × 768 screen) and 2 (1920 × 1080).
answer=$build/bench/answer/calcul_answer
bare=$build/bench/answer/calcul_bare_xcb
if [[ -x $answer && -x $bare && -x $build/calcul ]] && command -v openbox >/dev/null && command -v xcalc >/dev/null; then
    for screen in "1024x768 1" "1920x1080 2"; do
        read -r size k <<<"$screen"
        echo "run-all: answering at scale $k, $rounds rounds" >&2
        "$answer" --rows --rounds "$rounds" --warmup 1 --screen "$size" --wm openbox \
            --label "under openbox at scale $k" \
            "calcul-xcb=CALCUL_BACKEND=xcb $build/calcul" "calcul-box=CALCUL_BACKEND=xcb CALCUL_DESKTOP=box $build/calcul" \
            "xcalc=$(command -v xcalc)" "bare=$bare" || status=1
    done
else
    echo "| answer | not measured (needs calcul_answer, calcul, openbox, xcalc) | | **error** |"
    status=1
fi

# Beeps: the seven tones of "Aide" on the machine's default sound device,
# and on ALSA's null device, so that opening, writing and closing a device
# are timed even where there is no sound card.
beep=$build/bench/startup/calcul_beep
if [[ -x $beep ]]; then
    echo "run-all: beeps" >&2
    "$beep" --rows "ALSA default device" | head -n 1 || status=1
    nullhome=$(mktemp -d)
    printf 'pcm.!default { type null }\n' >"$nullhome/.asoundrc"
    HOME=$nullhome "$beep" --rows "ALSA null device" || status=1
    rm -rf "$nullhome"
fi

# Idle.
if [[ -x $build/calcul ]]; then
    echo "run-all: idle check" >&2
    bash "$root/bench/idle.sh" --rows "$build/calcul" || status=1
    if command -v openbox >/dev/null; then
        bash "$root/bench/idle.sh" --rows --wm openbox --label "under openbox" "$build/calcul" || status=1
        CALCUL_DESKTOP=box bash "$root/bench/idle.sh" --rows --wm openbox --label "under openbox, boxed desktop" \
            "$build/calcul" || status=1
    fi
else
    echo "| idle | calcul not built | | |"
fi

exit $status
