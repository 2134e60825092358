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

for tool in Xvfb xdotool xdpyinfo xprop; do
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
  [[ -s $work/calcul.err ]] && sed 's/^/calcul: /' "$work/calcul.err" >&2
  exit 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  n=$(head -n 1 "$work/display" 2>/dev/null)
  [[ -n $n ]] && xdpyinfo -display ":$n" >/dev/null 2>&1 && break
  sleep 0.1
done
[[ -n ${n:-} ]] || fail "no X server could be started"
export DISPLAY=:$n

# No sound device is needed: a beep without one is silent, but the library
# is still loaded at the first beep.
"$calcul" >/dev/null 2>"$work/calcul.err" &
calcul_pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Calcul$' 2>/dev/null | head -n 1)
  [[ -n $window ]] && break
  kill -0 "$calcul_pid" 2>/dev/null || fail "calcul ended before showing its window"
  sleep 0.1
done
[[ -n $window ]] || fail "no window appeared"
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
for k in alt+c h Tab Tab Tab space; do
  xdotool key --clearmodifiers "$k"
  sleep 0.3
done
for _ in $(seq 50); do
  [[ -n $(mapped 'libasound') ]] && break
  sleep 0.1
done
[[ -n $(mapped 'libasound') ]] || fail "\"Aide\" did not load the sound library"
[[ -z $(mapped 'libSDL2|calcul-sdl') ]] || fail "SDL is mapped after the beep"
sleep 1

xdotool windowclose "$window" 2>/dev/null
status=
for _ in $(seq 50); do
  if ! kill -0 "$calcul_pid" 2>/dev/null; then
    wait "$calcul_pid"
    status=$?
    calcul_pid=
    break
  fi
  sleep 0.1
done
[[ -n $status ]] || fail "calcul still runs after its window was destroyed"
[[ $status == 0 ]] || fail "calcul ended with status $status after its window was destroyed"
[[ -s $work/calcul.err ]] && fail "calcul wrote on stderr"
echo passed
