#!/usr/bin/env bash
# Checks a screenshot of the demo (see run-under-xvfb.sh): the desktop's
# colour around the window, the client's white inside it, and the
# triangle's black band where the demo drew it.
#
#   check-demo-screenshot.sh OUT.png
set -euo pipefail
png="$1"
# X Y WIDTH HEIGHT: the host window on the screen.
source "$png.geometry"
read -r _ cx cy cw ch < <(grep '^client ' "$png.out")
scale=$((WIDTH / 640))
(( scale >= 1 )) || { echo "window of width $WIDTH cannot hold the desktop" >&2; exit 1; }

# Desktop point (x, y), origin lower left, to the screen pixel at the middle
# of its scale × scale block.
screen_x() { echo $((X + $1 * scale + scale / 2)); }
screen_y() { echo $((Y + (479 - $1) * scale + scale / 2)); }

names=()
points=()
wants=()
expect() {  # name desktop-x desktop-y RRGGBB
  names+=("$1")
  points+=("%[hex:p{$(screen_x "$2"),$(screen_y "$3")}]")
  wants+=("$4")
}
expect "desktop background" 5 5 408080
expect "client, away from the triangle" $((cx + cw - 10)) $((cy + ch - 10)) FFFFFF
expect "inside the triangle" $((cx + 200)) $((cy + 60)) FFFFFF
expect "bottom edge of the triangle" $((cx + 120)) $((cy + 23)) 000000
expect "right edge of the triangle" $((cx + 217)) $((cy + 80)) 000000
expect "slanted edge of the triangle" $((cx + 120)) $((cy + 83)) 000000

read -r -a got < <(convert "$png" -format "${points[*]}\n" info:)
failed=0
for i in "${!names[@]}"; do
  # Colours come back as RRGGBB, with an alpha byte on some builds.
  value="${got[$i]:0:6}"
  if [[ "${value^^}" != "${wants[$i]}" ]]; then
    echo "${names[$i]}: got ${value}, want ${wants[$i]}" >&2
    failed=1
  fi
done
exit "$failed"
