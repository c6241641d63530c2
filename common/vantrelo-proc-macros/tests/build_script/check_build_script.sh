#!/usr/bin/env bash
# Checks the crate's build script the way users and cargo drive it, without
# compiling the core: build.rs is compiled alone and run with stand-in
# compiler and archiver scripts that record their command lines, under the
# environments a user sets (cc's variable precedence, quoted paths, compiler
# wrappers, libc++, link-time optimisation, failures) and with a jobserver
# holding a known number of tokens. Usage: check_build_script.sh WORK_DIR
set -euo pipefail
crate=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$1"
mkdir -p "$1/out" "$1/bin dir"
# Absolute, as cargo's OUT_DIR is: the compilers run there.
work=$(cd "$1" && pwd)
rustc --edition 2021 --crate-name build_script "$crate/build.rs" -o "$work/build-script" 2>&1
# Its pure parts' own tests: among them MSVC's flags, checked on any host.
rustc --edition 2021 --test -A dead_code --crate-name build_script "$crate/build.rs" -o "$work/build-script-tests" 2>&1
"$work/build-script-tests" -q
failures=0
check() { # description, then a command that must succeed
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}

# The stand-in compiler: logs one line per call (its name, arguments and
# folder), answers --version as clang or GCC, sleeps on request so that
# overlapping compiles show, writes the object (empty, or a real one made by
# FAKE_OBJECT, a compiler command that reads C from its input), and fails on
# request: with a broken unit, with the error line FAKE_ERROR, killed by
# SIGKILL, or for the argument FAKE_REJECT, as a compiler that knows it not.
fake="$work/bin dir/fake c++"
cat >"$fake" <<'SCRIPT'
#!/usr/bin/env bash
if [ "${1:-}" = --version ]; then
  if [ "${FAKE_CLANG:-}" = apple ]; then
    printf 'Apple clang version 15.0.0 (clang-1500.3.9.4)\nTarget: arm64-apple-darwin23.4.0\n'
  elif [ -n "${FAKE_CLANG:-}" ]; then
    echo "clang version 16.0.6"
  else
    printf 'g++ (Debian 12.2.0) 12.2.0\nCopyright (C) 2022 Free Software Foundation, Inc.\n'
  fi
  exit 0
