#!/usr/bin/env bash
# build-qt-mingw.sh: prints the folder of a Qt 6 for 64-bit Windows (MinGW-w64)
# with the modules the desktop program and its tests use, building it first
# when this machine has none yet. Progress goes to standard error, the folder
# alone to standard output:   qt=$(scripts/build-qt-mingw.sh)
#
# Debian packages no Qt for MinGW, so Debian's own qt6-base and qt6-charts
# source packages are fetched (the versions of the installed host Qt, whose
# moc, rcc and uic the cross build uses) through an apt configuration of this
# script's own, so the system's sources and package lists stay untouched, and
# cross-built with cmake/mingw-w64-x86_64.cmake.
#
# A finished cache entry of the same key may come from elsewhere instead
# (see MRA_QT_SEED_DIR below). The result is cached outside the clone, in
#   ${MRA_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mra/qt-mingw}/qt-<version>-<key>/
# where <key> is a hash of the source package versions, the host Qt, the
# compiler, the toolchain file and the configure options below: a change of
# any of them builds a new one. A folder counts as finished only once its
# stamp file .complete exists, which is written last; an unfinished one is
# thrown away and built again. A lock keeps two runs from building at once.
#
# MRA_QT_JOBS: parallel compile jobs (default: every core).
# MRA_QT_SEED_DIR: a folder of finished entries, qt-mingw-qt-<version>-<key>.tar.xz
# (default: ../shared/cache beside the clone); one whose key.txt equals this
# script's key is unpacked instead of building.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/ensure-packages.sh"
ensure_packages "${MRA_QT_MINGW_PACKAGES[@]}" >&2

toolchain=$root/cmake/mingw-w64-x86_64.cmake
# The host Qt: its code generators and its CMake packages.
host_cmake=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)/cmake
jobs=${MRA_QT_JOBS:-$(nproc)}
cache=${MRA_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mra/qt-mingw}
mirror=${MRA_DEBIAN_MIRROR:-http://deb.debian.org}

say() { printf '== %s\n' "$*" >&2; }

# The modules and plugins we use: Core, Gui, Widgets, Test, the windows,
# offscreen (needs FreeType) and minimal platform plugins, the windowsvista
# style, Charts. Everything else is off to keep the build short. Accessibility
# stays on: on Windows it is UI Automation, which the repack keeps (it removed
# only the IAccessible2 and Wintab sources, the latter needed by tablet input).
# The third-party libraries are Qt's bundled ones, so nothing beyond the
# compiler has to be installed for Windows. Direct 2D stays on: the DirectWrite
# font database of the windows platform plugin is built only with it (only
# its own platform plugin, direct2d1_1, is left out).
qtbase_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_direct2d1_1=OFF
  -DFEATURE_accessibility=ON -DFEATURE_tabletevent=OFF
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=ON
  -DFEATURE_gif=OFF -DFEATURE_ico=OFF -DFEATURE_jpeg=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_zstd=OFF
)
qtcharts_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
)

host_version() { dpkg-query -W -f='${Version}' "$1"; }
qtbase_version=$(host_version qt6-base-dev)
qtcharts_version=$(host_version qt6-charts-dev)
upstream=${qtbase_version%%+*}
upstream=${upstream%%-*}

key_text=$(
  printf 'qt6-base %s\nqt6-charts %s\nhost %s\n' "$qtbase_version" "$qtcharts_version" \
    "$(host_version qt6-base-dev-tools)"
  printf 'compiler %s %s\n' "$(host_version g++-mingw-w64-x86-64-posix)" "$(host_version mingw-w64-x86-64-dev)"
  printf 'toolchain %s\n' "$(sha256sum <"$toolchain" | cut -d' ' -f1)"
  printf 'qtbase %s\n' "${qtbase_options[*]}"
  printf 'qtcharts %s\n' "${qtcharts_options[*]}"
)
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
dir=$cache/qt-$upstream-$key
prefix=$dir/prefix

