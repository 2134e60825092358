#!/usr/bin/env bash
# What the desktop sees of the installed program: installs the build into a
# scratch root, as the package would lay it out, and checks
#  - the AppStream metainfo and the tree around it with appstreamcli, offline
#    and strictly (every note fails, but the one on the id's domain: the
#    project owns none and builds its id on the reserved .invalid), so that
#    the desktop entry it launches is found under the id's name;
#  - that its newest release is the version being built;
#  - the desktop entry's startup keys: the launcher waits for the program
#    (StartupNotify) and matches its window by class (StartupWMClass);
#  - the icon at every installed size: each a PNG of that size and the 32 × 32
#    icon enlarged pixel for pixel, transparency included.
#   check-desktop-files.sh BUILD_DIR VERSION
# Exit status 0 passed, 77 skipped (appstreamcli or ImageMagick missing), else failed.
set -u
build=$1
version=$2
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
need_tools appstreamcli convert compare identify
start_work

# Here a failed check does not end the script: the ones after it still run.
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

root=$work/root
if ! DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAILED: the build does not install" >&2
  exit 1
fi
share=$root/usr/share
metainfo=("$share"/metainfo/*.metainfo.xml)
[[ ${#metainfo[@]} -eq 1 && -f ${metainfo[0]} ]] || { echo "FAILED: not one metainfo file: ${metainfo[*]}" >&2; exit 1; }
id=$(basename "${metainfo[0]}" .metainfo.xml)

strict=(--no-net --strict --override=cid-maybe-not-rdns=pedantic)
appstreamcli validate "${strict[@]}" "${metainfo[0]}" >"$work/validate.txt" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/validate.txt")"
appstreamcli validate-tree "${strict[@]}" "$root" >"$work/tree.txt" 2>&1 ||
  fail "appstreamcli validate-tree: $(cat "$work/tree.txt")"

newest=$(grep -o '<release version="[^"]*"' "${metainfo[0]}" | head -n 1 | cut -d'"' -f2)
[[ $newest == "$version" ]] || fail "the newest release in the metainfo is ${newest:-none}, the build is $version"

desktop=$share/applications/$id.desktop
if [[ -f $desktop ]]; then
  for key in StartupNotify=true StartupWMClass=Calcul; do
    grep -qx "$key" "$desktop" || fail "$id.desktop lacks $key"
  done
else
  fail "no desktop entry named $id.desktop"
fi

icons=$share/icons/hicolor
small=$icons/32x32/apps/calcul.png
[[ -f $small ]] || fail "no 32 × 32 icon"
for size in 32 64 128; do
  icon=$icons/${size}x${size}/apps/calcul.png
  [[ -f $icon ]] || { fail "no $size × $size icon"; continue; }
  got=$(identify -format '%m %wx%h %[channels]' "$icon" 2>&1)
  [[ $got == "PNG ${size}x${size} srgba" ]] || fail "the $size × $size icon is $got"
  [[ -f $small ]] || continue
  # -sample picks the nearest pixel: the 32 × 32 icon blown up block for block.
  # compare weighs colours only, so the transparency is compared on its own.
  convert "$small" -sample "${size}x${size}" "$work/want.png"
  diff=$(compare -metric AE "$icon" "$work/want.png" null: 2>&1)
  [[ $diff == 0 ]] || fail "the $size × $size icon is not the 32 × 32 one enlarged ($diff pixels differ)"
  convert "$icon" -alpha extract "$work/got-alpha.png"
  convert "$work/want.png" -alpha extract "$work/want-alpha.png"
  diff=$(compare -metric AE "$work/got-alpha.png" "$work/want-alpha.png" null: 2>&1)
  [[ $diff == 0 ]] || fail "the $size × $size icon's transparency is not the 32 × 32 one's ($diff pixels differ)"
done

[[ $failures -eq 0 ]] || exit 1
echo "passed: $id, its metainfo, desktop entry and icons"
