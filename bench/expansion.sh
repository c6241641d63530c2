#!/usr/bin/env bash
# Expansion cost inside rustc: `cargo check` of a generated crate with many
# derives, against the same crate with the derives left out. The macro crate
# is built beforehand, so the difference is what expanding and checking the
# generated code costs. Usage: bench/expansion.sh [ITEMS] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
items=${1:-400}
runs=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$(pwd)

source_text() { # with_derives: 1 or 0
  local derive_enum='' derive_config='' debug='' skip=''
  if [ "$1" = 1 ]; then
    derive_enum='#[derive(EnumDisplay)]'
    derive_config='#[derive(ConfigDisplay)]'
    debug='#[cfg_display(debug_fmt)]'
    skip='#[cfg_display(skip)]'
    echo 'use vantrelo_proc_macros::{ConfigDisplay, EnumDisplay};'
  fi
  for i in $(seq "$items"); do
    echo "$derive_enum enum E$i { Alpha, Beta, Gamma, Delta, Epsilon, Zeta, Eta, Theta }"
    echo "$derive_config struct C$i<T> { a: u32, $debug b: String, c: Option<T>, $skip d: u8 }"
  done
  echo 'fn main() {}'
}

for crate in with_derives without_derives; do
  mkdir -p "$work/$crate/src"
  cat > "$work/$crate/Cargo.toml" <<TOML
[package]
name = "$crate"
version = "0.1.0"
edition = "2021"
[dependencies]
vantrelo-proc-macros = { path = "$root/common/vantrelo-proc-macros" }
[workspace]
TOML
done
{ echo '#![allow(dead_code)]'; source_text 1; } > "$work/with_derives/src/main.rs"
{ echo '#![allow(dead_code)]'; source_text 0; } > "$work/without_derives/src/main.rs"

export CARGO_TARGET_DIR=$work/target
for crate in with_derives without_derives; do
  (cd "$work/$crate" && cargo check -q)
done
for crate in with_derives without_derives; do
  for r in $(seq "$runs"); do
    touch "$work/$crate/src/main.rs"
    start=$(date +%s.%N)
    (cd "$work/$crate" && cargo check -q)
    end=$(date +%s.%N)
    awk -v c="$crate" -v n="$items" -v s="$start" -v e="$end" \
      'BEGIN { printf "%-16s %d enums + %d structs: %.3f s\n", c, n, n, e - s }'
  done
done
