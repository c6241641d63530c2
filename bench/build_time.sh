#!/usr/bin/env bash
# Clean build time of the macro crate, as a user's first `cargo build` pays
# it: an empty target directory, the dev profile. Prints the wall time of
# each run and leaves cargo's timing report in bench/results/. Then the same
# for bench/syn_baseline, the smallest derive crate built on syn and quote.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
mkdir -p bench/results
for i in $(seq "$runs"); do
  target=$(mktemp -d)
  start=$(date +%s.%N)
  CARGO_TARGET_DIR=$target cargo build -q -p vantrelo-proc-macros --timings
  end=$(date +%s.%N)
  cp "$target"/cargo-timings/cargo-timing.html bench/results/cargo-timing.html
  rm -rf "$target"
  awk -v i="$i" -v s="$start" -v e="$end" 'BEGIN { printf "run %d: %.2f s\n", i, e - s }'
done
for i in $(seq "$runs"); do
  target=$(mktemp -d)
  start=$(date +%s.%N)
  (cd bench/syn_baseline && CARGO_TARGET_DIR=$target cargo build -q)
  end=$(date +%s.%N)
  rm -rf "$target"
  awk -v i="$i" -v s="$start" -v e="$end" 'BEGIN { printf "syn baseline run %d: %.2f s\n", i, e - s }'
done
