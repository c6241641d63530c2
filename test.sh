#!/usr/bin/env bash
# Runs every check of the project: formatting, the C++ core's tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, clippy, and the Rust tests
# (generated code compiled and run against the real packages, trybuild UI
# tests of the exact messages), and the item parser over every struct, enum
# and union in the crates cargo downloaded; then the build itself: the build
# script under the environments users set, every build shape of the core
# (CMake's file by file, the crate's two units, the one unit that cc builds
# on non-Unix hosts), clang with libc++, the same library bytes for any -j,
# and the package as the registry would get it. Installs what it needs when
# it can. Everything it builds goes under target/.
set -euo pipefail
cd "$(dirname "$0")"

say() { printf '\n== %s\n' "$*"; }

need_apt=()
command -v cmake >/dev/null || need_apt+=(cmake)
command -v g++ >/dev/null || need_apt+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need_apt+=(libgtest-dev)
command -v clang-format-16 >/dev/null || need_apt+=(clang-format-16)
command -v clang++-16 >/dev/null || need_apt+=(clang-16)
[ -f /usr/lib/llvm-16/include/c++/v1/vector ] || need_apt+=(libc++-16-dev libc++abi-16-dev)
# libFuzzer and the sanitizer runtimes for clang.
dpkg -s libclang-rt-16-dev >/dev/null 2>&1 || need_apt+=(libclang-rt-16-dev)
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
# Each file compiled alone here: a missing include shows.
build=target/cmake
cmake -S common/vantrelo-proc-macros -B "$build" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=Debug -DVANTRELO_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# Warnings are errors for the crate's own C++ build too.
export CXXFLAGS="${CXXFLAGS:-} -Werror"

say "clippy"
cargo clippy --workspace --all-targets -- -D warnings

say "Rust tests (the crate's build: the core in two units)"
cargo test --workspace

say "item parser over the sources of every downloaded crate (parse, coverage, round trip)"
"$build/vantrelo-parse-corpus" "${CARGO_HOME:-$HOME/.cargo}/registry/src"

crate=common/vantrelo-proc-macros

say "the build script under users' environments and cargo's jobserver"
"$crate/tests/build_script/check_build_script.sh" target/build-script-check

say "the one-unit build of non-Unix hosts, through cc"
# build.rs with its non-Unix path switched on, in a copy of the crate whose
# src/ is the real one; cc drives the host's compiler on the single unit.
one_unit=target/one-unit
rm -rf "$one_unit" && mkdir -p "$one_unit"
ln -s "$PWD/$crate/src" "$one_unit/src"
sed -e 's/#\[cfg(unix)\]/#[cfg(any())]/; s/#\[cfg(not(unix))\]/#[cfg(all())]/; s/cfg!(unix)/false/' \
  "$crate/build.rs" >"$one_unit/build.rs"
cat >"$one_unit/Cargo.toml" <<'EOF'
[package]
name = "vantrelo-proc-macros"
version = "0.0.0"
edition = "2021"
[lib]
proc-macro = true
[build-dependencies]
cc = "1.2"
[workspace]
EOF
# The doctests need the crate's registry dev-dependencies (not path ones).
awk '/^\[dev-dependencies\]/ { on = 1; print; next } /^\[/ { on = 0 } on && !/path *=/' \
  "$crate/Cargo.toml" >>"$one_unit/Cargo.toml"
cp Cargo.lock "$one_unit/"
cargo test -q --manifest-path "$one_unit/Cargo.toml" --doc
units=("$one_unit"/target/debug/build/vantrelo-proc-macros-*/out/vantrelo_core_*.cpp)
[ ${#units[@]} = 1 ] || { echo "expected one unit, found: ${units[*]}" >&2; exit 1; }

say "clang with libc++"
CXX=clang++-16 CXXSTDLIB=c++ cargo test -q -p vantrelo-proc-macros --target-dir target/clang \
  --test config_display --test enum_display

say "the same library for any -j (the second through a quoted wrapper path)"
wrapper_dir="$PWD/target/repro/a dir"
mkdir -p "$wrapper_dir"
printf '#!/bin/sh\nexec "$@"\n' >"$wrapper_dir/wrapper"
chmod +x "$wrapper_dir/wrapper"
rm -rf target/repro/j1 target/repro/j8
cargo build -q -p vantrelo-proc-macros -j8 --target-dir target/repro/j8
CXX="'$wrapper_dir/wrapper' g++" cargo build -q -p vantrelo-proc-macros -j1 --target-dir target/repro/j1
cmp target/repro/j1/debug/libvantrelo_proc_macros.so target/repro/j8/debug/libvantrelo_proc_macros.so
echo "identical: $(sha256sum target/repro/j1/debug/libvantrelo_proc_macros.so | cut -c1-16)"

say "the package, verified, and its tests from the unpacked tarball"
cargo package -q -p vantrelo-proc-macros --allow-dirty
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
tar -xzf target/package/vantrelo-proc-macros-0.1.0.crate -C "$unpacked"
# Outside the workspace, sharing its target directory for the dependencies.
cargo test -q --manifest-path "$unpacked/vantrelo-proc-macros-0.1.0/Cargo.toml" --target-dir target

# A short coverage-guided run of each fuzz target; tests/fuzz/run.sh SECONDS
# runs them for longer.
say "fuzzing the core through vt_expand (libFuzzer, ASan + UBSan), 30 s per target"
CXX=clang++-16 VANTRELO_FUZZ_BUILD="$PWD/target/fuzz" common/vantrelo-proc-macros/tests/fuzz/run.sh 30
