#!/usr/bin/env bash
# Installs the Debian packages that a purpose needs, by group:
#   run      building and running the program alone (make run)
#   test     building everything and running the whole suite (make test)
#   bench    the benchmarks and fuzzing (make bench)
#   package  the Debian package and its check (make package)
# Groups add up: make test asks for run and test. With no group it installs
# run and test. Does nothing when they are all present; uses sudo when not root.
#   install-deps.sh [GROUP...]
set -euo pipefail

# FreeType, fontconfig and the fonts only build: the glyphs are baked into the
# program (tools/bake-glyphs); fc-match finds the font files at configure time.
# The X11 backend builds on XCB and XKB; ALSA's headers only (libasound is
# opened at the first beep).
run=(g++ cmake make pkg-config libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev libpng-dev fontconfig fonts-liberation
  libxcb1-dev libxcb-shm0-dev libxcb-xkb-dev libxkbcommon-x11-dev libasound2-dev)
# The package test builds the .deb and checks it with lintian.
# The X11 backend's tests fake keys through XTEST, set layouts with setxkbmap and copy with xclip;
# weston is the Wayland compositor the SDL module is tried on; openbox, icewm and fluxbox the window
# managers the real window is tried under (wmctrl asks them to close the window), xlogo (x11-apps)
# another program's window beside calcul's; appstreamcli validates the metainfo.
test=(libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core xvfb xdotool imagemagick x11-utils valgrind locales
  dpkg-dev lintian libxcb-xtest0-dev x11-xkb-utils xclip weston clang-format openbox icewm fluxbox wmctrl appstream
  x11-apps)
# The start-up and answering benches watch the windows through the DAMAGE extension (Xlib's and XCB's).
bench=(x11-apps clang libclang-rt-14-dev libxdamage-dev libxcb-damage0-dev dpkg-dev libbenchmark-dev valgrind)
# dpkg-shlibdeps (dpkg-dev) reads the package's dependencies.
package=(dpkg-dev lintian)
# The page: the compiler, GoogleTest's sources (the core's tests under node),
# the browsers its tests drive (npm installs puppeteer-core, which fetches no
# browser). Its glyphs are baked by a native build, so it needs run too.
web=(emscripten googletest chromium firefox-esr terser)

[[ $# -eq 0 ]] && set -- run test
packages=()
for group in "$@"; do
  case "${group#--}" in
    run) packages+=("${run[@]}") ;;
    test) packages+=("${test[@]}") ;;
    bench | extra) packages+=("${bench[@]}") ;;
    package) packages+=("${package[@]}") ;;
    web)
      packages+=("${web[@]}")
      command -v npm >/dev/null || packages+=(npm) ;;
    *) echo "install-deps.sh: unknown group $group (run, test, bench, package, web)" >&2; exit 2 ;;
  esac
done

# One question to dpkg for all of them, so that a warm make run stays quick.
installed=$'\n'$(dpkg-query -W -f='${db:Status-Abbrev}${Package}\n' "${packages[@]}" 2>/dev/null | sed -n 's/^ii *//p' || true)$'\n'
missing=()
for p in "${packages[@]}"; do
  [[ $installed == *$'\n'$p$'\n'* || " ${missing[*]} " == *" $p "* ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
