#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing when they are all present; uses sudo when not root.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fontconfig fonts-liberation fonts-dejavu-core
  xvfb xdotool imagemagick x11-utils
  valgrind locales
)
for option in "$@"; do
  case "$option" in
    # Only for the benchmarks and fuzzing.
    --extra) packages+=(x11-apps clang libclang-rt-14-dev libx11-dev libxdamage-dev dpkg-dev) ;;
    # Only for the Debian package: dpkg-shlibdeps reads its dependencies.
    --package) packages+=(dpkg-dev) ;;
    # Only for the page: the compiler, GoogleTest's sources, the browser its
    # tests drive (npm installs puppeteer-core, which fetches no browser).
    --web)
      packages+=(emscripten googletest chromium)
      command -v npm >/dev/null || packages+=(npm) ;;
    *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
