#!/usr/bin/env bash
# build-xlsxwriter.sh: prints the prefix of libxlsxwriter built for this
# machine as a static library, building it first when there is none yet.
# Progress goes to standard error, the prefix alone to standard output.
#
# The results workbook needs every bit of each double in its cells. Debian's
# libxlsxwriter-dev prints numbers with "%.16G", which loses the last digit
# of some; the library's own option USE_DTOA_LIBRARY (Milo Yip's dtoa, which
# prints a text that reads back as the same double) is off in Debian's
# build. So Debian's source package of the installed version is fetched, as
# scripts/build-xlsx-libs-mingw.sh does for MinGW, and built with it on.
#
# Cached in ${MRA_XLSXWRITER_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mra/xlsxwriter}/xw-<key>/,
# the key a hash of the source version, the compiler and the options; a
# folder counts once its stamp .complete is written; a lock keeps two runs
# from building at once. A few seconds on two cores.
set -euo pipefail
cache=${MRA_XLSXWRITER_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mra/xlsxwriter}
mirror=${MRA_DEBIAN_MIRROR:-http://deb.debian.org}
say() { printf '== %s\n' "$*" >&2; }

options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON
  -DUSE_DTOA_LIBRARY=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF)
version=$(dpkg-query -W -f='${source:Version}' libxlsxwriter-dev)
key_text=$(printf 'libxlsxwriter %s\ncompiler %s\noptions %s\n' "$version" "$(cc --version | head -1)" "${options[*]}")
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
dir=$cache/xw-$key
prefix=$dir/prefix
if [ -f "$dir/.complete" ]; then
  echo "$prefix"
  exit 0
fi
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ -f "$dir/.complete" ]; then
  echo "$prefix"
  exit 0
fi
rm -rf "$dir"
mkdir -p "$dir"
printf '%s\n' "$key_text" >"$dir/key.txt"
apt_dir=$cache/apt
mkdir -p "$apt_dir/etc/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/sources"
cat >"$apt_dir/etc/sources.list.d/debian-sources.sources" <<SOURCES
Types: deb-src
URIs: $mirror/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
apt_options=(
  -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/etc/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o APT::Sandbox::User=root -q
)
dsc=$cache/sources/libxlsxwriter_${version#*:}.dsc
if [ ! -f "$dsc.complete" ]; then
  say "Fetching the source package libxlsxwriter $version"
  apt-get "${apt_options[@]}" update >&2
  (cd "$cache/sources" && apt-get "${apt_options[@]}" source --download-only "libxlsxwriter=$version" >&2)
  touch "$dsc.complete"
fi
dpkg-source --no-check -x "$dsc" "$dir/src" >/dev/null
say "Building libxlsxwriter"
cmake -S "$dir/src" -B "$dir/build" -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" >"$dir/configure.log" 2>&1 ||
  { tail -40 "$dir/configure.log" >&2; exit 1; }
cmake --build "$dir/build" -j "${MRA_XLSXWRITER_JOBS:-2}" >"$dir/build.log" 2>&1 || { tail -40 "$dir/build.log" >&2; exit 1; }
cmake --install "$dir/build" >"$dir/install.log" 2>&1 || { tail -20 "$dir/install.log" >&2; exit 1; }
mkdir -p "$prefix/share/licenses/libxlsxwriter"
cp "$dir/src/License.txt" "$prefix/share/licenses/libxlsxwriter/LICENSE.txt"
rm -rf "$dir/src" "$dir/build"
touch "$dir/.complete"
echo "$prefix"
