#!/usr/bin/env bash
# Instructions per OK round trip (OK pressed -> result text set -> trace
# window repainted and presented), counted by callgrind: a count that does not
# depend on the machine's load, unlike the times of calcul_bench.
#
#   bench/callgrind.sh [--rows] [CALCUL_BENCH]   (default build/bench/calcul_bench)
#
# calcul_bench runs BM_OkRoundTrip_Fixed, the program's real procedures in its
# real modal loop, for exactly N round trips when CALCUL_ROUNDTRIPS=N is set.
# It runs twice under valgrind --tool=callgrind, with FEW and MANY round
# trips; the difference of the two totals divided by MANY - FEW is the cost of
# one round trip, the start-up and teardown of both runs cancelling out.
# ROUNDTRIPS_FEW and ROUNDTRIPS_MANY change the counts (10 and 110).
# --rows prints a Markdown table row for bench/run-all.sh.
# Target: no more instructions than the 210170 a round trip took before the
# windowing layer's second draft and the X11 backend (OKTRIP_TARGET to
# change it).
# Exit status: 0 when counted within the target, 1 when counted above it, 2
# when it cannot run (no valgrind, no bench).
set -uo pipefail

rows=0
if [[ "${1:-}" == "--rows" ]]; then rows=1; shift; fi
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-${CALCUL_BUILD:-$root/build}/bench/calcul_bench}
few=${ROUNDTRIPS_FEW:-10}
many=${ROUNDTRIPS_MANY:-110}
target=${OKTRIP_TARGET:-210170}

die() { echo "callgrind.sh: $*" >&2; exit 2; }
command -v valgrind >/dev/null || die "valgrind missing (tools/install-deps.sh bench)"
[[ -x $bench ]] || die "no benchmark program at $bench"
(( many > few && few >= 0 )) || die "ROUNDTRIPS_MANY must exceed ROUNDTRIPS_FEW"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Total instructions of one run of N round trips.
count() {
    local n=$1 out=$tmp/callgrind.$1
    CALCUL_ROUNDTRIPS=$n valgrind --tool=callgrind --callgrind-out-file="$out" \
        "$bench" --benchmark_filter='^BM_OkRoundTrip_Fixed/' >"$tmp/stdout.$n" 2>"$tmp/stderr.$n" ||
        die "the run of $n round trips failed: $(tail -c 400 "$tmp/stderr.$n")"
    grep -q 'BM_OkRoundTrip_Fixed' "$tmp/stdout.$n" || die "calcul_bench has no BM_OkRoundTrip_Fixed"
    if grep -q 'ERROR OCCURRED' "$tmp/stdout.$n"; then
        die "the round trip failed: $(grep 'ERROR OCCURRED' "$tmp/stdout.$n")"
    fi
    awk '/^(summary|totals):/ { print $2; exit }' "$out"
}

echo "callgrind.sh: $few and $many round trips under callgrind" >&2
low=$(count "$few") || exit 2
high=$(count "$many") || exit 2
per=$(( (high - low) / (many - few) ))

if (( per <= target )); then verdict=pass; else verdict="**missed** by $(( per - target ))"; fi
if [[ $rows -eq 1 ]]; then
    echo "| callgrind OK round trip (press, result, trace repaint, present) | $per instructions | ≤ $target | $verdict |"
else
    echo "instructions: $low for $few round trips, $high for $many"
    echo "per OK round trip: $per (target at most $target: $verdict)"
fi
(( per <= target ))
