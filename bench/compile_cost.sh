#!/usr/bin/env bash
# Instructions (callgrind, every compiler process summed) of compiling the
# C++ core, with the compiler in CXX (default g++) and CXXFLAGS from the
# environment, which build.rs puts after its own flags.
#
#   bench/compile_cost.sh [CRATE_DIR]
#       the core as build.rs compiles it: its units, through a cargo build
#       of the macro crate in a fresh target folder; each unit's total, then
#       the sum
#   bench/compile_cost.sh --each-file [CRATE_DIR] [FLAGS...]
#       each .cpp under src/ compiled alone with FLAGS (default -O1), to see
#       which files cost
#
# CRATE_DIR is a checkout of the project, this one by default.
set -euo pipefail
each_file=
if [ "${1:-}" = --each-file ]; then each_file=1; shift; fi
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
[ $# -gt 0 ] && shift
crate=$root/common/vantrelo-proc-macros
cxx=${CXX:-g++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The instructions of the callgrind files in $work/cg, by the unit or file
# each compiler process worked on (the assembler and the driver count too).
sum() { # label [--units]
  python3 - "$work/cg" "$@" <<'PY'
import glob, re, sys
total, units = 0, {}
for path in glob.glob(sys.argv[1] + "/cg.*"):
    cmd, count = "", 0
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("cmd:"):
                cmd = line
            elif line.startswith("summary:") or line.startswith("totals:"):
                count = int(line.split()[1])
                break
    if "--version" not in cmd:
        total += count
        # The driver, the compiler proper and the assembler of a unit each
        # name it (its source or its object) on their command line.
        unit = re.search(r"vantrelo_core_[0-9]+", cmd)
        if unit:
            units[unit.group(0)] = units.get(unit.group(0), 0) + count
if len(sys.argv) > 3:
    for unit in sorted(units):
        print(f"{units[unit]:14d}  {unit}")
print(f"{total:14d}  {sys.argv[2]}")
PY
}

if [ -z "$each_file" ]; then
  # build.rs splits a CXX value that is not a file name with shell quoting,
  # so valgrind runs as a wrapper of the compiler.
  mkdir -p "$work/cg"
  CXX="valgrind --tool=callgrind --trace-children=yes --callgrind-out-file=$work/cg/cg.%p $cxx" \
    cargo build -q -p vantrelo-proc-macros --manifest-path "$root/Cargo.toml" --target-dir "$work/target"
  sum "the core's units (${CXX:-g++} ${CXXFLAGS:-})" --units
  exit 0
fi

flags=("$@")
[ ${#flags[@]} -gt 0 ] || flags=(-O1)
total=0
while IFS= read -r file; do
  rm -rf "$work/cg" && mkdir -p "$work/cg"
  valgrind --tool=callgrind --trace-children=yes --callgrind-out-file="$work/cg/cg.%p" \
    "$cxx" -std=c++20 "${flags[@]}" -fPIC -I "$crate/src" -c "$file" -o /dev/null >/dev/null 2>&1
  line=$(sum "${file#"$crate"/}")
  echo "$line"
  total=$((total + $(awk '{print $1}' <<<"$line")))
done < <(find "$crate/src" -name '*.cpp' | LC_ALL=C sort)
printf '%14d  total (%s %s)\n' "$total" "$cxx" "${flags[*]}"
