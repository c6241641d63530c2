#!/usr/bin/env bash
# Checks the crate's build script the way users and cargo drive it, without
# compiling the core: build.rs is compiled alone and run with stand-in
# compiler and archiver scripts that record their command lines, under the
# environments a user sets (cc's variable precedence, quoted paths, compiler
# wrappers, libc++, failures) and with a jobserver holding a known number of
# tokens. Usage: check_build_script.sh WORK_DIR
set -euo pipefail
crate=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
rm -rf "$work"
mkdir -p "$work/out" "$work/bin dir"
rustc --edition 2021 --crate-name build_script "$crate/build.rs" -o "$work/build-script" 2>&1
failures=0
check() { # description, then a command that must succeed
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}

# The stand-in compiler: logs one line per call (its name and arguments),
# answers --version as clang or GCC, sleeps on request so that overlapping
# compiles show, writes the object, and fails on request.
fake="$work/bin dir/fake c++"
cat >"$fake" <<'SCRIPT'
#!/usr/bin/env bash
if [ "${1:-}" = --version ]; then
  if [ -n "${FAKE_CLANG:-}" ]; then echo "clang version 16.0.6"; else echo "g++ (Debian 12.2.0) 12.2.0"; fi
  exit 0
fi
echo "$(basename "$0") $* start $(date +%s%N)" >>"$FAKE_LOG"
[ -n "${FAKE_SLEEP:-}" ] && sleep "$FAKE_SLEEP"
out=
while [ $# -gt 0 ]; do [ "$1" = -o ] && out=$2; shift; done
if [ -n "${FAKE_FAIL:-}" ]; then echo "unit.cpp:1:1: error: this unit is broken" >&2; exit 1; fi
: >"$out"
echo "end $(date +%s%N)" >>"$FAKE_LOG"
SCRIPT
cp "$fake" "$work/bin dir/other-c++"
printf '#!/usr/bin/env bash\necho "ar $*" >>"$FAKE_LOG"\n: >"$2"\n' >"$work/bin dir/fake-ar"
printf '#!/usr/bin/env bash\necho "wrapper $1" >>"$FAKE_LOG"\nexec "$@"\n' >"$work/bin dir/wrapper"
chmod +x "$work/bin dir/"*

triple=$(rustc -vV | sed -n 's/^host: //p')
run() { # runs the build script with cargo's variables and the given ones
  : >"$work/log"
  env -i PATH="$PATH" HOME="$HOME" FAKE_LOG="$work/log" \
    CARGO_MANIFEST_DIR="$crate" OUT_DIR="$work/out" TARGET="$triple" HOST="$triple" \
    CARGO_CFG_TARGET_OS=linux CARGO_CFG_TARGET_VENDOR=unknown CARGO_CFG_TARGET_ARCH=x86_64 \
    AR="$work/bin dir/fake-ar" "$@" "$work/build-script" >"$work/stdout" 2>"$work/stderr"
}
logged() { grep -q -- "$1" "$work/log"; }
said() { grep -q -- "$1" "$work/stderr"; }
compiles() { grep -c ' start ' "$work/log"; }

q="'$work/bin dir/fake c++'"
run CXX="$q" && check "a quoted compiler path with a space" logged '^fake c++ .*-c .*/out/vantrelo_core_0.cpp'
run CXX="$work/bin dir/fake c++" && check "an unquoted path that names a file" logged '^fake c++ '
run CXX="'$work/bin dir/wrapper' $q -DFROM_CXX" &&
  check "a wrapper before the compiler, and flags in CXX" logged '^fake c++ -DFROM_CXX'
run CXX=/nonexistent/c++ HOST_CXX="$q" && check "HOST_CXX over CXX" logged '^fake c++ '
run HOST_CXX=/nonexistent "CXX_${triple//[-.]/_}=$q" && check "CXX_<triple with underscores> over HOST_CXX" logged '^fake c++ '
run "CXX_${triple//[-.]/_}=/nonexistent" "CXX_$triple=$q" && check "CXX_<triple> over its underscored form" logged '^fake c++ '
run CXX="$q" CXXFLAGS=-O3 HOST_CXXFLAGS=-DHOST "CXXFLAGS_$triple=-DTRIPLE" CPPFLAGS=-DPRE &&
  check "-O1 first, then CPPFLAGS, then CXXFLAGS from the least to the most specific" \
    logged ' -O1 .* -DPRE -O3 -DHOST -DTRIPLE -c '
run CXX="$q" CC_SHELL_ESCAPED_FLAGS=1 CXXFLAGS="-DNAME='\"a b\"'" &&
  check "shell-escaped flags on request" logged '-DNAME="a b" -c'
run CXX="$q" && check "no debug info, position-independent, C++20" logged '-std=c++20 -O1 -fPIC'
run CXX="$q" && check "the archive of the two units, deterministic" \
  logged '^ar crsD .*/libvantrelo_core.a .*/vantrelo_core_0.o .*/vantrelo_core_1.o$'
run CXX="$q" HOST_AR=/nonexistent "AR_$triple=$work/bin dir/fake-ar" && check "AR_<triple> over HOST_AR" logged '^ar '
run CXX="$q" && check "libstdc++ linked by default" grep -qx 'cargo:rustc-link-lib=stdc++' "$work/stdout"
check "one rerun line for the sources" test "$(grep -c rerun-if-changed "$work/stdout")" = 1
run CXX="$q" FAKE_CLANG=1 CXXSTDLIB=c++ &&
  check "CXXSTDLIB=c++ compiles clang with -stdlib=libc++ and links libc++" \
    bash -c "grep -q -- '-stdlib=libc++' '$work/log' && grep -qx 'cargo:rustc-link-lib=c++' '$work/stdout'"
run CXX="$q" CXXFLAGS=-stdlib=libc++ && check "-stdlib=libc++ in CXXFLAGS links libc++" \
  grep -qx 'cargo:rustc-link-lib=c++' "$work/stdout"
run CXX="$q" HOST_CXXSTDLIB= CXXSTDLIB=c++ && check "an empty HOST_CXXSTDLIB links no standard library" \
  bash -c "! grep -q 'rustc-link-lib=std\|rustc-link-lib=c++' '$work/stdout'"
! run CXX="$q" CXXSTDLIB=c++ && check "CXXSTDLIB=c++ with GCC fails with what to set" \
  bash -c "tail -n1 '$work/stderr' | grep -q 'set CXX (or HOST_CXX) to clang++'"
run CXX="$q" CARGO_CFG_TARGET_OS=macos CARGO_CFG_TARGET_VENDOR=apple CARGO_CFG_TARGET_ARCH=aarch64 \
  MACOSX_DEPLOYMENT_TARGET=12.3 &&
  check "macOS: the host's -arch, the deployment target, libc++" bash -c \
    "grep -q -- '-arch arm64 -mmacosx-version-min=12.3' '$work/log' && grep -qx 'cargo:rustc-link-lib=c++' '$work/stdout'"
! run CXX=/nonexistent/c++ && check "a missing compiler: one message, last, naming the variables" \
  bash -c "tail -n1 '$work/stderr' | grep -q 'choose it with CXX_$triple, HOST_CXX or CXX' && ! grep -q panicked '$work/stderr'"
! run CXX="$q" FAKE_FAIL=1 && check "a failing unit: its errors whole, the summary last, no panic" \
  bash -c "sed -n '/this unit is broken/,\$p' '$work/stderr' | grep -q 'did not compile' && tail -n1 '$work/stderr' | grep -q 'choose it with' && ! grep -q panicked '$work/stderr'"
! run CXX="'unterminated" && check "a malformed CXX is reported" said 'unterminated single quote'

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

[ "$failures" = 0 ] || { echo "$failures build-script check(s) failed" >&2; exit 1; }
