#!/usr/bin/env bash
# Cross-builds the core, mra-cli and the core's test suite for 64-bit Windows
# with MinGW-w64, runs the suite under Wine, and checks that mra-cli under Wine
# writes reports byte-identical to the Linux build's. Installs what is missing.
#
# Everything goes into build-windows/ (MRA_WINDOWS_BUILD_DIR to change it):
#   googletest/   GoogleTest cross-built from Debian's sources, installed
#   mra/          the cross build; its CTest runs every test under Wine
#   linux/        mra-cli built natively, for the comparison
#   wineprefix/   Wine's own folder, so ~/.wine is never touched
#   reports/      the reports of both builds
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
. scripts/ensure-packages.sh
ensure_packages build-essential cmake googletest libxxhash-dev g++-mingw-w64-x86-64-posix wine64

out=${MRA_WINDOWS_BUILD_DIR:-$root/build-windows}
jobs=$(nproc)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
wine=/usr/lib/wine/wine64
mkdir -p "$out"
out=$(cd "$out" && pwd)

step() { printf '\n== %s\n' "$*"; }

# Wine: a prefix of our own, no console noise, and no offer to install Mono or
# Gecko (nothing here needs them).
export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  step "Creating the Wine prefix"
  "$wine" wineboot --init >/dev/null 2>&1
fi
# One server for the whole run: every test program would otherwise pay for
# starting it again. It only serves this prefix; one still lingering from
# wineboot or left by an interrupted run is stopped first, ours at the end.
# The first program started in it also starts Wine's background services,
# which inherit its output and keep it open for as long as the server lives:
# that program must not be one whose output CMake or CTest waits for.
wineserver=/usr/lib/wine/wineserver
# Killing is asynchronous: wait until that server is gone, or ours would find
# it still holding the prefix and refuse to start.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine" cmd /c exit </dev/null >/dev/null 2>&1

# GoogleTest, rebuilt only when the googletest package changes.
gtest_prefix=$out/googletest
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
if [ "$(cat "$gtest_prefix/.version" 2>/dev/null)" != "$gtest_version" ]; then
  step "Cross-building GoogleTest $gtest_version"
  rm -rf "$out/googletest-build" "$gtest_prefix"
  cmake -S /usr/src/googletest -B "$out/googletest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest_prefix" >/dev/null
  cmake --build "$out/googletest-build" -j "$jobs"
  cmake --install "$out/googletest-build" >/dev/null
  echo "$gtest_version" >"$gtest_prefix/.version"
fi

step "Cross-building the core, mra-cli and the tests"
cmake -S "$root" -B "$out/mra" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DMRA_BUILD_GUI=OFF -DMRA_BUILD_BENCHMARKS=OFF -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" \
  -DMRA_WINEPREFIX="$WINEPREFIX" >/dev/null
cmake --build "$out/mra" -j "$jobs"

step "Running the tests under Wine"
ctest --test-dir "$out/mra" -j "$jobs" --output-on-failure --no-tests=error

step "Building the Linux mra-cli"
cmake -S "$root" -B "$out/linux" -DCMAKE_BUILD_TYPE=Release \
  -DMRA_BUILD_GUI=OFF -DMRA_BUILD_TESTS=OFF -DMRA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$out/linux" -j "$jobs" --target mra-cli

step "Comparing the reports of both builds"
# Wine's drive Z: is the root of this machine's file system, so a Windows path
# names the same file as the Linux one. Wine turns the arguments into UTF-16
# from the locale's encoding, hence the UTF-8 locale for the Japanese names.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
rm -rf "$out/reports"
mkdir -p "$out/reports/linux" "$out/reports/windows"
failed=0
compare() {  # <name> <data file> <role options...>
  local name=$1 data=$2
  shift 2
  local lin=$out/reports/linux/$name.csv win=$out/reports/windows/$name.csv
  local linStatus=0 winStatus=0
  "$out/linux/bin/mra-cli" "$@" -o "$lin" "$data" 2>"$out/reports/linux/$name.err" || linStatus=$?
  LC_ALL=C.UTF-8 scripts/wine-run.sh "$wine" "$out/mra/bin/mra-cli.exe" "$@" -o "$(winpath "$win")" "$(winpath "$data")" \
    2>"$out/reports/windows/$name.err" || winStatus=$?
  if [ "$linStatus" -ne 0 ] || [ ! -s "$lin" ]; then
    echo "FAIL $name: the Linux build wrote no complete report (exit status $linStatus)"
    cat "$out/reports/linux/$name.err"
    failed=1
  elif [ "$winStatus" -ne 0 ]; then
    echo "FAIL $name: the Windows build ended with exit status $winStatus"
    cat "$out/reports/windows/$name.err"
    failed=1
  elif ! cmp "$lin" "$win"; then
    echo "FAIL $name: the reports differ"
    failed=1
  else
    echo "ok   $name: $(wc -c <"$lin") bytes, identical"
  fi
}
data=$root/tests/windows
compare sample "$root/examples/sample.csv" -d 売上高 -i 店舗
compare three_samples "$data/three_samples.csv" -d y -i 店舗 -e x1
compare two_explanatory "$data/two_explanatory.csv" -d y -i 店舗 -e x1,x2
compare two_explanatory_by_number "$data/two_explanatory.csv" -d '#2' -e '#3,#4'
compare near_collinear "$data/near_collinear.csv" -d y -i 店舗 -e x1,x2
exit $failed
