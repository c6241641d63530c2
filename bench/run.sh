#!/usr/bin/env bash
# Runs every benchmark and writes bench/RESULTS.md and bench/per_use.png.
# Usage: bench/run.sh [--quick] [--jobs N] [--rounds N] [CRATE_DIR]
# CRATE_DIR defaults to this checkout. Needs valgrind, taskset, a C++20
# compiler, Python 3 and matplotlib (installed from PyPI when missing).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for tool in valgrind taskset python3 cargo; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
python3 -c 'import matplotlib' 2>/dev/null || python3 -m pip install -q matplotlib
exec python3 "$here/bench.py" "$@"
