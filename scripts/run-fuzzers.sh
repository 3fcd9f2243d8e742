#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time, all targets at
# once. See fuzz/README.md.
#
#   MRA_FUZZ_SECONDS    seconds per target (default 20)
#   MRA_FUZZ_JOBS       fuzzing processes per target (default 1; more use -fork)
#   MRA_FUZZ_BUILD_DIR  build folder (default build-fuzz; one configured with
#                       MRA_FUZZ=ON, such as the sanitize preset's build-asan,
#                       is used as it is configured)
#   arguments           the targets to run (default: all), e.g. loader_fuzz
#
# Exit status 0 when no target found anything, 1 otherwise. Without a usable
# clang (and no way to install it) it says so and exits 0.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ensure-packages.sh

seconds=${MRA_FUZZ_SECONDS:-20}
jobs=${MRA_FUZZ_JOBS:-1}
build=${MRA_FUZZ_BUILD_DIR:-build-fuzz}

# True when clang++ can link a libFuzzer program with both sanitizers.
clang_works() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local probe
  probe=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/p.cpp"
  local ok=0
  clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1 || ok=1
  rm -rf "$probe"
  return $ok
}

if ! clang_works; then
  (ensure_packages "${MRA_FUZZ_PACKAGES[@]}") || true
  if ! clang_works; then
    echo "run-fuzzers: skipped, clang with libFuzzer (${MRA_FUZZ_PACKAGES[*]}) is not available."
    exit 0
  fi
fi

# A build folder configured with the fuzz targets already (the sanitize
# preset's build-asan/, as ./test.sh uses it) is only brought up to date.
if ! grep -qx 'MRA_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMRA_FUZZ=ON \
    -DMRA_BUILD_GUI=OFF -DMRA_BUILD_TESTS=OFF -DMRA_BUILD_BENCHMARKS=OFF -DMRA_SANITIZE=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" >/dev/null

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for bin in "$build"/bin/*_fuzz; do targets+=("$(basename "$bin")"); done
fi

# Runs one target: first every saved reproducer of a fixed finding, then the
# fuzzer itself, new inputs going to the build folder's corpus (the seeds in
# fuzz/corpus stay as they are).
run_target() {
  local target=$1 name=${1%_fuzz}
  local bin=$build/bin/$target log=$build/logs/$target.log
  local corpus=$build/corpus/$name artifacts=$build/artifacts/$name/
  mkdir -p "$corpus" "$artifacts"
  : >"$log"
  local regressions=(fuzz/regressions/"$name"-*)
  if [ -e "${regressions[0]}" ] && ! "$bin" "${regressions[@]}" >>"$log" 2>&1; then
    return 1
  fi
  local args=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts")
  case $name in loader | pipeline) args+=(-dict=fuzz/data_file.dict) ;; esac
  if [ "$jobs" -gt 1 ]; then args+=(-fork="$jobs"); fi
  "$bin" "${args[@]}" "$corpus" "fuzz/corpus/$name" >>"$log" 2>&1
}

# Executions: the final statistics of a single process, or the fork mode's
# last progress line.
executions() {
  local log=$1 n
  n=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{s += $2} END {print s + 0}')
  if [ "$n" = 0 ]; then n=$(grep -oE '^#[0-9]+:' "$log" | tail -n 1 | tr -d '#:'); fi
  echo "${n:-0}"
}

mkdir -p "$build/logs"
declare -A pids
for t in "${targets[@]}"; do
  if [ ! -x "$build/bin/$t" ]; then
    echo "run-fuzzers: no target $t in $build/bin" >&2
    exit 1
  fi
  run_target "$t" &
  pids[$t]=$!
done

status=0
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
    echo "$t: $(executions "$build/logs/$t.log") executions in ${seconds} s, nothing found"
  else
    status=1
    echo "$t: FINDING, see $build/logs/$t.log and $build/artifacts/${t%_fuzz}/"
    grep -E 'property failed|ERROR:|SUMMARY:' "$build/logs/$t.log" | head -n 5 | sed 's/^/  /'
  fi
done
exit $status
