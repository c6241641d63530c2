#!/usr/bin/env bash
# tests/fuzz/coverage.sh [WORK...]: replays fuzz inputs through both targets
# built with clang's source-based coverage and reports the lines, branches
# and functions of the core (src/) they reach. It always replays the seeds
# every run starts from: the committed items of tests/fuzz/corpus through the
# source target and the records vantrelo-fuzz-seeds writes from them through
# the structured one. Each WORK, a work directory of run.sh, adds the inputs
# a run kept there (corpus-TARGET) and its seeds (seeds/TARGET).
#
# Then it checks the probes below: places of the core that a long run with
# value profiling never reached until seeds were written for them. A probe
# names a line by a pattern that matches exactly one line of src/; `line`
# asks that the line ran, `true` that the condition starting where the
# pattern matches was true at least once. A probe not reached, or whose
# pattern no longer matches one line, makes the script exit 1.
#
# Writes BUILD/report.txt (the per-file summary, also printed) and
# BUILD/html/index.html (every line and branch of src/ with its counts).
#
# Environment: CXX (default clang++-16), LLVM_PROFDATA (llvm-profdata-16),
# LLVM_COV (llvm-cov-16), VANTRELO_COVERAGE_BUILD (the build directory,
# default build/fuzz-coverage in the crate).
set -euo pipefail
crate=$(cd "$(dirname "$0")/../.." && pwd)
build=${VANTRELO_COVERAGE_BUILD:-$crate/build/fuzz-coverage}
profdata=${LLVM_PROFDATA:-llvm-profdata-16}
cov=${LLVM_COV:-llvm-cov-16}

# name | kind | pattern (extended regex, one line of src/)
probes=(
  "partial_clone(partial, default)|line|\"partial_clone has both 'partial' and 'default'"
  "partial_clone()|line|\"partial_clone attribute must have nested attribute of either"
  "\$l:lifetime generic parameter|true|if \\(lifetime_fragment\\)"
  "entry that is only ::|line|\"expected nested attribute\""
  "minus sign and numeric literal|true|is_numeric_literal\\(tokens, i \\+ 1\\)"
  "entry path with a :: segment|line|entry_error\\(\"expected ident\""
)

for tool in "$profdata" "$cov"; do
  command -v "$tool" >/dev/null || {
    echo "missing: $tool (apt-get install llvm-16)" >&2
    exit 1
  }
done
for work in "$@"; do
  [ -d "$work" ] || { echo "not a directory: $work" >&2; exit 2; }
done

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
flags="-fprofile-instr-generate -fcoverage-mapping"
CXX=${CXX:-clang++-16} cmake -S "$crate" -B "$build" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=Debug -DVANTRELO_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" -j "$(($(nproc) < 8 ? $(nproc) : 8))" \
  --target vantrelo-fuzz >/dev/null
fuzz=$build/tests/fuzz

profiles=$build/profiles
rm -rf "$profiles" "$build/seeds"
mkdir -p "$profiles" "$build/seeds"
LLVM_PROFILE_FILE="$profiles/seeds.profraw" \
  "$fuzz/vantrelo-fuzz-seeds" "$build/seeds" "$crate/tests/fuzz/corpus" >/dev/null
rm -f "$profiles/seeds.profraw"

for target in source records; do
  inputs=()
  if [ "$target" = source ]; then
    inputs+=("$crate/tests/fuzz/corpus")
  else
    inputs+=("$build/seeds")
  fi
  for work in "$@"; do
    for dir in "$work/corpus-$target" "$work/seeds/$target"; do
      [ -d "$dir" ] && inputs+=("$dir")
    done
  done
  count=$(find "${inputs[@]}" -type f | wc -l)
  echo "replaying $count inputs through $target"
  # -runs=0: run every input of the directories once, then stop.
  if ! LLVM_PROFILE_FILE="$profiles/$target-%p.profraw" \
    "$fuzz/vantrelo-fuzz-$target" -runs=0 -rss_limit_mb=4096 \
    "${inputs[@]}" >"$build/$target.log" 2>&1; then
    echo "  $target: an input failed (log: $build/$target.log)" >&2
    exit 1
  fi
done

"$profdata" merge -sparse "$profiles"/*.profraw -o "$build/fuzz.profdata"
# Both targets hold the same core. Only LLVMFuzzerTestOneInput differs
# between them, which llvm-cov warns of (in colour) on every call.
objects=("$fuzz/vantrelo-fuzz-source" -object "$fuzz/vantrelo-fuzz-records")
cov() {
  "$cov" "$1" "${objects[@]}" -instr-profile="$build/fuzz.profdata" "${@:2}" \
    2> >(sed 's/\x1b\[[0-9;]*m//g' | grep -v 'functions have mismatched data' >&2)
}
cov report "$crate/src" | sed "s|$crate/||" | tee "$build/report.txt"
cov show -format=html -show-branches=count -output-dir="$build/html" "$crate/src"

# One probe: the count of its line, or the true count of its condition, as
# `llvm-cov show` prints them (0 is the only text that means never).
status=0
for probe in "${probes[@]}"; do
  IFS='|' read -r name kind pattern <<<"$probe"
  mapfile -t hits < <(grep -rnE --include='*.cpp' --include='*.h' "$pattern" "$crate/src" || true)
  if [ ${#hits[@]} != 1 ]; then
    echo "probe '$name': /$pattern/ matches ${#hits[@]} lines of src/, not one; update the probe" >&2
    status=1
    continue
  fi
  file=${hits[0]%%:*}
  rest=${hits[0]#*:}
  line=${rest%%:*}
  text=${rest#*:}
  column=$(($(grep -boE "$pattern" <<<"$text" | head -1 | cut -d: -f1) + 1))
  count=
  if [ "$kind" = true ]; then
    # The pattern may start before the condition (`if (`): take the first
    # branch of the line at or after the match.
    while IFS= read -r out; do
      if [[ $out =~ Branch\ \(([0-9]+):([0-9]+)\):\ \[True:\ ([^,]+), ]] &&
        ((BASH_REMATCH[1] == line && BASH_REMATCH[2] >= column)); then
        count=${BASH_REMATCH[3]}
        break
      fi
    done < <(cov show -show-branches=count "$file")
  else
    while IFS= read -r out; do
      if [[ $out =~ ^\ *([0-9]+)\|\ *([^|]*)\| ]] && ((BASH_REMATCH[1] == line)); then
        count=${BASH_REMATCH[2]}
        break
      fi
    done < <(cov show "$file")
  fi
  where="${file#"$crate"/}:$line"
  if [ -z "$count" ] || [ "$count" = 0 ]; then
    echo "probe '$name' ($where): NOT REACHED${count:+ (count 0)}"
    status=1
  else
    echo "probe '$name' ($where): reached, $kind count $count"
  fi
done
echo "html report: $build/html/index.html"
exit "$status"