if [ -f "$dir/.complete" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/.lock"
if ! flock -n 9; then
  say "Another run is building Qt for MinGW in $cache; waiting for it"
  flock 9
fi
if [ -f "$dir/.complete" ]; then
  echo "$prefix"
  exit 0
fi
# We hold the lock, so an unfinished folder is left over from a run that
# stopped; so is any other unfinished one.
for other in "$cache"/qt-*; do
  if [ -d "$other" ] && [ ! -f "$other/.complete" ]; then
    say "Removing the unfinished $other"
    rm -rf "$other"
  fi
done

# A finished entry of this very key built elsewhere, as an archive
# qt-mingw-qt-<version>-<key>.tar.xz of its folder: from a shared cache beside
# the clone (../shared/cache) or MRA_QT_SEED_DIR. It is taken only when the
# key.txt inside equals the key computed here; otherwise Qt is built.
seed_dir=${MRA_QT_SEED_DIR:-$root/../shared/cache}
seed=$seed_dir/qt-mingw-qt-$upstream-$key.tar.xz
if [ -f "$seed" ]; then
  say "Unpacking the cache entry $seed"
  unpacked=$(mktemp -d "$cache/.seed-XXXXXX")
  entry=$unpacked/qt-$upstream-$key
  if tar -xJf "$seed" -C "$unpacked" && [ -d "$entry/prefix" ] && [ "$(cat "$entry/key.txt" 2>/dev/null)" = "$key_text" ]; then
    rm -rf "$dir"
    mv "$entry" "$dir"
    rm -rf "$unpacked"
    echo "$seed" >"$dir/seeded-from"
    touch "$dir/.complete"
    say "Qt for MinGW is in $prefix (from $seed)"
    echo "$prefix"
    exit 0
  fi
  rm -rf "$unpacked"
  say "The cache entry $seed is not of this key; building Qt"
fi

start=$(date +%s)
mkdir -p "$dir"
printf '%s\n' "$key_text" >"$dir/key.txt"

# Source packages, kept in the cache for later builds with other options.
# apt checks them against the signed Sources lists of Debian's archive.
apt_dir=$cache/apt
mkdir -p "$apt_dir/etc/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/sources"
cat >"$apt_dir/etc/sources.list.d/debian-sources.sources" <<EOF
Types: deb-src
URIs: $mirror/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: $mirror/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_options=(
  -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/etc/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o APT::Sandbox::User=root -q
)
fetched_lists=0
fetch_source() {  # <source package> <version>: unpacks it as $dir/src/<package>
  local pkg=$1 version=$2
  local dsc=$cache/sources/${pkg}_${version#*:}.dsc
  if [ ! -f "$dsc.complete" ]; then
    if [ "$fetched_lists" -eq 0 ]; then
      say "Reading Debian's source package lists"
      apt-get "${apt_options[@]}" update >&2
      fetched_lists=1
    fi
    say "Fetching the source package $pkg $version"
    (cd "$cache/sources" && apt-get "${apt_options[@]}" source --download-only "$pkg=$version" >&2) || return 1
    touch "$dsc.complete"
  fi
  mkdir -p "$dir/src"
  rm -rf "$dir/src/$pkg"
  say "Unpacking $pkg with Debian's patches"
  dpkg-source --no-check -x "$dsc" "$dir/src/$pkg" >/dev/null
}

build_module() {  # <name> <source folder> <cmake options...>
  local name=$1 src=$2
  shift 2
  local build=$dir/build/$name t0
  rm -rf "$build"
  t0=$(date +%s)
  say "Configuring $name"
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$dir/$name-configure.log" 2>&1 ||
    { tail -40 "$dir/$name-configure.log" >&2; return 1; }
  say "Building $name ($jobs jobs)"
  cmake --build "$build" -j "$jobs" >"$dir/$name-build.log" 2>&1 ||
    { grep -B5 -A20 -m3 'error' "$dir/$name-build.log" >&2 || tail -40 "$dir/$name-build.log" >&2; return 1; }
  cmake --install "$build" >"$dir/$name-install.log" 2>&1 || { tail -20 "$dir/$name-install.log" >&2; return 1; }
  # The licence texts and Debian's record of every file's copyright holders
  # and licence, which go with the DLLs to whoever gets them.
  mkdir -p "$prefix/share/licenses/$name"
  cp "$src"/LICENSES/*.txt "$prefix/share/licenses/$name/"
  cp "$src/debian/copyright" "$prefix/share/licenses/$name/debian-copyright.txt"
  say "$name: $(($(date +%s) - t0)) s"
}

fetch_source qt6-base "$qtbase_version"
build_module qtbase "$dir/src/qt6-base" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
  "${qtbase_options[@]}"
# Further modules build against the new Qt through its toolchain file, which
# loads ours in turn. Some Debian mirrors (the one of our CI among them) do not
# serve the qt6-charts sources: Qt is then finished without Charts, which the
# file modules.txt of the folder tells the build.
echo "Core Gui Widgets Test" >"$dir/modules.txt"
if fetch_source qt6-charts "$qtcharts_version"; then
  build_module qtcharts "$dir/src/qt6-charts" -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" "${qtcharts_options[@]}"
  echo "Core Gui Widgets Test Charts" >"$dir/modules.txt"
else
  say "The source package qt6-charts $qtcharts_version cannot be fetched: Qt for MinGW without Charts"
fi

rm -rf "$dir/src" "$dir/build"
echo "$(($(date +%s) - start))" >"$dir/build-seconds"
touch "$dir/.complete"
say "Qt for MinGW is in $prefix ($(($(date +%s) - start)) s)"
echo "$prefix"