fi
echo "$(basename "$0") $* in $PWD start $(date +%s%N)" >>"$FAKE_LOG"
for arg; do [ "$arg" != "${FAKE_REJECT:-}" ] || { echo "fake: error: unknown argument: '$arg'" >&2; exit 1; }; done
[ -n "${FAKE_SLEEP:-}" ] && sleep "$FAKE_SLEEP"
out=
while [ $# -gt 0 ]; do [ "$1" = -o ] && out=$2; shift; done
if [ -n "${FAKE_FAIL:-}" ]; then echo "unit.cpp:1:1: error: this unit is broken" >&2; exit 1; fi
if [ -n "${FAKE_ERROR:-}" ]; then printf 'In file included from unit.cpp:1:\n%s\n' "$FAKE_ERROR" >&2; exit 1; fi
[ -z "${FAKE_SIGNAL:-}" ] || kill -9 $$
if [ -n "${FAKE_OBJECT:-}" ]; then
  source='void vt_expand(void) {}'
  [ -z "${FAKE_SOURCE:-}" ] || source=$FAKE_SOURCE
  echo "$source" | $FAKE_OBJECT -x c -c - -o "$out" || exit 1
else
  : >"$out"
fi
echo "end $(date +%s%N)" >>"$FAKE_LOG"
SCRIPT
cp "$fake" "$work/bin dir/other-c++"
printf '#!/usr/bin/env bash\necho "ar $*" >>"$FAKE_LOG"\n: >"$2"\n' >"$work/bin dir/fake-ar"
printf '#!/usr/bin/env bash\necho "wrapper $1" >>"$FAKE_LOG"\nexec "$@"\n' >"$work/bin dir/wrapper"
chmod +x "$work/bin dir/"*

triple=$(rustc -vV | sed -n 's/^host: //p')
build_script() { # runs the build script with cargo's variables and the given ones
  : >"$work/log"
  env -i PATH="$PATH" HOME="$HOME" FAKE_LOG="$work/log" \
    CARGO_MANIFEST_DIR="$crate" OUT_DIR="$work/out" TARGET="$triple" HOST="$triple" \
    CARGO_CFG_TARGET_OS=linux CARGO_CFG_TARGET_VENDOR=unknown CARGO_CFG_TARGET_ARCH=x86_64 \
    AR="$work/bin dir/fake-ar" "$@" "$work/build-script" >"$work/stdout" 2>"$work/stderr"
}
run() { # the build script, which must succeed
  build_script "$@" || unexpected "the build script failed with $*: $(tail -n1 "$work/stderr")"
}
run_failing() { # the build script, which must fail
  ! build_script "$@" || unexpected "the build script succeeded with $*"
}
# An outcome not expected, which also skips the checks on that run; counted
# from a file, since some runs happen in subshells.
unexpected() { echo "FAILED: $1" >&2; echo "$1" >>"$work/unexpected"; return 1; }
logged() { grep -q -- "$1" "$work/log"; }
said() { grep -q -- "$1" "$work/stderr"; }
compiles() { grep -c ' start ' "$work/log"; }

q="'$work/bin dir/fake c++'"
run CXX="$q" && check "a quoted compiler path with a space" logged '^fake c++ .*-c vantrelo_core_0.cpp'
# What a compiler cache hashes does not depend on where the crate and the
# target folder lie: the compiler runs in OUT_DIR, every name relative to it,
# the sources through a link there.
run CXX="$q" && check "compiled in OUT_DIR, the sources through a link there" bash -c \
  "grep -q -- ' -I src .*-c vantrelo_core_0.cpp -o vantrelo_core_0.o in $work/out start' '$work/log' &&
   [ \"\$(readlink '$work/out/src')\" = '$crate/src' ] && ! grep -q -- '$crate' '$work/log'"
(cd "$work" && run CXX="bin dir/fake c++") && check "a compiler path relative to the script's folder" logged '^fake c++ '
run CXX="$work/bin dir/fake c++" && check "an unquoted path that names a file" logged '^fake c++ '
run CXX="'$work/bin dir/wrapper' $q -DFROM_CXX" &&
  check "a wrapper before the compiler, and flags in CXX" logged '^fake c++ -DFROM_CXX'
run CXX=/nonexistent/c++ HOST_CXX="$q" && check "HOST_CXX over CXX" logged '^fake c++ '
run HOST_CXX=/nonexistent "CXX_${triple//[-.]/_}=$q" && check "CXX_<triple with underscores> over HOST_CXX" logged '^fake c++ '
run "CXX_${triple//[-.]/_}=/nonexistent" "CXX_$triple=$q" && check "CXX_<triple> over its underscored form" logged '^fake c++ '
run CXX="$q" CXXFLAGS=-O3 HOST_CXXFLAGS=-DHOST "CXXFLAGS_$triple=-DTRIPLE" CPPFLAGS=-DPRE &&
  check "-Og first, then CPPFLAGS, then CXXFLAGS from the least to the most specific" \
    logged ' -Og .* -DPRE -O3 -DHOST -DTRIPLE -c '
run CXX="$q" CC_SHELL_ESCAPED_FLAGS=1 CXXFLAGS="-DNAME='\"a b\"'" &&
  check "shell-escaped flags on request" logged '-DNAME="a b" -c'
run CXX="$q" && check "no debug info, position-independent, C++20" logged '-std=c++20 -Og -fPIC'
run CXX="$q" CXXFLAGS=-DUSER &&
  check "GCC: the passes the core does without turned off, before the user's flags" \
    logged ' -Og .* -fno-forward-propagate .*-fno-combine-stack-adjustments .*-fno-tree-copy-prop -DUSER -c '
for clang in 1 apple; do
  run CXX="$q" FAKE_CLANG=$clang CXXSTDLIB=c++ &&
    check "clang ($clang): -O1 without the inliner for the hot unit, -O0 for the cold one, no GCC passes, libc++ through -stdlib" bash -c \
      "grep -q -- '-std=c++20 -O1 -fno-inline -fPIC .* vantrelo_core_0.cpp' '$work/log' &&
       grep -q -- '-std=c++20 -O0 -fPIC .* vantrelo_core_1.cpp' '$work/log' &&
       grep -q 'generators/enums.cpp' '$work/out/vantrelo_core_1.cpp' &&
       grep -q 'item/parse_item.cpp' '$work/out/vantrelo_core_0.cpp' &&
       ! grep -q -- '-fno-forward-propagate' '$work/log' && grep -q -- '-stdlib=libc++' '$work/log'"
done
run CXX="$q" && check "the archive of the two units, deterministic" \
  logged '^ar crsD libvantrelo_core.a vantrelo_core_0.o vantrelo_core_1.o$'
run CXX="$q" VANTRELO_BUILD_ONE_UNIT=1 && check "VANTRELO_BUILD_ONE_UNIT=1: the core as one unit, and the variable watched" bash -c \
  "[ \"\$(grep -c ' start ' '$work/log')\" = 1 ] && grep -q '^ar crsD libvantrelo_core.a vantrelo_core_0.o\$' '$work/log' &&
   grep -qx 'cargo:rerun-if-env-changed=VANTRELO_BUILD_ONE_UNIT' '$work/stdout'"
run CXX="$q" HOST_AR=/nonexistent "AR_$triple=$work/bin dir/fake-ar" && check "AR_<triple> over HOST_AR" logged '^ar '
run CXX="$q" && check "libstdc++ linked by default" grep -qx 'cargo:rustc-link-lib=stdc++' "$work/stdout"
# Cargo reruns the script when a watched file changes, or any file in a
# watched folder: the C++ files are watched, the Rust files beside them not.
watched() { sed -n 's/^cargo:rerun-if-changed=//p' "$work/stdout"; }
covered() { # every .cpp and .h under src/ is watched itself or by a folder above it
  local file dir
  while IFS= read -r file; do
    dir=$file
    until watched | grep -qxF -- "$dir"; do
      dir=$(dirname "$dir")
      [ "$dir" != "$crate/src" ] || { echo "not watched: $file" >&2; return 1; }
    done
  done < <(find "$crate/src" -name '*.cpp' -o -name '*.h')
}
check "every C++ source watched" covered
check "the Rust files and src/ itself not watched" \
  bash -c "! grep -qE '^cargo:rerun-if-changed=((.*/)?src/?|.*\.rs)\$' '$work/stdout'"
run CXX="$q" FAKE_CLANG=1 CXXSTDLIB=c++ &&
  check "CXXSTDLIB=c++ compiles clang with -stdlib=libc++ and links libc++" \
    bash -c "grep -q -- '-stdlib=libc++' '$work/log' && grep -qx 'cargo:rustc-link-lib=c++' '$work/stdout'"
run CXX="$q" CXXFLAGS=-stdlib=libc++ && check "-stdlib=libc++ in CXXFLAGS links libc++" \
  grep -qx 'cargo:rustc-link-lib=c++' "$work/stdout"
run CXX="$q" HOST_CXXSTDLIB= CXXSTDLIB=c++ && check "an empty HOST_CXXSTDLIB links no standard library" \
  bash -c "! grep -q 'rustc-link-lib=std\|rustc-link-lib=c++' '$work/stdout'"
run_failing CXX="$q" CXXSTDLIB=c++ && check "CXXSTDLIB=c++ with GCC fails with what to set" \
  bash -c "tail -n1 '$work/stderr' | grep -q 'set CXX (or HOST_CXX) to clang++'"
run CXX="$q" CARGO_CFG_TARGET_OS=macos CARGO_CFG_TARGET_VENDOR=apple CARGO_CFG_TARGET_ARCH=aarch64 \
  MACOSX_DEPLOYMENT_TARGET=12.3 &&
  check "macOS: the host's -arch, the deployment target, libc++" bash -c \
    "grep -q -- '-arch arm64 -mmacosx-version-min=12.3' '$work/log' && grep -qx 'cargo:rustc-link-lib=c++' '$work/stdout'"
run_failing CXX=/nonexistent/c++ && check "a missing compiler: one message, last, naming the variables" \
  bash -c "tail -n1 '$work/stderr' | grep -q 'choose it with CXX_$triple, HOST_CXX or CXX' && ! grep -q panicked '$work/stderr'"
run_failing CXX="$q" FAKE_FAIL=1 && check "a failing unit: its errors whole, the summary last quoting the first, no panic" \
  bash -c "sed -n '/this unit is broken/,\$p' '$work/stderr' | grep -q 'did not compile' &&
    tail -n1 '$work/stderr' | grep -qF 'failed on vantrelo_core_0.cpp (exit status: 1): unit.cpp:1:1: error: this unit is broken' &&
    ! grep -q 'C++20\|choose it with\|panicked' '$work/stderr'"
# A failed compile's message names its cause: the C++20 advice only when the
# compiler refused -std=c++20 itself.
cause_named() { # what the last line must say, what it must not
  tail -n1 "$work/stderr" | grep -qF -- "$1" && ! tail -n1 "$work/stderr" | grep -q -- "$2" && ! grep -q panicked "$work/stderr"
}
run_failing CXX="$q" CXXFLAGS="-O2 -std=c++17" FAKE_ERROR="unit.cpp:4:1: error: 'concept' does not name a type" &&
  check "a user's -std overriding -std=c++20: named, with its variable" \
    cause_named '`-std=c++17` from CXXFLAGS overrides the core'"'"'s -std=c++20' 'GCC 11'
run CXX="$q" HOST_CXXFLAGS="-std=gnu++20" && check "a user's -std=gnu++20: no override" logged '-std=gnu++20 -c'
run_failing CXX="$q" HOST_CXXFLAGS="-Wall -Werror" FAKE_ERROR="unit.cpp:2:7: error: unused variable 'x' [-Werror=unused-variable]" &&
  check "GCC: a warning made an error by a user's -Werror" cause_named 'A warning made an error by `-Werror` from HOST_CXXFLAGS' 'GCC 11'
run_failing CXX="$q" CXXFLAGS="-Werror=unused" FAKE_ERROR="unit.cpp:2:7: error: unused variable 'x' [-Werror,-Wunused-variable]" &&
  check "clang: a warning made an error by a user's -Werror=" cause_named 'A warning made an error by `-Werror=unused` from CXXFLAGS' 'GCC 11'
run_failing CXX="$q" FAKE_SIGNAL=1 && check "a compiler killed by a signal" bash -c \
  "tail -n1 '$work/stderr' | grep -q 'killed by a signal' && grep -q 'signal: 9 (SIGKILL)' '$work/stderr' && ! grep -q 'GCC 11' '$work/stderr'"
printf '#!/usr/bin/env bash\necho "sccache: error: Server startup failed: cache storage failed to read: Unexpected (permanent) at read => cache type is not enabled" >&2\nexit 2\n' >"$work/bin dir/sccache"
chmod +x "$work/bin dir/sccache"
run_failing CXX="'$work/bin dir/sccache' $q" && check "a compiler wrapper that fails: named, its line quoted" bash -c \
  "tail -n1 '$work/stderr' | grep -q 'sccache\`, the wrapper before the compiler, failed before the compiler ran' &&
   grep -q 'failed on vantrelo_core_0.cpp (exit status: 2): sccache: error: .*cache type is not enabled' '$work/stderr' && ! grep -q 'GCC 11' '$work/stderr'"
for refusal in "g++: error: unrecognized command-line option '-std=c++20'; did you mean '-std=c++2a'?" \
  "error: invalid value 'c++20' in '-std=c++20'"; do
  run_failing CXX="$q" FAKE_ERROR="$refusal" && check "a compiler refusing -std=c++20: the C++20 advice ($refusal)" \
    cause_named "must support C++20 (GCC 11+, clang 14+, MSVC 19.29+); choose it with CXX_$triple, HOST_CXX or CXX" 'overrides'
done
run_failing CXX="'unterminated" && check "a malformed CXX is reported" said 'unterminated single quote'
run_failing CXX="''" && check "an empty program name is reported" \
  bash -c "tail -n1 '$work/stderr' | grep -q 'choose it with' && grep -q 'cannot run \`\` (from CXX)' '$work/stderr' && ! grep -q panicked '$work/stderr'"

# Link-time optimisation (distributions' CXXFLAGS=-flto=auto) would leave
# objects that the Rust linker cannot use: the flags are followed by
# -fno-lto, and a library whose objects do not define the entry stops the
# build with a message that names the flag.
run CXX="$q -flto" CXXFLAGS="-O2 -flto=auto" && check "-fno-lto after flags that ask for -flto" \
  logged '^fake c++ -flto .* -O2 -flto=auto -fno-lto -c '
run CXX="$q" CXXFLAGS=-O2 && check "no -fno-lto otherwise" bash -c "! grep -q -- -fno-lto '$work/log'"
real_ar=(AR=ar FAKE_OBJECT=cc)
run CXX="$q" "${real_ar[@]}" && check "objects of machine code that define the entry" test -s "$work/out/libvantrelo_core.a"
entry_missing() { # the build stopped, with the message last
  tail -n1 "$work/stderr" | grep -q 'does not define vt_expand.*add -fno-lto to CXXFLAGS' && ! grep -q panicked "$work/stderr"
}
run_failing CXX="$q" "${real_ar[@]}" FAKE_SOURCE='void other(void) {}' &&
  check "objects that do not define the entry: a message naming the flag" entry_missing
run_failing CXX="$q" AR=ar FAKE_OBJECT="cc -flto" && check "GCC's link-time optimisation objects: the same message" entry_missing
if command -v clang-16 >/dev/null; then
  run_failing CXX="$q" AR=ar FAKE_OBJECT="clang-16 -flto" && check "LLVM bitcode: the same message" entry_missing
fi

# Instrumented code needs a runtime that the macro crate does not link: the
# flags that ask for it are followed by those that undo it, each where the
# compiler takes it; --coverage, which no later flag undoes, is left out; and
# a library that still needs a runtime's symbol stops the build with a
# message naming the flags.
run CXX="$q" CXXFLAGS="-O2 -fsanitize=address,undefined -fprofile-generate=prof" &&
  check "sanitizers and profiling undone after the user's flags" \
    logged ' -O2 -fsanitize=address,undefined -fprofile-generate=prof -fno-sanitize=all -fno-profile-generate -c '
run CXX="$q" CXXFLAGS="--coverage -O1" && check "--coverage left out, -fprofile-arcs and -ftest-coverage none to undo" \
  bash -c "grep -q -- ' -O1 -c vantrelo_core_0.cpp' '$work/log' && ! grep -q -- '-coverage\|-fno-profile-arcs' '$work/log'"
run CXX="$q" CXXFLAGS="-fprofile-instr-generate -fcoverage-mapping" FAKE_REJECT=-fno-coverage-mapping &&
  check "only the undoing flags the compiler takes" \
    logged ' -fprofile-instr-generate -fcoverage-mapping -fno-profile-instr-generate -c '
run CXX="$q" FAKE_CLANG=1 CXXFLAGS=-O2 && check "no probe and nothing undone otherwise" bash -c "[ \"\$(grep -c ' start ' '$work/log')\" = 2 ] && ! grep -qE -- '-fno-(sanitize|profile|test|coverage)' '$work/log'"
run_failing CXX="$q" CXXFLAGS="-fsanitize=address" FAKE_REJECT=-fno-sanitize=all AR=ar FAKE_OBJECT="cc -fsanitize=address" &&
  check "a library that needs a sanitizer's symbol: a message naming it and the flag" bash -c \
    "tail -n1 '$work/stderr' | grep -q 'needs __asan_.*sanitizer or profiling runtime.*(\`-fsanitize=address\`)' && ! grep -q panicked '$work/stderr'"
run_failing CXX="$q" AR=ar FAKE_OBJECT="cc --coverage" &&
  check "a runtime's symbol from elsewhere: the message says to turn it off" bash -c \
    "tail -n1 '$work/stderr' | grep -q 'needs __gcov_.*something instruments the core'"

# The jobserver: a fifo holding TOKENS free jobs. The script holds one job
# itself, so with no token the units run one after another and with one
# they overlap; a token more than the units need stays free, and every
# token taken is given back.
jobserver_run() { # auth form (fifo or fds), tokens
  local fifo="$work/jobserver" tokens=$2 auth
  rm -f "$fifo" && mkfifo "$fifo"
  exec 7<>"$fifo"
  [ "$tokens" -gt 0 ] && printf '%*s' "$tokens" '' | tr ' ' '+' >&7
  if [ "$1" = fifo ]; then auth="fifo:$fifo"; else auth=7,7; fi
  run CXX="$q" FAKE_SLEEP=0.2 CARGO_MAKEFLAGS="-j --jobserver-auth=$auth"
  local left=0
  while IFS= read -r -t 0.2 -n 1 _ <&7; do left=$((left + 1)); done
  exec 7<&-
  echo "$left"
}
# The most compiles running at once, from the start and end times logged.
overlap() {
  awk '/ start /{print $NF, 1} /^end /{print $2, -1}' "$work/log" | sort -n |
    awk '{n += $2; if (n > m) m = n} END {print m}'
}
left=$(jobserver_run fifo 0) && check "no free token: one compile at a time" test "$(overlap)" = 1
check "no free token: none invented" test "$left" = 0
left=$(jobserver_run fifo 2) && check "two free tokens: both units at once, no more" test "$(overlap)" = 2
check "two free tokens: both given back" test "$left" = 2
left=$(jobserver_run fds 1) && check "inherited descriptors: two compiles at once" test "$(overlap)" = 2
check "inherited descriptors: the token given back" test "$left" = 1
run CXX="$q" FAKE_SLEEP=0.2 CARGO_MAKEFLAGS="-j --jobserver-auth=250,251" &&
  check "descriptors that are not open: one compile at a time" test "$(overlap)" = 1
# Descriptors (or a fifo path) that name regular files are no jobserver:
# nothing is read from them (the compiles run one at a time) and nothing is
# written to them.
printf ab >"$work/tokens" && printf xy >"$work/other"
stamp() { stat -c '%s %y %z' "$work/tokens" "$work/other"; cat "$work/tokens" "$work/other"; }
before=$(stamp)
exec 7<"$work/tokens" 8>>"$work/other"
run CXX="$q" FAKE_SLEEP=0.2 CARGO_MAKEFLAGS="-j --jobserver-auth=7,8" &&
  check "descriptors of regular files: one compile at a time" test "$(overlap)" = 1
exec 7<&- 8>&-
run CXX="$q" FAKE_SLEEP=0.2 CARGO_MAKEFLAGS="-j --jobserver-auth=fifo:$work/tokens" &&
  check "a fifo path that names a regular file: one compile at a time" test "$(overlap)" = 1
check "regular files named as the jobserver: neither read nor written" test "$(stamp)" = "$before"

[ -f "$work/unexpected" ] && failures=$((failures + $(wc -l <"$work/unexpected")))
[ "$failures" = 0 ] || { echo "$failures build-script check(s) failed" >&2; exit 1; }
