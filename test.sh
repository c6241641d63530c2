#!/usr/bin/env bash
# Runs every check of the project: formatting, the C++ core's tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, clippy, and the Rust tests
# (generated code compiled and run against the real packages, trybuild UI
# tests of the exact messages), and the item parser over every struct, enum
# and union in the crates cargo downloaded. Installs what it needs when it
# can.
set -euo pipefail
cd "$(dirname "$0")"

say() { printf '\n== %s\n' "$*"; }

need_apt=()
command -v cmake >/dev/null || need_apt+=(cmake)
command -v g++ >/dev/null || need_apt+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need_apt+=(libgtest-dev)
command -v clang-format-16 >/dev/null || need_apt+=(clang-format-16)
if [ ${#need_apt[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    say "installing ${need_apt[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need_apt[@]}" >/dev/null
  else
    echo "missing: ${need_apt[*]} (install them, for example with apt-get)" >&2
    exit 1
  fi
fi
command -v cargo >/dev/null || { echo "missing: cargo (install Rust with rustup)" >&2; exit 1; }
clang_format=$(command -v clang-format-16)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

say "formatting"
cargo fmt --all -- --check
find common -path '*/build' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 "$clang_format" --dry-run -Werror

say "C++ core tests (ASan + UBSan)"
build=common/vantrelo-proc-macros/build
cmake -S common/vantrelo-proc-macros -B "$build" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=Debug -DVANTRELO_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# Warnings are errors for the crate's own C++ build too.
export CXXFLAGS="${CXXFLAGS:-} -Werror"

say "clippy"
cargo clippy --workspace --all-targets -- -D warnings

say "Rust tests"
cargo test --workspace

say "item parser over the sources of every downloaded crate (parse, coverage, round trip)"
"$build/vantrelo-parse-corpus" "${CARGO_HOME:-$HOME/.cargo}/registry/src"

# A short coverage-guided run of each fuzz target; tests/fuzz/run.sh SECONDS
# runs them for longer.
say "fuzzing the core through vt_expand (libFuzzer, ASan + UBSan), 30 s per target"
if ! command -v clang++-16 >/dev/null || ! dpkg -s libclang-rt-16-dev >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang-16 libclang-rt-16-dev >/dev/null
  else
    echo "missing: clang-16 and libclang-rt-16-dev (for libFuzzer)" >&2
    exit 1
  fi
fi
CXX=clang++-16 common/vantrelo-proc-macros/tests/fuzz/run.sh 30
