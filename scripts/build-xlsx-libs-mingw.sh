#!/usr/bin/env bash
# build-xlsx-libs-mingw.sh: prints the prefix of libzip, libxml2 and libxlsxwriter built for
# 64-bit Windows (MinGW-w64) as static libraries, building them first when
# this machine has none yet. Progress goes to standard error, the prefix alone
# to standard output:   xlsx=$(scripts/build-xlsx-libs-mingw.sh)
#
# The table import reads .xlsx and .ods workbooks with the first two; the
# results workbook is written with libxlsxwriter, built with its exact number
# printing (USE_DTOA_LIBRARY, as scripts/build-xlsxwriter.sh builds it for
# Linux). Debian packages none of them for MinGW, so Debian's own source packages are fetched (the versions
# of the installed libzip-dev and libxml2-dev) through an apt configuration of
# this script's own, so the system's sources and package lists stay
# untouched, and cross-built with cmake/mingw-w64-x86_64.cmake over Debian's
# zlib for MinGW (libz-mingw-w64-dev), as scripts/build-qt-mingw.sh does for
# Qt. Both are small: a minute or so on two cores.
#
# The result is cached outside the clone, in
#   ${MRA_XLSX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mra/xlsx-mingw}/xlsx-<key>/
# where <key> is a hash of the source package versions, zlib's, the compiler,
# the toolchain file and the options below. A folder counts only once its
# stamp .complete is written, which is the last step; a lock keeps two runs
# from building at once.
#
# MRA_XLSX_JOBS: parallel compile jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/ensure-packages.sh"
ensure_packages "${MRA_XLSX_MINGW_PACKAGES[@]}" >&2

toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=${MRA_XLSX_JOBS:-$(nproc)}
cache=${MRA_XLSX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mra/xlsx-mingw}
mirror=${MRA_DEBIAN_MIRROR:-http://deb.debian.org}

say() { printf '== %s\n' "$*" >&2; }

common_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF)
# libxml2: the parser alone, UTF-8 and UTF-16 built in (office parts are in
# one of them), no iconv or ICU, no compression, no network, no programs.
libxml2_options=(
  -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=OFF
  -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF
  -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_MODULES=OFF -DLIBXML2_WITH_LEGACY=OFF
)
# libxlsxwriter with the dtoa that prints every double so it reads back the
# same, its own minizip, no examples or tests.
libxlsxwriter_options=(-DUSE_DTOA_LIBRARY=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF)
# Only what reading a workbook needs: deflate through zlib, no other
# compression, no encryption, no tools.
libzip_options=(
  -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF
  -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF
)

source_version() { dpkg-query -W -f='${source:Version}' "$1"; }
libzip_version=$(source_version libzip-dev)
libxml2_version=$(source_version libxml2-dev)
libxlsxwriter_version=$(source_version libxlsxwriter-dev)

key_text=$(
  printf 'libzip %s\nlibxml2 %s\nlibxlsxwriter %s\nzlib %s\n' "$libzip_version" "$libxml2_version" \
    "$libxlsxwriter_version" \
    "$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
  printf 'compiler %s %s\n' "$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)" \
    "$(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev)"
  printf 'toolchain %s\n' "$(sha256sum <"$toolchain" | cut -d' ' -f1)"
  printf 'options %s | %s | %s | %s\n' "${common_options[*]}" "${libxml2_options[*]}" "${libzip_options[*]}" \
    "${libxlsxwriter_options[*]}"
)
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
dir=$cache/xlsx-$key
prefix=$dir/prefix

if [ -f "$dir/.complete" ]; then
  echo "$prefix"
  exit 0
fi
mkdir -p "$cache"
exec 9>"$cache/.lock"
if ! flock -n 9; then
  say "Another run is building libzip and libxml2 for MinGW in $cache; waiting for it"
  flock 9
fi
if [ -f "$dir/.complete" ]; then
  echo "$prefix"
  exit 0
fi
for other in "$cache"/xlsx-*; do
  if [ -d "$other" ] && [ ! -f "$other/.complete" ]; then
    say "Removing the unfinished $other"
    rm -rf "$other"
  fi
done
start=$(date +%s)
mkdir -p "$dir"
printf '%s\n' "$key_text" >"$dir/key.txt"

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
    (cd "$cache/sources" && apt-get "${apt_options[@]}" source --download-only "$pkg=$version" >&2)
    touch "$dsc.complete"
  fi
  mkdir -p "$dir/src"
  rm -rf "$dir/src/$pkg"
  say "Unpacking $pkg with Debian's patches"
  dpkg-source --no-check -x "$dsc" "$dir/src/$pkg" >/dev/null
}

build_library() {  # <name> <source folder> <cmake options...>
  local name=$1 src=$2
  shift 2
  local build=$dir/build/$name t0
  t0=$(date +%s)
  say "Building $name ($jobs jobs)"
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${common_options[@]}" "$@" >"$dir/$name-configure.log" 2>&1 ||
    { tail -40 "$dir/$name-configure.log" >&2; return 1; }
  cmake --build "$build" -j "$jobs" >"$dir/$name-build.log" 2>&1 ||
    { grep -B5 -A20 -m3 'error' "$dir/$name-build.log" >&2 || tail -40 "$dir/$name-build.log" >&2; return 1; }
  cmake --install "$build" >"$dir/$name-install.log" 2>&1 || { tail -20 "$dir/$name-install.log" >&2; return 1; }
  # The licence and Debian's record of the copyright holders go with the
  # programs that link the library.
  mkdir -p "$prefix/share/licenses/$name"
  cp "$src/debian/copyright" "$prefix/share/licenses/$name/debian-copyright.txt"
  say "$name: $(($(date +%s) - t0)) s"
}

fetch_source libxml2 "$libxml2_version"
build_library libxml2 "$dir/src/libxml2" "${libxml2_options[@]}"
cp "$dir/src/libxml2/Copyright" "$prefix/share/licenses/libxml2/LICENSE.txt"
fetch_source libzip "$libzip_version"
build_library libzip "$dir/src/libzip" "${libzip_options[@]}"
cp "$dir/src/libzip/LICENSE" "$prefix/share/licenses/libzip/LICENSE.txt"
fetch_source libxlsxwriter "$libxlsxwriter_version"
build_library libxlsxwriter "$dir/src/libxlsxwriter" "${libxlsxwriter_options[@]}"
cp "$dir/src/libxlsxwriter/License.txt" "$prefix/share/licenses/libxlsxwriter/LICENSE.txt"
mkdir -p "$prefix/share/licenses/zlib"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$prefix/share/licenses/zlib/debian-copyright.txt"

rm -rf "$dir/src" "$dir/build"
echo "$(($(date +%s) - start))" >"$dir/build-seconds"
touch "$dir/.complete"
say "libzip, libxml2 and libxlsxwriter for MinGW are in $prefix ($(($(date +%s) - start)) s)"
echo "$prefix"
