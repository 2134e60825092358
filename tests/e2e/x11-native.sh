#!/usr/bin/env bash
# Calcul on an X server runs on XCB alone: checks, in the real window under a
# private Xvfb, that no SDL library is mapped and no sound library either
# until the first beep ("Aide"), that the window carries its name, class,
# icon and close protocol, and that destroying the window from outside (as
# `xdotool windowclose` does) ends the program by its quit path: exit status
# 0, nothing on stderr.
#   x11-native.sh PATH/TO/calcul
# Exit status 0 passed, 77 skipped (no X server or tools here), else failed.
set -u
calcul=$1

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

need_tools Xvfb xdotool xprop
start_work
start_xvfb || fail "no X server could be started"
export DISPLAY=$xvfb_display

# No sound device is needed: a beep without one is silent, but the library
# is still loaded at the first beep.
"$calcul" >/dev/null 2>"$work/calcul.err" &
calcul_pid=$!
wait_for_window
sleep 0.3

mapped() { grep -E "$1" "/proc/$calcul_pid/maps" | awk '{print $6}' | sort -u; }
[[ -z $(mapped 'libSDL2|calcul-sdl') ]] || fail "SDL is mapped on X11: $(mapped 'libSDL2|calcul-sdl')"
[[ -z $(mapped 'libasound') ]] || fail "the sound library is mapped before any beep"

props=$(xprop -id "$window" WM_CLASS _NET_WM_NAME WM_PROTOCOLS _NET_WM_ICON 2>&1 | head -c 2000)
grep -q 'WM_CLASS(STRING) = "calcul", "Calcul"' <<<"$props" || fail "WM_CLASS: $props"
grep -q '_NET_WM_NAME(UTF8_STRING) = "Calcul"' <<<"$props" || fail "_NET_WM_NAME: $props"
grep -q 'WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW' <<<"$props" || fail "WM_PROTOCOLS: $props"
grep -Eq '_NET_WM_ICON\(CARDINAL\) = [[:space:]]*(Icon \(32 x 32\)|32, 32)' <<<"$props" ||
  fail "_NET_WM_ICON: $(head -c 300 <<<"$props")"

# "Aide" in the calculation dialog plays its tones: "~Calcul", "~Hypoténuse",
# then from X past Y and "Termine" to "Aide".
xdotool windowfocus --sync "$window" || fail "cannot focus the window"
keys alt+c h Tab Tab Tab space
for _ in $(seq 50); do
  [[ -n $(mapped 'libasound') ]] && break
  sleep 0.1
done
[[ -n $(mapped 'libasound') ]] || fail "\"Aide\" did not load the sound library"
[[ -z $(mapped 'libSDL2|calcul-sdl') ]] || fail "SDL is mapped after the beep"
sleep 1

xdotool windowclose "$window" 2>/dev/null
wait_for_exit "$calcul_pid" 50 || fail "calcul still runs after its window was destroyed"
calcul_pid=
[[ $exit_status == 0 ]] || fail "calcul ended with status $exit_status after its window was destroyed"
[[ -s $work/calcul.err ]] && fail "calcul wrote on stderr"
echo passed
