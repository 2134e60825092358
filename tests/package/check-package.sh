#!/usr/bin/env bash
# Builds the Debian package into a scratch folder, as make package does, and
# checks it as a distribution would: lintian must find no error and no
# warning. Its informational notes are shown; with "strict" (the release
# build), those that the package once had (unhardened or unstripped
# programs, a desktop entry without keywords) fail the test too.
#   check-package.sh PATH/TO/cpack BUILD_DIR strict|lenient
# Exit status 0 passed, 77 skipped (the Debian tools are not installed), else failed.
set -u
cpack=$1
build=$2
notes=${3:-strict}

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/../e2e/lib.sh"
need_tools dpkg-deb dpkg-shlibdeps lintian
start_work

if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack could not build the package"
fi
debs=("$work"/calcul_*.deb)
[[ -f ${debs[0]} ]] || fail "cpack wrote no calcul_*.deb"
deb=${debs[0]}

# lintian warns on stderr when it runs as root; only its tags are read.
lintian --display-info "$deb" >"$work/lintian.txt" 2>"$work/lintian.err"
status=$?
cat "$work/lintian.txt"
if [[ $status -ne 0 && ! -s $work/lintian.txt ]]; then
  cat "$work/lintian.err" >&2
  fail "lintian could not check the package (status $status)"
fi
grep -q '^[EW]: ' "$work/lintian.txt" && fail "lintian reports errors or warnings on $(basename "$deb")"
if [[ $notes == strict ]]; then
  grep -E '^I: .*(hardening-|binary-has-unneeded-section|desktop-entry-lacks-keywords-entry)' "$work/lintian.txt" &&
    fail "the programs are not hardened and stripped, or the desktop entry lacks keywords"
fi

# What lintian does not insist on, but a user looks for.
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/calcul ./usr/bin/calcul-session ./usr/share/doc/calcul/copyright \
  ./usr/share/doc/calcul/changelog.gz ./usr/share/applications/invalid.calcul.Calcul.desktop \
  ./usr/share/metainfo/invalid.calcul.Calcul.metainfo.xml ./usr/share/icons/hicolor/32x32/apps/calcul.png \
  ./usr/share/icons/hicolor/64x64/apps/calcul.png ./usr/share/icons/hicolor/128x128/apps/calcul.png; do
  grep -q " $path\$" <<<"$contents" || fail "$path is missing from the package"
done
echo "passed: $(basename "$deb"), lintian reports no error and no warning"
