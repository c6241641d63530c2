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
#   sccache       a shared compiler cache (sccache on a Redis of its own)
#                 hits across checkouts with local caches of their own
#   portable      the core's suites (ASan + UBSan) and the crate's tests with
#                 the core on the standard fallbacks of its compiler builtins
#                 (VANTRELO_NO_COMPILER_BUILTINS), with GCC and with clang
#   package       the packages as the registry would get them, and the
#                 macros' tests from theirs
#   install       vantrelo-expand installed with `cargo install --path`, run on
#                 the README's example
#   msrv          the crates and a user's crate built with the oldest Rust
#                 they declare (rust-version), installed through rustup
#   ci-config     the GitHub Actions workflows, linted by actionlint (built
#                 with go install) and shellcheck; the oldest Rust they test
#                 is the declared one
#   fuzz          a short run of each fuzz target
#
# Groups: `quick` is format, core and rust (the inner loop); `builds` is
# build-script, one-unit, clang, repro, lto, ccache, instrumented, sccache,
# package and install.
#
# Installs the Debian packages the steps need through apt-get when it runs
# as root or sudo asks no password. Everything it builds goes under target/.
set -euo pipefail
cd "$(dirname "$0")"

all_steps=(format core tidy clippy rust nightly corpus build-script one-unit clang repro lto ccache instrumented sccache portable package install msrv ci-config fuzz)
steps=()
for arg in "$@"; do
  case $arg in
    quick) steps+=(format core rust) ;;
    builds) steps+=(build-script one-unit clang repro lto ccache instrumented sccache package install) ;;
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

# The Debian packages each step needs beside Rust's own tools. msrv needs
# only a C++ compiler that build.rs finds, so it runs on macOS and on
# Windows (Git Bash) too.
packages_of() { # step
  case $1 in
    format) echo clang-format-16 ;;
    core | corpus) echo cmake g++ libgtest-dev ;;
    tidy) echo cmake g++ libgtest-dev clang-tidy-16 ;;
    build-script) echo g++ clang-16 ;;
    clang) echo clang-16 libc++-16-dev libc++abi-16-dev ;;
    lto) echo g++ clang-16 ;;
    ccache) echo g++ ccache ;;
    portable) echo cmake g++ libgtest-dev clang-16 libclang-rt-16-dev ;;
    sccache)
      echo g++ redis-server
      python3 -m pip --version >/dev/null 2>&1 || echo python3-pip
      ;;
    msrv) ;;
    # libFuzzer and the sanitizer runtimes for clang.
    fuzz) echo cmake clang-16 libclang-rt-16-dev ;;
    # actionlint checks the workflows' scripts with shellcheck.
    ci-config) echo shellcheck ;;
    *) echo g++ ;;
  esac
}
installed() { # Debian package: whether what the steps use of it is there
  case $1 in
    g++ | cmake | ccache | clang-format-16 | clang-tidy-16 | shellcheck | redis-server) command -v "$1" >/dev/null ;;
    clang-16) command -v clang++-16 >/dev/null ;;
    libgtest-dev) [ -f /usr/include/gtest/gtest.h ] ;;
    libc++-16-dev | libc++abi-16-dev) [ -f /usr/lib/llvm-16/include/c++/v1/vector ] ;;
    *) dpkg -s "$1" >/dev/null 2>&1 ;;
  esac
}
need_apt=()
for step in "${steps[@]}"; do
  for package in $(packages_of "$step"); do
    if ! installed "$package" && [[ " ${need_apt[*]} " != *" $package "* ]]; then
      need_apt+=("$package")
    fi
  done
