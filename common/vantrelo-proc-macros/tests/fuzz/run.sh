#!/usr/bin/env bash
# tests/fuzz/run.sh [SECONDS [TARGET...]]: builds the libFuzzer targets
# (clang, ASan + UBSan) and runs each for SECONDS (default 60), one after the
# other (or only the TARGETs named, `source` or `records`):
#   vantrelo-fuzz-source   source text -> the lexer -> every macro
#   vantrelo-fuzz-records  arbitrary bridge records -> every macro
# The seeds are the committed items in tests/fuzz/corpus and a sample of the
# struct, enum and union definitions in the crates cargo downloaded (more of
# them the longer the run). Inputs that found new coverage accumulate in the
# work directory between runs. A finding (crash, sanitizer report, property
# violation, leak, or an input slower than VANTRELO_FUZZ_TIMEOUT seconds) is
# saved there as TARGET-crash-*, TARGET-leak-* or TARGET-timeout-*, and the
# script exits 1.
#
# Environment: CXX (default clang++-16), VANTRELO_FUZZ_BUILD (the build
# directory, default build/fuzz in the crate), VANTRELO_FUZZ_WORK (default
# BUILD/work), VANTRELO_FUZZ_TIMEOUT (default 10), CARGO_HOME; for long runs
# (campaign.sh sets them): VANTRELO_FUZZ_JOBS (worker processes per target,
# default 1; more than one runs libFuzzer's fork mode, where a finding is
# saved and the run goes on), VANTRELO_FUZZ_RUNS (stop a target after that
# many executions, or SECONDS, whichever comes first), VANTRELO_FUZZ_FLAGS
# (further libFuzzer flags, split at spaces, e.g. -use_value_profile=1).
set -euo pipefail
crate=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(source records)
build=${VANTRELO_FUZZ_BUILD:-$crate/build/fuzz}
work=${VANTRELO_FUZZ_WORK:-$build/work}
timeout=${VANTRELO_FUZZ_TIMEOUT:-10}
jobs=${VANTRELO_FUZZ_JOBS:-1}
runs_limit=${VANTRELO_FUZZ_RUNS:-}
read -ra extra_flags <<<"${VANTRELO_FUZZ_FLAGS:-}"
registry=${CARGO_HOME:-$HOME/.cargo}/registry/src

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
CXX=${CXX:-clang++-16} cmake -S "$crate" -B "$build" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRELO_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(($(nproc) < 8 ? $(nproc) : 8))" \
  --target vantrelo-fuzz vantrelo-parse-corpus >/dev/null
fuzz=$build/tests/fuzz

# Seeds, made afresh on every run.
seeds=$work/seeds
rm -rf "$seeds"
mkdir -p "$seeds/items" "$seeds/source" "$seeds/records" "$work/found"
if [ -d "$registry" ]; then
  "$build/vantrelo-parse-corpus" --write-items "$seeds/items" "$registry" >/dev/null || true
fi
# About twenty items per second of fuzzing, spread over the whole corpus.
total=$(find "$seeds/items" -type f | wc -l)
keep=$((seconds * 20 > 500 ? seconds * 20 : 500))
step=$((total > keep ? total / keep : 1))
find "$seeds/items" -type f | sort | awk -v step="$step" 'NR % step == 0' |
  xargs -r cp -t "$seeds/source"
rm -rf "$seeds/items"
cp "$crate"/tests/fuzz/corpus/*.rs "$seeds/source"
"$fuzz/vantrelo-fuzz-seeds" "$seeds/records" "$seeds/source" >/dev/null

status=0
passed=0
failed=0
for target in "${targets[@]}"; do
  corpus=$work/corpus-$target
  log=$work/$target.log
  mkdir -p "$corpus"
  flags=(-max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=4096
    -print_final_stats=1 -dict="$crate/tests/fuzz/rust.dict"
    -artifact_prefix="$work/found/$target-")
  limits="${seconds}s"
  if [ -n "$runs_limit" ]; then
    flags+=(-runs="$runs_limit")
    limits="$limits or $runs_limit executions"
  fi
  if [ "$jobs" -gt 1 ]; then
    flags+=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
    limits="$limits, $jobs workers"
  fi
  flags+=("${extra_flags[@]}")
  echo "fuzzing $target for $limits ($(find "$seeds/$target" -type f | wc -l) seeds)"
  # Fork mode goes on past a finding, so the artifacts written during the
  # run tell, not the exit status alone.
  start=$work/found/.start-$target
  touch "$start"
  fuzzed=0
  (cd "$work/found" && "$fuzz/vantrelo-fuzz-$target" "${flags[@]}" \
    "$corpus" "$seeds/$target") >"$log" 2>&1 || fuzzed=$?
  findings=$(find "$work/found" -name "$target-*" -newer "$start" | wc -l)
  if [ "$fuzzed" = 0 ] && [ "$findings" = 0 ]; then
    # One process ends with its final stats; fork mode with its last status
    # line (`#RUNS: cov: ...`) and `INFO: exiting: 0 time: Ss`.
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -1)
    time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p; s/^INFO: exiting: 0 time: \([0-9]*\)s.*/\1/p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    echo "  $target: ${runs:-?} executions in ${time:-?}s, ${cov:-cov: ?}, no finding"
    passed=$((passed + 1))
  else
    status=1
    failed=$((failed + 1))
    echo "  $target: FINDING (exit status $fuzzed, $findings saved in $work/found; log: $log)"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|\w[^ ]*: .*(record|failure|identifier|punct|literal|differ|group|text|status|message)|artifact_prefix|Test unit written)' "$log" | head -20 || true
  fi
done
echo "fuzz: $passed passed, $failed failed"
exit "$status"
