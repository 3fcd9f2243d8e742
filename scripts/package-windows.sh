#!/usr/bin/env bash
# package-windows.sh <cross build folder> <Qt for MinGW prefix> <dist folder>
# Deploys the cross-built desktop program and mra-cli into a portable folder
# (every DLL they load beyond Windows' own, found by following the imports;
# the windows platform plugin and the windowsvista style; Qt's Japanese
# translation; the sample data; a Japanese read-me; the licence texts), zips
# it, and builds an installer from it with NSIS (packaging/windows/mra.nsi).
# Used by test-windows.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
qt=$(cd "$2" && pwd)
dist=$3
triple=x86_64-w64-mingw32
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=mra-$version
folder=$dist/$name

rm -rf "$dist" "$(dirname "$dist")/nsis"
mkdir -p "$folder/platforms" "$folder/styles" "$folder/translations" "$folder/licenses"

# Stripped copies: the debugging symbols would more than double the size.
put() {  # <file> <folder>
  "$triple-strip" --strip-unneeded -o "$2/$(basename "$1")" "$1"
}
put "$build/bin/mra.exe" "$folder"
put "$build/bin/mra-cli.exe" "$folder"
put "$qt/plugins/platforms/qwindows.dll" "$folder/platforms"
put "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles"

# The DLLs that the programs and plugins import, and those these import in
# turn, from Qt and the MinGW runtime; Windows' own are left to Windows.
search=("$qt/bin" "$(dirname "$("$triple-g++-posix" -print-file-name=libstdc++-6.dll)")"
  "$(dirname "$("$triple-g++-posix" -print-file-name=libwinpthread-1.dll)")")
queue=("$folder"/*.exe "$folder"/platforms/*.dll "$folder"/styles/*.dll)
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  for dll in $("$triple-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
    [ -e "$folder/$dll" ] && continue
    for dir in "${search[@]}"; do
      if [ -f "$dir/$dll" ]; then
        put "$dir/$dll" "$folder"
        queue+=("$folder/$dll")
        break
      fi
    done
  done
done

cp /usr/share/qt6/translations/qtbase_ja.qm "$folder/translations/"
cp "$root"/examples/*.csv "$folder/"
cp -r "$root/docs/guide" "$folder/"
# Texts for Windows: CR LF line ends; the read-me as UTF-8 with a byte order
# mark, which every Notepad reads.
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }
{
  printf '\xEF\xBB\xBF'
  sed "s/@VERSION@/$version/g" "$root/packaging/windows/readme.txt"
} | sed 's/\r*$/\r/' >"$folder/お読みください.txt"
crlf "$root/LICENSE" "$folder/LICENSE.txt"
for module in "$qt"/share/licenses/*/; do
  mkdir -p "$folder/licenses/$(basename "$module")"
  for text in "$module"*.txt; do crlf "$text" "$folder/licenses/$(basename "$module")/$(basename "$text")"; done
done
crlf /usr/share/common-licenses/LGPL-3 "$folder/licenses/LGPL-3.txt"
# libzip, libxml2 and zlib, linked into both programs (the table import).
xlsx=$(sed -n 's/^MRA_XLSX_PREFIX:PATH=//p' "$build/CMakeCache.txt")
for module in "$xlsx"/share/licenses/*/; do
  mkdir -p "$folder/licenses/$(basename "$module")"
  for text in "$module"*.txt; do crlf "$text" "$folder/licenses/$(basename "$module")/$(basename "$text")"; done
done
for text in /usr/share/doc/gcc-mingw-w64-base/copyright /usr/share/doc/mingw-w64-common/copyright; do
  [ -f "$text" ] && crlf "$text" "$folder/licenses/$(basename "$(dirname "$text")")-copyright.txt"
done
# The same time stamp on every file, so that the zip and the installer
# depend on the contents only.
find "$folder" -exec touch -h -d "@$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)" {} +

# Every name marked as UTF-8 in the zip (Python's zipfile does so for a name
# that is not ASCII), so Windows' own extraction reads お読みください.txt right.
(cd "$dist" && find "$name" -print | LC_ALL=C sort | python3 -c '
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
    for path in sys.stdin.read().splitlines():
        archive.write(path)
' "$name-windows-x64.zip")

# The installer: every file named once to install and once to remove, so the
# uninstaller removes exactly what was installed and nothing a user put there.
nsis=$(dirname "$dist")/nsis
mkdir -p "$nsis"
: >"$nsis/install.nsh"
: >"$nsis/uninstall.nsh"
winrel() { printf '%s' "${1//\//\\}"; }
(cd "$folder" && find . -type d | LC_ALL=C sort) | while read -r dir; do
  rel=${dir#./}
  [ "$rel" = . ] && rel=
  printf 'SetOutPath "$INSTDIR%s"\n' "${rel:+\\$(winrel "$rel")}" >>"$nsis/install.nsh"
  (cd "$folder/$dir" && find . -maxdepth 1 -type f | LC_ALL=C sort) | while read -r file; do
    printf 'File "%s"\n' "$folder/${rel:+$rel/}${file#./}" >>"$nsis/install.nsh"
    printf 'Delete "$INSTDIR\\%s"\n' "$(winrel "${rel:+$rel/}${file#./}")" >>"$nsis/uninstall.nsh"
  done
done
(cd "$folder" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r dir; do
  printf 'RMDir "$INSTDIR\\%s"\n' "$(winrel "${dir#./}")" >>"$nsis/uninstall.nsh"
done
size_kb=$(du -sk "$folder" | cut -f1)
makensis -INPUTCHARSET UTF8 -V2 -DVERSION="$version" -DNSH="$nsis" -DSIZE_KB="$size_kb" \
  -DICON="$build/icons/mra.ico" -DOUTFILE="$dist/$name-setup.exe" \
  "$root/packaging/windows/mra.nsi" >"$nsis/makensis.log" || { cat "$nsis/makensis.log"; exit 1; }

echo "$folder: $(find "$folder" -type f | wc -l) files, $(du -sh "$folder" | cut -f1)"
ls -l "$dist/$name-windows-x64.zip" "$dist/$name-setup.exe"
