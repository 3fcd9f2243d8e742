#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal
# build (then checks formatting and tidiness with scripts/lint.sh, runs the
# desktop program on a real screen with tests/desktop/screen-run.sh, as
# ctest --preset screen, installs it into a temporary prefix, checks the
# desktop entry and builds the Debian package) and once in the clang build under AddressSanitizer and
# UndefinedBehaviorSanitizer, which also holds the fuzz targets; runs each of
# those for a short time (MRA_FUZZ_SECONDS, default 20; 0 skips them); and
# the Windows build under Wine when CI is set or MRA_TEST_WINDOWS=1. For the
# Windows build, Qt for MinGW (scripts/build-qt-mingw.sh, when not cached)
# builds from the start in the background at the lowest priority, so that it
# takes the processor time the other steps leave (a build's last files, the
# test runs, the installation); test-windows.sh waits for it. Each step
# prints the seconds since the start.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh
ensure_packages "${MRA_BUILD_PACKAGES[@]}" "${MRA_FUZZ_PACKAGES[@]}"

started=$(date +%s)
step() { printf '\n== test.sh: %s (%d s)\n' "$*" "$(($(date +%s) - started))"; }

windows=0
if [ -n "${CI:-}" ] || [ "${MRA_TEST_WINDOWS:-0}" = 1 ]; then windows=1; fi
qt_build=
if [ "$windows" = 1 ] && [ -z "${MRA_QT_PREFIX:-}" ]; then
  windows_dir=${MRA_WINDOWS_BUILD_DIR:-build-windows}
  mkdir -p "$windows_dir"
  step "Qt for MinGW in the background (log: $windows_dir/qt-mingw.log)"
  # Its own process group (job control on for this one job), so that a failed
  # run stops all of it; the same session, since the scheduler weighs
  # priorities only within a session (autogroups).
  set -m
  nice -n 19 scripts/build-qt-mingw.sh >"$windows_dir/qt-mingw.log" 2>&1 </dev/null &
  qt_build=$!
  set +m
  trap '[ -n "$qt_build" ] && kill -- -"$qt_build" 2>/dev/null || true' EXIT
fi

jobs=$(nproc)
step "Normal build"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
step "Normal build: tests"
ctest --preset dev -j "$jobs"
step "Lint"
scripts/lint.sh
step "The desktop program on a real screen"
# The real-screen suite (Xvfb, openbox, xdotool): the one test of CTest's
# configuration "screen", which the dev run above leaves out.
ctest --preset screen

step "Installation and Debian package"
# The installation: into a temporary prefix, with the desktop entry checked;
# then the Debian package, built and listed.
prefix=$(mktemp -d)
cmake --install build --prefix "$prefix" >/dev/null
desktop-file-validate "$prefix/usr/share/applications/mra.desktop"
# The program is offered for CSV files only, not for every text file.
grep -qx 'MimeType=text/csv;' "$prefix/usr/share/applications/mra.desktop"
test -f "$prefix/opt/mra/sample.csv" && test -f "$prefix/usr/share/icons/hicolor/48x48/apps/mra.png"
"$prefix/usr/bin/mra-cli" --version
rm -rf "$prefix"
rm -f build/mra_*.deb
(cd build && cpack -G DEB >/dev/null)
dpkg-deb --info build/mra_*.deb
dpkg-deb --contents build/mra_*.deb

step "Sanitizer build (clang, with the fuzz targets)"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
step "Sanitizer build: tests"
ctest --preset sanitize -j "$jobs"

if [ "${MRA_FUZZ_SECONDS:-20}" != 0 ]; then
  step "Fuzz targets"
  MRA_FUZZ_BUILD_DIR=build-asan scripts/run-fuzzers.sh
fi

if [ "$windows" = 1 ]; then
  step "Windows build under Wine"
  MRA_NATIVE_BIN_DIR=build/bin ./test-windows.sh
fi
step "Done"
