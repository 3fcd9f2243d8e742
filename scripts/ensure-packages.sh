# Sourced by the set-up scripts: installs the Debian packages that are missing.
# Quick when nothing is missing; uses sudo when not run as root. Waits for
# another apt or dpkg to finish instead of failing on its lock.

ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  local wait=(-o DPkg::Lock::Timeout=1800)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${wait[@]}" install -y -q --no-install-recommends "${missing[@]}"
}

# What building and testing the core and the desktop program need.
MRA_BUILD_PACKAGES=(
  build-essential cmake pkg-config python3
  # The lint checks of scripts/lint.sh.
  clang-format clang-tidy git
  libgtest-dev libgmock-dev googletest libbenchmark-dev libboost-math-dev libeigen3-dev libxxhash-dev
  # The container and the XML of .xlsx and .ods workbooks (the table import).
  libzip-dev libxml2-dev
  # The results workbook: libxlsxwriter's version and zlib (its source is
  # built with exact numbers by scripts/build-xlsxwriter.sh), and the
  # workbook's read-back check.
  libxlsxwriter-dev zlib1g-dev dpkg-dev debian-archive-keyring python3-openpyxl
  qt6-base-dev qt6-translations-l10n libgl-dev
  # Qt Charts, and the OpenGL module its CMake package asks for: bench_results
  # compares its scatter series with the results window's own plot.
  qt6-charts-dev libqt6opengl6-dev
  fonts-noto-cjk xvfb xauth
  # The real-screen run (tests/desktop/screen-run.sh): a window manager, keys
  # and typing, screenshots.
  openbox xdotool imagemagick
  # The installation check: the desktop entry's validator, and dpkg-deb and
  # dpkg-shlibdeps for the Debian package.
  desktop-file-utils dpkg-dev
)

# What the fuzz targets need: clang with libFuzzer and the sanitizer runtimes.
MRA_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# What running the desktop program needs beyond building it: the desktop's
# opener for the finished report.
MRA_RUN_PACKAGES=(xdg-utils)

# What cross-building Qt for MinGW from Debian's source packages needs
# (scripts/build-qt-mingw.sh): the host Qt's code generators and the
# versions to fetch, apt's source tools and Debian's archive key.
MRA_QT_MINGW_PACKAGES=(
  cmake ninja-build g++-mingw-w64-x86-64-posix dpkg-dev xz-utils debian-archive-keyring
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev
)

# What cross-building libzip and libxml2 for MinGW needs
# (scripts/build-xlsx-libs-mingw.sh): the versions to fetch, zlib for MinGW,
# apt's source tools and Debian's archive key.
MRA_XLSX_MINGW_PACKAGES=(
  cmake ninja-build g++-mingw-w64-x86-64-posix dpkg-dev debian-archive-keyring
  libzip-dev libxml2-dev libxlsxwriter-dev libz-mingw-w64-dev
)

# What test-windows.sh needs beyond building the program: the cross compiler
# and GoogleTest's sources, Wine, the Japanese locale's sources, NSIS and zip,
# and a display with a window manager, xdotool and screenshots for the
# desktop run; Qt for MinGW needs MRA_QT_MINGW_PACKAGES.
MRA_WINDOWS_PACKAGES=(
  "${MRA_QT_MINGW_PACKAGES[@]}" "${MRA_XLSX_MINGW_PACKAGES[@]}"
  googletest wine64 locales nsis zip bsdutils
  xvfb xauth openbox xdotool imagemagick fonts-noto-cjk qt6-translations-l10n
)
