#!/usr/bin/env bash
# Without a display the platform cannot start, and calcul must say so with
# exit status 1 at once, not run on unseen.
#   no-display.sh PATH/TO/calcul
set -u
calcul=$1
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=/nonexistent \
  timeout 10 "$calcul" </dev/null >/dev/null 2>&1
status=$?
if [[ $status == 124 ]]; then
  echo "FAILED: calcul kept running without a display" >&2
  exit 1
fi
if [[ $status != 1 ]]; then
  echo "FAILED: exit status $status without a display, expected 1" >&2
  exit 1
fi
echo passed
