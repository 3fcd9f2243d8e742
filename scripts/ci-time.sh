#!/usr/bin/env bash
# ci-time.sh [<commit>]: CI's run as a small CI machine sees it, timed. A fresh
# clone of the commit (default HEAD) in a temporary folder runs `.ci/run` with
# CI set, on two processors only (MRA_CI_CPUS, default 0,1), with empty Qt and
# library caches of its own and no shared cache entry to unpack, so Qt for
# MinGW is built from its sources as on a first run. Prints the steps' times
# and the total; the whole log stays in the folder it names.
#
# The figure is only fair if nothing else runs on those processors: move other
# work elsewhere (taskset -apc) while it runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rev=$(git -C "$root" rev-parse "${1:-HEAD}")
cpus=${MRA_CI_CPUS:-0,1}
work=$(mktemp -d "${TMPDIR:-/tmp}/mra-ci-time-XXXXXX")
git clone -q "$root" "$work/clone"
git -C "$work/clone" checkout -q "$rev"
echo "== $(git -C "$work/clone" log --oneline -1) on processors $cpus; log: $work/ci.log"
start=$(date +%s)
status=0
(cd "$work/clone" && env CI=true MRA_QT_CACHE="$work/qt-cache" MRA_XLSX_CACHE="$work/xlsx-cache" \
  MRA_QT_SEED_DIR="$work/no-seed" taskset -c "$cpus" bash .ci/run) >"$work/ci.log" 2>&1 || status=$?
seconds=$(($(date +%s) - start))
grep -E '^== ' "$work/ci.log" || true
printf '== .ci/run: exit status %d, %d s (%d min %d s)\n' "$status" "$seconds" $((seconds / 60)) $((seconds % 60))
exit "$status"
