#!/usr/bin/env bash
# tests/fuzz/campaign.sh [EXECUTIONS [WORKERS]]: a long fuzzing campaign, for
# the background and never for test.sh or CI:
#   nohup tests/fuzz/campaign.sh >/dev/null 2>&1 &
# Runs run.sh with WORKERS worker processes per target (default: one per
# core; libFuzzer's fork mode) and value profiling, the source target and
# then the records target, each until it has executed half of EXECUTIONS
# (default 100000000) or a week has passed. Every item of the crates cargo
# downloaded is a seed. A finding is saved and the campaign goes on. Then
# coverage.sh replays what the campaign kept and reports the core's lines
# and branches. Everything printed also goes to WORK/campaign.log. The work
# directory (VANTRELO_FUZZ_WORK, default BUILD/campaign, BUILD being run.sh's
# build directory) is kept across campaigns; remove it to start afresh.
#
# Exit status: 0 when both targets ran without a finding and coverage.sh's
# probes were reached, 1 otherwise. Environment: as run.sh and coverage.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
crate=$(cd "$here/../.." && pwd)
executions=${1:-100000000}
workers=${2:-$(nproc)}
build=${VANTRELO_FUZZ_BUILD:-$crate/build/fuzz}
work=${VANTRELO_FUZZ_WORK:-$build/campaign}
week=$((7 * 24 * 3600))
mkdir -p "$work"
exec > >(tee -a "$work/campaign.log") 2>&1

echo "campaign: $executions executions over both targets, $workers workers, work in $work"
echo "started $(date -u '+%Y-%m-%d %H:%M:%S UTC') on $(nproc) cores, commit $(git -C "$crate" rev-parse --short HEAD 2>/dev/null || echo '?')"
status=0
VANTRELO_FUZZ_BUILD=$build VANTRELO_FUZZ_WORK=$work \
  VANTRELO_FUZZ_JOBS=$workers VANTRELO_FUZZ_RUNS=$((executions / 2)) \
  VANTRELO_FUZZ_FLAGS="-use_value_profile=1 ${VANTRELO_FUZZ_FLAGS:-}" \
  "$here/run.sh" "$week" source records || status=1
echo "fuzzing ended $(date -u '+%Y-%m-%d %H:%M:%S UTC')"
echo "kept inputs: $(find "$work/corpus-source" -type f | wc -l) source," \
  "$(find "$work/corpus-records" -type f | wc -l) records"
"$here/coverage.sh" "$work" || status=1
exit "$status"
