#!/usr/bin/env bash
# ./test.sh [STEP...] runs the project's checks: with no STEP every one of
# them, in the order below; otherwise the steps (or groups) named.
#
#   format        rustfmt and clang-format, as checks
#   core          the C++ core's GoogleTest suites under AddressSanitizer and
#                 UndefinedBehaviorSanitizer, each file compiled alone
#   tidy          clang-tidy over the core's sources (.clang-tidy at the root)
#   clippy        clippy on the workspace, warnings as errors
#   rust          the Rust tests: generated code compiled and run against the
#                 real serde, toml, bincode 2, clap 4 and log; trybuild cases
#                 of the exact messages; doctests; vantrelo-expand against
#                 the compiler's expansions and messages
#   nightly       the tests of syntax only a nightly compiler parses (field
#                 default values), with the nightly toolchain; skipped when
#                 none is installed
#   corpus        the item parser over every struct, enum and union in the
#                 crates cargo downloaded, and vantrelo-expand finding each
#   build-script  build.rs alone, under the environments users set
#   one-unit      the one-unit build of non-Unix hosts, through cc
#   clang         the crate built by clang against libc++
#   repro         the same library bytes for any -j
#   lto           a crate using the macros, built with distributions'
#                 link-time optimisation flags (GCC and clang)
#   ccache        a compiler cache hits across target folders, checkouts
#                 and --release; what an edit recompiles
#   instrumented  a crate using the macros, built with CXXFLAGS that
#                 instrument code (sanitizers, coverage, profiling), GCC
#                 and clang
#   package       the packages as the registry would get them, and the
#                 macros' tests from theirs
#   install       vantrelo-expand installed with `cargo install --path`, run on
#                 the README's example
#   msrv          the crates and a user's crate built with the oldest Rust
#                 they declare (rust-version), installed through rustup
#   fuzz          a short run of each fuzz target
#
# Groups: `quick` is format, core and rust (the inner loop); `builds` is
# build-script, one-unit, clang, repro, lto, ccache, instrumented, package and
# install.
#
# Installs what it needs through apt-get when it runs as root. Everything it
# builds goes under target/.
set -euo pipefail
cd "$(dirname "$0")"

all_steps=(format core tidy clippy rust nightly corpus build-script one-unit clang repro lto ccache instrumented package install msrv fuzz)
steps=()
for arg in "$@"; do
  case $arg in
    quick) steps+=(format core rust) ;;
    builds) steps+=(build-script one-unit clang repro lto ccache instrumented package install) ;;
    -h | --help)
      sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
      exit 0
      ;;
    *)
      if [[ " ${all_steps[*]} " != *" $arg "* ]]; then
        echo "unknown step: $arg (steps: ${all_steps[*]}; groups: quick builds)" >&2
        exit 2
      fi
      steps+=("$arg")
      ;;
  esac
