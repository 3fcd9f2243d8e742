#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal
# build (then checks formatting and tidiness with scripts/lint.sh, runs the
# desktop program on a real screen with tests/desktop/screen-run.sh, installs
# it into a temporary prefix, checks the desktop entry and builds the Debian
# package) and once under AddressSanitizer and UndefinedBehaviorSanitizer;
# then each fuzz target for a short time (MRA_FUZZ_SECONDS, default 20; 0 skips
# them), and the Windows build under Wine when CI is set or
# MRA_TEST_WINDOWS=1.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh
ensure_packages "${MRA_BUILD_PACKAGES[@]}"

jobs=$(nproc)
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"
scripts/lint.sh
# The desktop program on a real screen (Xvfb, openbox, xdotool).
tests/desktop/screen-run.sh build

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

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

if [ "${MRA_FUZZ_SECONDS:-20}" != 0 ]; then scripts/run-fuzzers.sh; fi

if [ -n "${CI:-}" ] || [ "${MRA_TEST_WINDOWS:-0}" = 1 ]; then ./test-windows.sh; fi