done
if [ ${#need_apt[@]} -gt 0 ]; then
  # As root, or through sudo where it asks no password (CI runners).
  as_root=()
  [ "$(id -u)" = 0 ] || as_root=(sudo -n)
  if command -v apt-get >/dev/null && "${as_root[@]}" true 2>/dev/null; then
    say "installing ${need_apt[*]}"
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need_apt[@]}" >/dev/null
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
# This checkout's root as cargo reads paths: under Git Bash on Windows,
# C:/... rather than /c/....
root=$(pwd -W 2>/dev/null || pwd)

# The CMake build of the core, its tests and tools, with the sanitizers.
cmake_configure() {
  cmake -S "$crate" -B "$cmake_build" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=Debug -DVANTRELO_SANITIZE=ON >/dev/null
}
cmake_core() {
  cmake_configure
  cmake --build "$cmake_build" -j "$(nproc)" "$@"
}

# A crate of the macro crate's tests/ that builds outside the workspace,
# copied to FOLDER: its Cargo.toml.in becomes Cargo.toml with @CHECKOUT@
# this checkout's root ($root) and @NAME@ each VALUE given as NAME=VALUE.
fixture() { # name under tests/, folder, NAME=VALUE...
  local from=$crate/tests/$1 to=$2
  shift 2
  mkdir -p "$to"
  cp -r "$from/." "$to/"
  rm "$to/Cargo.toml.in"
  local manifest
  manifest=$(<"$from/Cargo.toml.in")
  manifest=${manifest//@CHECKOUT@/$root}
  local pair
  for pair in "$@"; do
    manifest=${manifest//@${pair%%=*}@/${pair#*=}}
  done
  printf '%s\n' "$manifest" >"$to/Cargo.toml"
}

step_format() {
  say "formatting"
  cargo fmt --all -- --check
  # Files outside every cargo target, which cargo fmt does not reach.
  rustfmt --edition 2021 --check "$crate"/tests/nightly/*.rs "$crate"/tests/msrv/lib.rs \
    "$crate"/tests/macro_user/src/main.rs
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
  fixture nightly "$nightly"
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
  # The crate's own build.rs, build_script/ and src/, compiled with the cfg
  # that takes the non-Unix route; cc drives the host's compiler on the
  # single unit.
  local one_unit=target/one-unit
  rm -rf "$one_unit"
  fixture one_unit "$one_unit"
  local part
  for part in build.rs build_script src; do
    ln -s "$PWD/$crate/$part" "$one_unit/$part"
  done
  # The doctests need the crate's registry dev-dependencies (not path ones).
  awk '/^\[dev-dependencies\]/ { on = 1; print; next } /^\[/ { on = 0 } on && !/path *=/' \
    "$crate/Cargo.toml" >>"$one_unit/Cargo.toml"
  cp Cargo.lock "$one_unit/"
  RUSTFLAGS="${RUSTFLAGS:-} --cfg vantrelo_cc_route" \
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

step_lto() {
  say "distributions' link-time optimisation flags: the macros still load"
  # Without -fno-lto after them, GCC's flags give a library whose entry is
  # undefined, and the user sees "can't find crate".
  local work=target/lto
  fixture macro_user "$work/user"
  CXXFLAGS="$CXXFLAGS -flto=auto" cargo run -q --manifest-path "$work/user/Cargo.toml" --target-dir "$work/gcc"
  CXX=clang++-16 CXXFLAGS="$CXXFLAGS -flto=thin" \
    cargo run -q --manifest-path "$work/user/Cargo.toml" --target-dir "$work/clang"
  echo "GCC and clang builds with -flto load and expand"
}

# A copy of the crate with only what builds it, as a checkout elsewhere.
checkout() { # folder
  fixture cache_checkout "$1"
  cp -r "$crate/build.rs" "$crate/build_script" "$crate/src" "$1/"
}

step_ccache() {
  say "a compiler cache across target folders, checkouts and profiles; what an edit recompiles"
  # Two checkouts of the crate at different places and depths.
  local work=$PWD/target/ccache
  local one=$work/one/crate two=$work/two/deeper/crate
  rm -rf "$work"
  checkout "$one"
  checkout "$two"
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

# Ports on the loopback address that nothing listens on now.
free_ports() { # count
  python3 -c 'import socket, sys
socks = [socket.socket() for _ in range(int(sys.argv[1]))]
for s in socks: s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in socks))' "$1"
}

# The Redis server and sccache server the sccache step started, stopped
# however the step ends.
stop_cache_servers() {
  if [ -n "${sccache_bin:-}" ]; then
    SCCACHE_SERVER_PORT=$sccache_port "$sccache_bin" --stop-server >/dev/null 2>&1 || true
  fi
  if [ -n "${redis_pid:-}" ]; then
    kill "$redis_pid" 2>/dev/null || true
    wait "$redis_pid" 2>/dev/null || true
  fi
  sccache_bin='' sccache_port='' redis_pid=''
}

step_sccache() {
  say "a shared compiler cache (sccache on Redis) across checkouts, each with its own local cache"
  sccache_bin=$(tools/sccache_with_redis.sh)
  "$sccache_bin" --version
  # The sccache server on a port of its own, never a user's server's.
  local work=$PWD/target/sccache redis_port
  rm -rf "$work"
  mkdir -p "$work/redis"
  read -r redis_port sccache_port < <(free_ports 2)
  # A Redis of its own, on the loopback address only, keeping nothing on disk.
  trap stop_cache_servers EXIT
  redis-server --bind 127.0.0.1 --port "$redis_port" --dir "$work/redis" --save '' --appendonly no \
    --logfile "$work/redis/redis.log" &
  redis_pid=$!
  local tries=0
  until [ "$(redis-cli -p "$redis_port" ping 2>/dev/null)" = PONG ]; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || { cat "$work/redis/redis.log" >&2; exit 1; }
    sleep 0.1
  done
  # Two checkouts at different places and depths, as two machines would
  # have them, each with a local cache of its own in front of the shared one.
  local one=$work/one/crate two=$work/two/deeper/crate
  checkout "$one"
  checkout "$two"
  sccache_build() { # checkout, local cache: the C++ compiles' hits and misses, and where they hit
    env SCCACHE_CONF="$work/no-config" SCCACHE_SERVER_PORT="$sccache_port" SCCACHE_IDLE_TIMEOUT=0 \
      SCCACHE_ERROR_LOG="$work/sccache.log" SCCACHE_DIR="$2" SCCACHE_MULTILEVEL_CHAIN=disk,redis \
      SCCACHE_REDIS_ENDPOINT="redis://127.0.0.1:$redis_port" "$sccache_bin" --start-server >/dev/null
    CXX="$sccache_bin g++" SCCACHE_SERVER_PORT="$sccache_port" \
      cargo build -q --manifest-path "$1/Cargo.toml" --target-dir "$1/target"
    SCCACHE_SERVER_PORT="$sccache_port" "$sccache_bin" --show-stats --stats-format json |
      python3 -c 'import json, sys
stats = json.load(sys.stdin)["stats"]
levels = [(level["name"].split("(")[1].rstrip(")"), level["hits"]) for level in stats["multi_level"]]
print(stats["cache_hits"]["counts"].get("C/C++", 0), "hits", stats["cache_misses"]["counts"].get("C/C++", 0),
      "misses; hits by level:", " ".join("%s %d" % level for level in levels))'
    SCCACHE_SERVER_PORT="$sccache_port" "$sccache_bin" --stop-server >/dev/null
  }
  sccache_expect() { # checkout, local cache, what sccache_build says
    local now
    now=$(sccache_build "$1" "$2")
    [ "$now" = "$3" ] || { echo "expected $3, got $now" >&2; exit 1; }
    echo "$now"
  }
  sccache_expect "$one" "$work/one/cache" "0 hits 2 misses; hits by level: disk 0 redis 0"
  sccache_expect "$two" "$work/two/cache" "2 hits 0 misses; hits by level: disk 0 redis 2"
  stop_cache_servers
  trap - EXIT
}

step_portable() {
  say "the core on the standard fallbacks of its compiler builtins, with GCC and clang"
  # VANTRELO_NO_COMPILER_BUILTINS puts the core on the fallbacks a compiler
  # without the builtins gets; the core's suites (with the sanitizers) and
  # the crate's tests must pass on them as they do on the builtins.
  local portable=-DVANTRELO_NO_COMPILER_BUILTINS name cxx
  for name in gcc:g++ clang:clang++-16; do
    cxx=${name#*:} name=${name%%:*}
    say "$cxx: the core's suites and the crate's tests"
    cmake -S "$crate" -B "target/cmake-portable-$name" "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug \
      -DVANTRELO_SANITIZE=ON -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$portable" >/dev/null
    cmake --build "target/cmake-portable-$name" -j "$(nproc)" --target vantrelo_core_tests
    # The suites' summary, or all of their output when one fails.
    ctest --test-dir "target/cmake-portable-$name" --output-on-failure -j "$(nproc)" \
      >"target/cmake-portable-$name/ctest.log" || { cat "target/cmake-portable-$name/ctest.log"; exit 1; }
    tail -n 3 "target/cmake-portable-$name/ctest.log"
    CXX=$cxx CXXFLAGS="$CXXFLAGS $portable" cargo test -q -p vantrelo-proc-macros --target-dir "target/portable-$name"
  done
}

step_instrumented() {
  say "CXXFLAGS that instrument code (sanitizers, coverage, profiling): the macros still load"
  # Each of these flags makes code that calls into a runtime the macro crate
  # does not link: without the flags build.rs puts after them, rustc cannot
  # load the crate and says only that it cannot find it.
  local work=target/instrumented
  fixture macro_user "$work/user"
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
  msrv=$(sed -n 's/^rust-version = "\([^"]*\)".*/\1/p' Cargo.toml)
  say "Rust $msrv, the oldest the crates declare, on a crate that uses the macros"
  if ! rustup run "$msrv" rustc --version >/dev/null 2>&1 &&
    ! rustup toolchain install "$msrv" --profile minimal; then
    echo "skipped: Rust $msrv cannot be installed here" >&2
    return 0
  fi
  local user=target/msrv/user
  fixture msrv "$user" MSRV="$msrv"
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

step_ci-config() {
  say "the GitHub Actions workflows, through actionlint (and shellcheck on their scripts)"
  # Built from its module at a fixed version, into target/tools.
  local version=v1.7.12 tools=$PWD/target/tools
  local actionlint=$tools/bin/actionlint
  if ! "$actionlint" -version 2>/dev/null | grep -qx "$version"; then
    # Go 1.21 or newer fetches the Go release actionlint asks for itself;
    # Debian 12's golang-go is 1.19.
    command -v go >/dev/null || { echo "missing: go, 1.21 or newer" >&2; exit 1; }
    GOBIN=$tools/bin go install "github.com/rhysd/actionlint/cmd/actionlint@$version"
  fi
  "$actionlint" -shellcheck shellcheck .github/workflows/*.yml
  # The oldest Rust the workflow tests is the one the crates declare.
  local msrv
  msrv=$(sed -n 's/^rust-version = "\([^"]*\)".*/\1/p' Cargo.toml)
  grep -q "^ *rust: \[\"$msrv\", stable\]" .github/workflows/ci.yml || {
    echo "ci.yml does not test Rust $msrv, the crates' rust-version, beside stable" >&2
    exit 1
  }
  echo "workflows valid; Rust $msrv and stable"
}

step_fuzz() {
  # A short coverage-guided run of each fuzz target; tests/fuzz/run.sh
  # SECONDS runs them for longer.
  say "fuzzing the core through vt_expand (libFuzzer, ASan + UBSan), 30 s per target"
  CXX=clang++-16 VANTRELO_FUZZ_BUILD="$PWD/target/fuzz" "$crate/tests/fuzz/run.sh" 30
}

# Warnings are errors for the crate's own C++ build too; the CMake build
# sets its own. Under Git Bash on Windows the compiler is MSVC's, whose
# option is /WX, which the caller sets.
case $(uname -s) in
  MINGW* | MSYS* | CYGWIN*) ;;
  *) export CXXFLAGS="${CXXFLAGS:-} -Werror" ;;
esac
for step in "${steps[@]}"; do
  "step_$step"
done
say "passed: ${steps[*]}"