done
[ ${#steps[@]} -gt 0 ] || steps=("${all_steps[@]}")

say() { printf '\n== %s\n' "$*"; }

need_apt=()
command -v cmake >/dev/null || need_apt+=(cmake)
command -v g++ >/dev/null || need_apt+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need_apt+=(libgtest-dev)
command -v clang-format-16 >/dev/null || need_apt+=(clang-format-16)
command -v clang-tidy-16 >/dev/null || need_apt+=(clang-tidy-16)
command -v ccache >/dev/null || need_apt+=(ccache)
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
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
crate=common/vantrelo-proc-macros
cmake_build=target/cmake

# The CMake build of the core, its tests and tools, with the sanitizers.
cmake_configure() {
  cmake -S "$crate" -B "$cmake_build" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=Debug -DVANTRELO_SANITIZE=ON >/dev/null
}
cmake_core() {
  cmake_configure
  cmake --build "$cmake_build" -j "$(nproc)" "$@"
}

step_format() {
  say "formatting"
  cargo fmt --all -- --check
  # Files outside every cargo target, which cargo fmt does not reach.
  rustfmt --edition 2021 --check "$crate"/tests/nightly/*.rs
  find common expand -path '*/build' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format-16 --dry-run -Werror
}

step_core() {
  say "C++ core tests (ASan + UBSan)"
  # Each file compiled alone here: a missing include shows.
  cmake_core
  ctest --test-dir "$cmake_build" --output-on-failure -j "$(nproc)"
}

step_tidy() {
  say "clang-tidy over the core"
  # The configured build gives the compile commands; nothing is built.
  cmake_configure
  find "$crate/src" -name '*.cpp' -print0 |
    xargs -0 -P "$(nproc)" -n 1 clang-tidy-16 -p "$cmake_build" --quiet 2> >(grep -v 'warnings generated' >&2)
}

step_clippy() {
  say "clippy"
  cargo clippy --workspace --all-targets -- -D warnings
}

step_rust() {
  say "Rust tests (the crate's build: the core in two units)"
  cargo test --workspace
}

step_nightly() {
  say "syntax only a nightly compiler parses, with the nightly toolchain"
  if ! rustup run nightly rustc --version >/dev/null 2>&1; then
    echo "skipped: no nightly toolchain (rustup toolchain install nightly)"
    return
  fi
  # A package of its own, outside the workspace, whose tests are the files
  # in tests/nightly/; the workspace's lock file pins its dependencies.
  local nightly=target/nightly
  mkdir -p "$nightly"
  cat >"$nightly/Cargo.toml" <<TOML
[package]
name = "vantrelo-nightly-tests"
version = "0.0.0"
edition = "2021"
publish = false
[lib]
path = "lib.rs"
[[test]]
name = "field_default_values"
path = "$PWD/$crate/tests/nightly/field_default_values.rs"
[dev-dependencies]
vantrelo-proc-macros = { path = "$PWD/$crate" }
vantrelo-common = { path = "$PWD/common/vantrelo-common" }
bincode = "2"
log = "0.4"
serde = { version = "1", features = ["derive"] }
toml = "0.8"
[workspace]
TOML
  : >"$nightly/lib.rs"
  cp Cargo.lock "$nightly/"
  rustup run nightly cargo test -q --manifest-path "$nightly/Cargo.toml"
}

step_corpus() {
  say "item parser over the sources of every downloaded crate (parse, coverage, round trip)"
  cargo fetch -q
  cmake_core --target vantrelo-parse-corpus
  # The folders of the registries cargo downloaded from; cargo package
  # unpacks this workspace's own packages under names that begin with `-`.
  local registries=("${CARGO_HOME:-$HOME/.cargo}"/registry/src/[!-]*)
  "$cmake_build/vantrelo-parse-corpus" "${registries[@]}"
  # The expander cuts each item out of its file itself: FakeEncode takes
  # every struct, enum and union, so any failure is an item cut wrongly.
  # Files that do not lex are the parser run's to report.
  say "vantrelo-expand --macro FakeEncode over the same sources"
  cargo build -q -p vantrelo-expand
  local failed
  failed=$(find "${registries[@]}" -name '*.rs' -print0 |
    xargs -0 -P "$(nproc)" -n 16 sh -c 'for f; do
      target/debug/vantrelo-expand --no-rustfmt --macro FakeEncode "$f" >/dev/null 2>&1
      rc=$?; [ $rc = 0 ] || [ $rc = 2 ] || echo "$f: exit status $rc"
    done' sh)
  if [ -n "$failed" ]; then
    echo "$failed"
    exit 1
  fi
  echo "every item found and expanded"
}

step_build-script() {
  say "the build script under users' environments and cargo's jobserver"
  "$crate/tests/build_script/check_build_script.sh" target/build-script-check
}

step_one-unit() {
  say "the one-unit build of non-Unix hosts, through cc"
  # build.rs with its non-Unix path switched on, in a copy of the crate whose
  # src/ is the real one; cc drives the host's compiler on the single unit.
  local one_unit=target/one-unit
  rm -rf "$one_unit" && mkdir -p "$one_unit"
  ln -s "$PWD/$crate/src" "$one_unit/src"
  ln -s "$PWD/$crate/build_script" "$one_unit/build_script"
  sed -e 's/#\[cfg(unix)\]/#[cfg(any())]/; s/#\[cfg(not(unix))\]/#[cfg(all())]/; s/cfg!(unix)/false/' \
    "$crate/build.rs" >"$one_unit/build.rs"
  cat >"$one_unit/Cargo.toml" <<'TOML'
[package]
name = "vantrelo-proc-macros"
version = "0.0.0"
edition = "2021"
[lib]
proc-macro = true
[build-dependencies]
cc = "1.2"
[workspace]
TOML
  # The doctests need the crate's registry dev-dependencies (not path ones).
  awk '/^\[dev-dependencies\]/ { on = 1; print; next } /^\[/ { on = 0 } on && !/path *=/' \
    "$crate/Cargo.toml" >>"$one_unit/Cargo.toml"
  cp Cargo.lock "$one_unit/"
  cargo test -q --manifest-path "$one_unit/Cargo.toml" --doc
  local units=("$one_unit"/target/debug/build/vantrelo-proc-macros-*/out/vantrelo_core_*.cpp)
  [ ${#units[@]} = 1 ] || { echo "expected one unit, found: ${units[*]}" >&2; exit 1; }
}

step_clang() {
  say "clang with libc++"
  CXX=clang++-16 CXXSTDLIB=c++ cargo test -q -p vantrelo-proc-macros --target-dir target/clang \
    --test config_display --test enum_display
}

step_repro() {
  say "the same library for any -j (the second through a quoted wrapper path)"
  local wrapper_dir="$PWD/target/repro/a dir"
  mkdir -p "$wrapper_dir"
  printf '#!/bin/sh\nexec "$@"\n' >"$wrapper_dir/wrapper"
  chmod +x "$wrapper_dir/wrapper"
  rm -rf target/repro/j1 target/repro/j8
  cargo build -q -p vantrelo-proc-macros -j8 --target-dir target/repro/j8
  CXX="'$wrapper_dir/wrapper' g++" cargo build -q -p vantrelo-proc-macros -j1 --target-dir target/repro/j1
  cmp target/repro/j1/debug/libvantrelo_proc_macros.so target/repro/j8/debug/libvantrelo_proc_macros.so
  echo "identical: $(sha256sum target/repro/j1/debug/libvantrelo_proc_macros.so | cut -c1-16)"
}

# A crate outside the workspace that depends on the macro crate by path.
user_crate() { # folder
  mkdir -p "$1/src"
  cat >"$1/Cargo.toml" <<TOML
[package]
name = "macro-user"
version = "0.0.0"
edition = "2021"
[dependencies]
vantrelo-proc-macros = { path = "$PWD/$crate" }
[workspace]
TOML
  cat >"$1/src/main.rs" <<'RUST'
use vantrelo_proc_macros::EnumDisplay;
#[derive(EnumDisplay)]
enum Mode { Fast, Slow }
fn main() {
    assert_eq!((Mode::Fast.to_str(), Mode::Slow.to_string()), ("Fast", "Slow".into()));
}
RUST
}

step_lto() {
  say "distributions' link-time optimisation flags: the macros still load"
  # Without -fno-lto after them, GCC's flags give a library whose entry is
  # undefined, and the user sees "can't find crate".
  local work=target/lto
  user_crate "$work/user"
  CXXFLAGS="$CXXFLAGS -flto=auto" cargo run -q --manifest-path "$work/user/Cargo.toml" --target-dir "$work/gcc"
  CXX=clang++-16 CXXFLAGS="$CXXFLAGS -flto=thin" \
    cargo run -q --manifest-path "$work/user/Cargo.toml" --target-dir "$work/clang"
  echo "GCC and clang builds with -flto load and expand"
}

step_ccache() {
  say "a compiler cache across target folders, checkouts and profiles; what an edit recompiles"
  # Two checkouts of the crate at different places and depths.
  local work=$PWD/target/ccache
  local one=$work/one/crate two=$work/two/deeper/crate
  rm -rf "$work"
  for checkout in "$one" "$two"; do
    mkdir -p "$checkout"
    cp -r "$crate/build.rs" "$crate/build_script" "$crate/src" "$checkout/"
    printf '[package]\nname = "vantrelo-proc-macros"\nversion = "0.0.0"\nedition = "2021"\n[lib]\nproc-macro = true\n[workspace]\n' \
      >"$checkout/Cargo.toml"
  done
  # The compiles so far: hits and misses, from a cache of its own.
  compiles() {
    CCACHE_DIR=$work/cache ccache --print-stats |
      awk -F'\t' '$1 ~ /^(direct|preprocessed)_cache_hit$/ { hits += $2 } $1 == "cache_miss" { misses += $2 }
        END { print hits + 0, "hits", misses + 0, "misses" }'
  }
  build() { # checkout, target folder, cargo options...
    local checkout=$1 target=$2
    shift 2
    env -u CCACHE_DISABLE -u CCACHE_RECACHE CCACHE_DIR="$work/cache" CXX="ccache g++" \
      cargo build -q --manifest-path "$checkout/Cargo.toml" --target-dir "$target" "$@"
  }
  expect() { # what compiles says now
    local now
    now=$(compiles)
    [ "$now" = "$1" ] || { echo "expected $1, got $now" >&2; exit 1; }
    echo "$now"
  }
  build "$one" "$work/one/target" && expect "0 hits 2 misses"
  build "$one" "$work/one/other-target" && expect "2 hits 2 misses"
  build "$one" "$work/one/target" --release && expect "4 hits 2 misses"
  build "$two" "$work/two/target" && expect "6 hits 2 misses"
  # Cargo reruns the build script for the C++ sources only, and for a new
  # source in one of src/'s folders.
  touch "$one/src/lib.rs" "$one/src/bridge.rs"
  build "$one" "$work/one/target" && expect "6 hits 2 misses"
  touch "$one/src/registry.cpp"
  build "$one" "$work/one/target" && expect "8 hits 2 misses"
  echo '// a source added to the core' >"$one/src/base/added.cpp"
  build "$one" "$work/one/target"
  grep -q '"base/added.cpp"' "$work"/one/target/debug/build/vantrelo-proc-macros-*/out/vantrelo_core_*.cpp
  expect "9 hits 3 misses"
}

step_instrumented() {
  say "CXXFLAGS that instrument code (sanitizers, coverage, profiling): the macros still load"
  # Each of these flags makes code that calls into a runtime the macro crate
  # does not link: without the flags build.rs puts after them, rustc cannot
  # load the crate and says only that it cannot find it.
  local work=target/instrumented
  user_crate "$work/user"
  local compiler flag flags
  for compiler in g++ clang++-16; do
    flags=(-fsanitize=address -fsanitize=undefined -fsanitize=thread --coverage -fprofile-generate)
    [ "$compiler" = g++ ] || flags+=("-fprofile-instr-generate -fcoverage-mapping")
    for flag in "${flags[@]}"; do
      echo "$compiler $flag"
      CXX=$compiler CXXFLAGS="$CXXFLAGS $flag" \
        cargo run -q --manifest-path "$work/user/Cargo.toml" --target-dir "$work/$compiler"
    done
  done
  echo "every flag, GCC and clang: the macros load and expand"
}

step_package() {
  say "the packages, verified and without warnings, and the macros' tests from the unpacked tarball"
  # Both at once, so that vantrelo-common's dependency resolves to the other
  # package before it is on the registry. Any warning (a test target left
  # out of the package, missing metadata) fails the step.
  local log=target/package.log
  mkdir -p target
  if ! cargo package -p vantrelo-proc-macros -p vantrelo-common --allow-dirty 2>"$log"; then
    cat "$log" >&2
    exit 1
  fi
  if grep '^warning' "$log" >&2; then
    exit 1
  fi
  local unpacked
  unpacked=$(mktemp -d)
  tar -xzf target/package/vantrelo-proc-macros-0.1.0.crate -C "$unpacked"
  # Outside the workspace, sharing its target directory for the dependencies.
  cargo test -q --manifest-path "$unpacked/vantrelo-proc-macros-0.1.0/Cargo.toml" --target-dir target
  rm -rf "$unpacked"
}

step_msrv() {
  local msrv
  msrv=$(sed -n 's/^rust-version = "\(.*\)"$/\1/p' Cargo.toml)
  say "Rust $msrv, the oldest the crates declare, on a crate that uses the macros"
  if ! rustup run "$msrv" rustc --version >/dev/null 2>&1 &&
    ! rustup toolchain install "$msrv" --profile minimal; then
    echo "skipped: Rust $msrv cannot be installed here" >&2
    return 0
  fi
  local user=target/msrv/user
  mkdir -p "$user"
  cat >"$user/Cargo.toml" <<TOML
[package]
name = "msrv-user"
version = "0.0.0"
edition = "2021"
rust-version = "$msrv"
[lib]
path = "$PWD/$crate/tests/msrv/lib.rs"
[dependencies]
vantrelo-proc-macros = { path = "$PWD/$crate" }
vantrelo-common = { path = "$PWD/common/vantrelo-common" }
clap = { version = "4", features = ["derive"] }
log = "0.4"
serde = { version = "1", features = ["derive"] }
toml = "0.8"
[workspace]
TOML
  # The newest dependencies that still support that Rust.
  CARGO_RESOLVER_INCOMPATIBLE_RUST_VERSIONS=fallback cargo generate-lockfile -q --manifest-path "$user/Cargo.toml"
  cargo "+$msrv" test -q --manifest-path "$user/Cargo.toml" --target-dir target/msrv
}

step_install() {
  say "vantrelo-expand installed with cargo install --path, as a user would"
  rm -rf target/install
  cargo install -q --locked --debug --path expand --root target/install --target-dir target/install-build
  printf '#[derive(vantrelo_proc_macros::EnumDisplay)]\nenum Level { Info, Warn }\n' |
    target/install/bin/vantrelo-expand - | grep -q 'Self::Warn => "Warn"'
  echo "installed: $(target/install/bin/vantrelo-expand --list | wc -l) macros listed"
}

step_fuzz() {
  # A short coverage-guided run of each fuzz target; tests/fuzz/run.sh
  # SECONDS runs them for longer.
  say "fuzzing the core through vt_expand (libFuzzer, ASan + UBSan), 30 s per target"
  CXX=clang++-16 VANTRELO_FUZZ_BUILD="$PWD/target/fuzz" "$crate/tests/fuzz/run.sh" 30
}

# Warnings are errors for the crate's own C++ build too; the CMake build
# sets its own.
export CXXFLAGS="${CXXFLAGS:-} -Werror"
for step in "${steps[@]}"; do
  "step_$step"
done
say "passed: ${steps[*]}"
