#!/usr/bin/env bash
# Runs one fuzz target for a while on a working corpus seeded from
# tests/fuzz/corpus/<target>, and prints libFuzzer's closing figures.
#   tests/fuzz/run.sh TARGET [SECONDS] [JOBS]
# Needs the fuzz preset built: cmake --preset fuzz && cmake --build --preset fuzz
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
target=${1:?usage: run.sh TARGET [SECONDS] [JOBS]}
seconds=${2:-60}
build=${CALCUL_FUZZ_BUILD:-$root/build-fuzz}
bin=$build/tests/fuzz/$target
[[ -x $bin ]] || { echo "no $bin: cmake --preset fuzz && cmake --build --preset fuzz" >&2; exit 2; }

work=$build/fuzz-corpus/$target
artifacts=$build/fuzz-artifacts/$target/
mkdir -p "$work" "$artifacts"
# A UBSan report is a finding, not a note: stop at the first.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
dict=()
[[ -f $here/$target.dict ]] && dict=(-dict="$here/$target.dict")
exec "$bin" "${dict[@]}" -max_total_time="$seconds" -max_len=256 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$artifacts" "$work" "$here/corpus/$target"
