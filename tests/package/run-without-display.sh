#!/usr/bin/env bash
# make run on a machine without a reachable display stops before it builds
# anything, with one line on standard error that says why, and a failure
# status; the check finds an X server by its socket when xdpyinfo is absent.
#   run-without-display.sh SOURCE_DIR
set -u
source_dir=$1
# shellcheck source=tests/e2e/lib.sh
source "$source_dir/tests/e2e/lib.sh"
start_work
# Here a failed check does not end the script: the ones after it still run.
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# A display number that nothing serves.
free=4000
while [[ -e /tmp/.X11-unix/X$free ]]; do free=$((free + 1)); done

# Each case: the environment (unset names first, as env wants), then the words
# the one line must hold.
cases=(
  "-u DISPLAY -u WAYLAND_DISPLAY|neither DISPLAY nor WAYLAND_DISPLAY is set"
  "-u WAYLAND_DISPLAY DISPLAY=:$free|DISPLAY=:$free does not answer"
  "-u DISPLAY WAYLAND_DISPLAY=calcul-none XDG_RUNTIME_DIR=$work|no Wayland server at $work/calcul-none"
)
for case in "${cases[@]}"; do
  settings=${case%%|*} words=${case#*|}
  # Not the make that runs the suite: its flags and variables stay out.
  # shellcheck disable=SC2086
  (cd "$source_dir" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u SDL_VIDEODRIVER $settings \
    timeout 60 make run >"$work/out" 2>"$work/err")
  status=$?
  [[ $status -ne 0 ]] || fail "[$settings] make run succeeded"
  [[ $status -ne 124 ]] || fail "[$settings] make run did not stop"
  [[ -s $work/out ]] && fail "[$settings] make run wrote to standard output: $(head -c 300 "$work/out")"
  lines=$(wc -l <"$work/err")
  [[ $lines -eq 1 ]] || fail "[$settings] $lines lines on standard error, expected 1: $(head -c 500 "$work/err")"
  grep -qF "$words" "$work/err" || fail "[$settings] the line does not say \"$words\": $(cat "$work/err")"
done

# With a server there, the check is silent, asked through xdpyinfo or, when
# that is not installed, through the server's socket.
if command -v Xvfb >/dev/null; then
  start_xvfb 640x480 || fail "no X server could be started"
  number=${xvfb_display#:}
  mkdir "$work/bin"
  ln -s "$(command -v bash)" "$work/bin/bash"
  ln -s "$(command -v timeout)" "$work/bin/timeout"
  check=$source_dir/tools/check-display.sh
  said=$(env -u WAYLAND_DISPLAY DISPLAY=":$number" bash "$check")
  [[ -z $said ]] || fail "with a server on :$number, check-display.sh says: $said"
  said=$(env -u WAYLAND_DISPLAY DISPLAY=":$number" PATH="$work/bin" "$work/bin/bash" "$check")
  [[ -z $said ]] || fail "with a server on :$number and no xdpyinfo, check-display.sh says: $said"
  said=$(env -u WAYLAND_DISPLAY DISPLAY=":$free" PATH="$work/bin" "$work/bin/bash" "$check")
  [[ -n $said ]] || fail "with no server on :$free and no xdpyinfo, check-display.sh is silent"
else
  echo "the case with a server is left out: Xvfb is not installed"
fi

[[ $failures -eq 0 ]] || exit 1
echo passed
