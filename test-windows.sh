#!/usr/bin/env bash
# Builds the whole program for 64-bit Windows with MinGW-w64 (Qt cross-built
# from Debian's sources, cached outside the clone), tests it under Wine in a
# Japanese locale as our users' Windows is, and packages it: a portable folder,
# its zip and an installer in build-windows/dist/. Installs what is missing.
#
#  1. a Japanese locale for the Wine processes only (code page 932, locale
#     0411) and a Wine prefix of our own, checked before anything runs in it;
#  2. libzip and libxml2 from scripts/build-xlsx-libs-mingw.sh (built once
#     per machine);
#  3. GoogleTest cross-built from Debian's sources;
#  4. a native build: mra-cli for the comparisons, mra-icons that draws the
#     icon files of the cross build (or those of MRA_NATIVE_BIN_DIR, which
#     test.sh sets to its own build's);
#  5. Qt for MinGW from scripts/build-qt-mingw.sh (built once per machine;
#     after the steps above, which so run while test.sh's Qt build still does);
#  6. the cross build: mra.exe, mra-cli.exe and every test suite, run under
#     Wine by CTest (the desktop program's tests on Qt's offscreen platform);
#     mra-cli.exe checked to import no window library (user32, comdlg32, ...);
#  7. mra-cli.exe against the Linux build: byte-identical reports, messages
#     through WriteConsoleW to a console and in code page 932 when redirected;
#  8. the portable folder, zip and installer (scripts/package-windows.sh);
#     the installer installed and uninstalled silently under Wine;
#  9. one run of the desktop program from the portable folder with the real
#     windows platform plugin on Xvfb with a window manager, driven with
#     xdotool through Wine's file dialogs (tests/windows/desktop-run.sh).
#
# Everything goes into build-windows/ (MRA_WINDOWS_BUILD_DIR to change it):
#   locale/       the ja_JP.UTF-8 locale for Wine
#   wine-env.sh   the environment of every Wine process here (source it to run
#                 a program by hand); wine-ja.sh runs one program with it
#   wineprefix/   Wine's own folder, so ~/.wine is never touched
#   googletest/   GoogleTest for MinGW
#   linux/        the native build
#   mra/          the cross build; its CTest runs every test under Wine
#   reports/      reports and outputs of both builds
#   dist/         the portable folder, the zip and the installer
#   desktop-run/  the end-to-end run: its report and a screenshot of each step
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
. scripts/ensure-packages.sh
ensure_packages "${MRA_BUILD_PACKAGES[@]}" "${MRA_WINDOWS_PACKAGES[@]}"

out=${MRA_WINDOWS_BUILD_DIR:-$root/build-windows}
jobs=${MRA_JOBS:-$(nproc)}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
mkdir -p "$out"
out=$(cd "$out" && pwd)
started=$(date +%s)
step() { printf '\n== %s (%d s)\n' "$*" "$(($(date +%s) - started))"; }
# A failed check is said and the run goes on to the next; the exit status
# tells whether any failed.
failed=0
fail() {
  echo "FAIL $*"
  failed=1
}
winpath() { printf 'Z:%s' "${1//\//\\}"; }

step "Japanese locale and Wine prefix"
if [ ! -f "$out/locale/ja_JP.UTF-8/LC_CTYPE" ]; then
  rm -rf "$out/locale"
  mkdir -p "$out/locale"
  localedef -i ja_JP -c -f UTF-8 "$out/locale/ja_JP.UTF-8"
fi
# The MinGW runtime DLLs that Qt's DLLs load, in a folder that Wine searches
# (after Qt's own bin folder) when the cross-built programs run in place.
dlls=$out/mingw-runtime
cat >"$out/wine-env.sh" <<EOF
# Written by test-windows.sh. The environment of the Wine processes: our own
# prefix, no console noise, no offer to install Mono or Gecko, the Japanese
# locale (LANG selects it from LOCPATH, and Wine takes its ANSI and OEM code
# page 932 and user locale 0411 from it), no X input method (Xvfb has none,
# and Wine in a Japanese locale would wait for one), no menu entries or icons
# written into the home folder (Wine's menu builder); below, the DLL folders.
export WINEPREFIX='$out/wineprefix' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
export LOCPATH='$out/locale' LANG=ja_JP.UTF-8 XMODIFIERS=@im=none
unset LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE
EOF
cat >"$out/wine-ja.sh" <<EOF
#!/bin/sh
# Written by test-windows.sh: runs one Windows program under Wine in the
# environment of wine-env.sh (CTest's emulator for the cross build).
. '$out/wine-env.sh'
exec '$root/scripts/wine-run.sh' '$wine' "\$@"
EOF
chmod +x "$out/wine-ja.sh"
# Through sh, so that the locale reaches Wine only, never the build tools.
jwine() { sh -c '. "$0" && exec "$@"' "$out/wine-env.sh" "$wine" "$@"; }
jwineserver() { sh -c '. "$0" && exec "$@"' "$out/wine-env.sh" "$wineserver" "$@"; }
if [ ! -f "$out/wineprefix/system.reg" ]; then
  jwine wineboot --init >/dev/null 2>&1
fi
# The user's shell folders inside the prefix: Wine links them to the home
# folder, where the installer's copy of the sample must not land.
for link in "$out"/wineprefix/drive_c/users/*/{Desktop,Documents,Downloads,Music,Pictures,Videos}; do
  if [ -L "$link" ]; then
    rm "$link"
    mkdir "$link"
  fi
done
# One server for the whole run: every test program would otherwise pay for
# starting it again. It only serves this prefix; one still lingering from
# wineboot or left by an interrupted run is stopped first (killing is
# asynchronous: wait until it is gone), ours at the end. The first program
# started in it also starts Wine's background services, which inherit its
# output and keep it open for as long as the server lives: that program must
# not be one whose output CMake or CTest waits for.
jwineserver -k 2>/dev/null || true
jwineserver -w 2>/dev/null || true
jwineserver -p
cleanup() { jwineserver -k 2>/dev/null || true; }
trap cleanup EXIT
jwine cmd /c exit </dev/null >/dev/null 2>&1
# What Wine made of the locale: the ANSI and OEM code pages and the user locale.
reg_value() {  # <key> <value name>
  jwine reg query "$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r' | awk -v name="$2" '$1 == name { print $3 }'
}
nls='HKLM\System\CurrentControlSet\Control\Nls\CodePage'
codepage=$(reg_value "$nls" ACP)/$(reg_value "$nls" OEMCP)
userLocale=$(reg_value 'HKCU\Control Panel\International' Locale)
if [ "$codepage" != 932/932 ] || [ "$userLocale" != 00000411 ]; then
  echo "FAIL Wine is not in the Japanese locale: ANSI/OEM code page '$codepage', user locale '$userLocale'"
  exit 1
fi
echo "Wine: ANSI/OEM code page $codepage, user locale $userLocale"
# Qt's offscreen platform (the GUI tests) draws text with FreeType from one
# folder of fonts. Wine passes no QT_ variable from Linux to its programs, so
# the prefix's user environment names the folder.
jwine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d "$(winpath /usr/share/fonts/opentype/noto)" /f \
  </dev/null >/dev/null 2>&1

step "libzip and libxml2 for MinGW"
# The table import's libraries, built once per machine like Qt.
xlsx=$(MRA_XLSX_JOBS=${MRA_XLSX_JOBS:-$jobs} scripts/build-xlsx-libs-mingw.sh)
echo "$xlsx"

# GoogleTest, rebuilt only when the googletest package changes.
gtest_prefix=$out/googletest
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
if [ "$(cat "$gtest_prefix/.version" 2>/dev/null)" != "$gtest_version" ]; then
  step "Cross-building GoogleTest $gtest_version"
  rm -rf "$out/googletest-build" "$gtest_prefix"
  cmake -S /usr/src/googletest -B "$out/googletest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest_prefix" >/dev/null
  cmake --build "$out/googletest-build" -j "$jobs"
  cmake --install "$out/googletest-build" >/dev/null
  echo "$gtest_version" >"$gtest_prefix/.version"
fi

# A native build's programs that test.sh has just built and tested serve as
# they are (MRA_NATIVE_BIN_DIR); otherwise a build of these two alone.
native_bin=${MRA_NATIVE_BIN_DIR:-}
if [ -n "$native_bin" ] && [ -x "$native_bin/mra-cli" ] && [ -x "$native_bin/mra-icons" ]; then
  native_bin=$(cd "$native_bin" && pwd)
  step "Native build: mra-cli and the icon generator of $native_bin"
else
  step "Native build: mra-cli and the icon generator"
  cmake -S "$root" -B "$out/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMRA_BUILD_TESTS=OFF -DMRA_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$out/linux" -j "$jobs" --target mra-cli mra-icons
  native_bin=$out/linux/bin
fi

# Last of the preparations: a Qt build that test.sh started in the background
# may still be running, and the steps above took their share of the
# processors meanwhile.
step "Qt for MinGW"
# MRA_QT_PREFIX: a Qt for MinGW of one's own instead.
qt=${MRA_QT_PREFIX:-$(MRA_QT_JOBS=${MRA_QT_JOBS:-$jobs} scripts/build-qt-mingw.sh)}
echo "$qt ($(cat "$qt/../modules.txt" 2>/dev/null || echo "modules not recorded"))"
mingw_runtime=(
  "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)"
  "$(x86_64-w64-mingw32-g++-posix -print-file-name=libgcc_s_seh-1.dll)"
  "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)"
)
rm -rf "$dlls"
mkdir -p "$dlls"
ln -s "${mingw_runtime[@]}" "$dlls/"
# Qt finds its plugins from where its DLLs are, so Wine must load them from
# Qt's own folder.
printf "export WINEPATH='%s;%s'\n" "$(winpath "$qt/bin")" "$(winpath "$dlls")" >>"$out/wine-env.sh"

step "Cross build: mra.exe, mra-cli.exe and the tests"
# A build folder made with another toolchain (or without Qt) cannot switch.
qt_toolchain=$qt/lib/cmake/Qt6/qt.toolchain.cmake
if [ -f "$out/mra/CMakeCache.txt" ] && ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$qt_toolchain" "$out/mra/CMakeCache.txt"; then
  rm -rf "$out/mra"
fi
cmake -S "$root" -B "$out/mra" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$qt_toolchain" -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$out/wine-ja.sh" -DMRA_HOST_ICON_TOOL="$native_bin/mra-icons" \
  -DMRA_BUILD_BENCHMARKS=OFF -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" -DMRA_XLSX_PREFIX="$xlsx" >/dev/null
cmake --build "$out/mra" -j "$jobs"
# Qt's Japanese texts, where the program looks for them beside itself.
mkdir -p "$out/mra/bin/translations"
cp /usr/share/qt6/translations/qtbase_ja.qm "$out/mra/bin/translations/"

step "The DLLs of the programs"
# The command line is core code: no window library may reach it. The desktop
# program's own imports show that the check sees those libraries at all.
window_dlls='user32|gdi32|comdlg32|comctl32|shell32|uxtheme|dwmapi|imm32'
imports() { x86_64-w64-mingw32-objdump -p "$1" | awk '/DLL Name:/ { print tolower($3) }' | sort -u | tr '\n' ' '; }
cli_imports=$(imports "$out/mra/bin/mra-cli.exe")
gui_imports=$(imports "$out/mra/bin/mra.exe")
echo "mra-cli.exe imports: $cli_imports"
if grep -qwE "($window_dlls)\.dll" <<<"$cli_imports"; then
  fail "mra-cli.exe imports a window library"
elif ! grep -qw user32.dll <<<"$gui_imports" || ! grep -qw comdlg32.dll <<<"$gui_imports"; then
  fail "mra.exe imports no user32.dll or comdlg32.dll: the import check sees nothing ($gui_imports)"
else
  echo "ok   mra-cli.exe imports no window library; mra.exe imports user32.dll and comdlg32.dll"
fi

step "Running the tests under Wine"
ctest --test-dir "$out/mra" -j "$jobs" --output-on-failure --no-tests=error || fail "tests under Wine"

step "Comparing mra-cli.exe with the Linux build"
rm -rf "$out/reports"
mkdir -p "$out/reports/linux" "$out/reports/windows"
compare() {  # <name> <data file> <role options...>
  local name=$1 data=$2
  shift 2
  local lin=$out/reports/linux/$name.csv win=$out/reports/windows/$name.csv
  local linStatus=0 winStatus=0
  "$native_bin/mra-cli" "$@" -o "$lin" "$data" 2>"$out/reports/linux/$name.err" || linStatus=$?
  "$out/wine-ja.sh" "$out/mra/bin/mra-cli.exe" "$@" -o "$(winpath "$win")" "$(winpath "$data")" \
    2>"$out/reports/windows/$name.err" || winStatus=$?
  if [ "$linStatus" -ne 0 ] || [ ! -s "$lin" ]; then
    fail "$name: the Linux build wrote no complete report (exit status $linStatus)"
    cat "$out/reports/linux/$name.err"
  elif [ "$winStatus" -ne 0 ]; then
    fail "$name: the Windows build ended with exit status $winStatus"
    cat "$out/reports/windows/$name.err"
  elif ! cmp "$lin" "$win"; then
    fail "$name: the reports differ"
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

# Text for people: code page 932 with CR LF when redirected, "?" for what the
# code page lacks (the é of the unknown option, the ¥ of the help, which
# iconv would turn into a backslash: the expected text is made by Python's
# cp932, Windows' own table); the characters themselves
# through WriteConsoleW to a console, which Wine shows on its terminal in the
# locale's UTF-8 (script(1) gives it one).
cli_text() {  # <name> <expected UTF-8 file> <exit status> <arguments...>
  local name=$1 expected=$2 want=$3
  shift 3
  local got=$out/reports/windows/$name status=0
  "$out/wine-ja.sh" "$out/mra/bin/mra-cli.exe" "$@" >"$got.out" 2>"$got.err" || status=$?
  local stream=out
  [ "$want" -ne 0 ] && stream=err
  python3 -c 'import sys; sys.stdout.buffer.write(sys.stdin.buffer.read().decode("utf-8").replace("\n", "\r\n").encode("cp932", "replace"))' \
    <"$expected" >"$got.expected"
  if [ "$status" -ne "$want" ]; then
    fail "$name (redirected): exit status $status, not $want"
  elif ! cmp -s "$got.$stream" "$got.expected"; then
    fail "$name (redirected): not the Linux text in code page 932 with CR LF"
    diff <(iconv -f CP932 -t UTF-8 "$got.$stream") "$expected" | head -5 || true
  else
    echo "ok   $name: redirected, $(wc -c <"$got.$stream") bytes of code page 932"
  fi
  local args
  printf -v args '%q ' "$@"
  status=0
  # A wide terminal, or Wine's console would break the long lines.
  SHELL=/bin/sh script -qec "stty cols 200 rows 50; . '$out/wine-env.sh'; '$wine' '$out/mra/bin/mra-cli.exe' $args" /dev/null \
    </dev/null | tr -d '\r' | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g; s/\x1b\][^\x07]*\x07//g' >"$got.console" ||
    status=$?
  if [ "$status" -ne "$want" ]; then
    fail "$name (console): exit status $status, not $want"
  elif ! diff -q <(grep -v '^$' "$got.console") <(grep -v '^$' "$expected") >/dev/null; then
    fail "$name (console): not the Linux text"
    diff <(grep -v '^$' "$got.console") <(grep -v '^$' "$expected") | head -5 || true
  else
    echo "ok   $name: console, the characters themselves"
  fi
}
"$native_bin/mra-cli" --help >"$out/reports/linux/help.txt"
"$native_bin/mra-cli" --dé 2>"$out/reports/linux/unknown_option.txt" || true
cli_text help "$out/reports/linux/help.txt" 0 --help
cli_text unknown_option "$out/reports/linux/unknown_option.txt" 2 --dé

step "Packaging: portable folder, zip, installer"
scripts/package-windows.sh "$out/mra" "$qt" "$out/dist"

# Windows' own extraction reads a name as UTF-8 only where the zip marks it so.
if python3 - "$(ls "$out"/dist/*.zip)" <<'PY'
import sys, zipfile
entries = zipfile.ZipFile(sys.argv[1]).infolist()
unmarked = [e.filename for e in entries if not e.filename.isascii() and not e.flag_bits & 0x800]
readme = any(e.filename.endswith("/お読みください.txt") for e in entries)
sys.exit(1 if unmarked or not readme else 0)
PY
then
  echo "ok   the zip marks its Japanese names as UTF-8"
else
  fail "the zip holds a name not marked as UTF-8, or no お読みください.txt"
fi

# Both programs: Japanese resources (language 0411 only), an icon, the
# version with the maker and the licence, a manifest that runs them as the
# user on Windows 10 and 11, per-monitor DPI awareness for mra.exe.
resources() {  # <program.exe> <what its manifest must also say>
  local exe=$out/mra/bin/$1 dump
  dump=$(x86_64-w64-mingw32-objdump -p "$exe")
  if ! grep -q 'Entry: ID: 0x000411' <<<"$dump" || grep -Eq 'Entry: ID: 0x0004(09|00)' <<<"$dump"; then
    fail "$1: resources not tagged 0411 only"
  elif ! grep -qa 'C.o.m.p.a.n.y.N.a.m.e.\{1,8\}K.V.T' "$exe" || ! grep -qa 'L.e.g.a.l.C.o.p.y.r.i.g.h.t' "$exe"; then
    fail "$1: no CompanyName or LegalCopyright in its version"
  elif ! grep -qa 'requestedExecutionLevel level="asInvoker"' "$exe" ||
    ! grep -qa '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a' "$exe" || ! grep -qa "$2" "$exe"; then
    fail "$1: its manifest lacks asInvoker, Windows 10 compatibility or '$2'"
  else
    echo "ok   $1: Japanese icon, version and manifest resources"
  fi
}
resources mra.exe PerMonitorV2
resources mra-cli.exe asInvoker

step "Installing and uninstalling silently under Wine"
installer=$(ls "$out"/dist/*-setup.exe)
programs=$(jwine cmd /c 'echo %LOCALAPPDATA%' </dev/null 2>/dev/null | tr -d '\r')\\Programs\\mra
programs_unix=$(jwine winepath -u "$programs" 2>/dev/null)
rm -rf "$programs_unix"
jwine "$installer" /S </dev/null >/dev/null 2>&1 || fail "the installer ended with a failure"
portable=$(ls -d "$out"/dist/mra-*/)
if ! diff -r "$portable" "$programs_unix" --exclude=uninstall.exe >"$out/install.diff"; then
  fail "the installed folder is not the portable folder"
  head "$out/install.diff"
elif [ ! -f "$programs_unix/uninstall.exe" ]; then
  fail "the installer left no uninstaller"
else
  echo "ok   installed into $programs: $(find "$programs_unix" -type f | wc -l) files"
fi
menu=$(jwine winepath -u "$(jwine cmd /c 'echo %APPDATA%' </dev/null 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs" 2>/dev/null)
if ! grep -qa "m.r.a...e.x.e" "$menu/重回帰分析A.lnk" 2>/dev/null; then
  fail "no Start menu entry for mra.exe"
elif grep -qa "t.r.a.n.s.l.a.t.i.o.n.s" "$menu/重回帰分析A.lnk"; then
  fail "the Start menu entry's working folder is not the program folder"
else
  echo "ok   the Start menu entry starts mra.exe in the program folder"
fi
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\mra'
if [ "$(reg_value "$uninstall_key" Publisher)" != KVT ]; then
  fail "the list of programs shows no publisher (発行元)"
fi
documents=$(jwine winepath -u "$(jwine cmd /c 'echo %USERPROFILE%' </dev/null 2>/dev/null | tr -d '\r')\\Documents" 2>/dev/null)
if cmp -s "$documents/sample.csv" "$programs_unix/sample.csv"; then
  echo "ok   the installer put the sample into the documents folder"
else
  fail "no copy of the sample in the documents folder ($documents)"
fi
# A file of the user's own in the folder must survive the uninstaller.
echo "メモ" >"$programs_unix/メモ.txt"
jwine "$programs_unix/uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller ended with a failure"
# The uninstaller copies itself away and runs from there: wait for it.
for _ in $(seq 100); do [ -e "$programs_unix/uninstall.exe" ] || break; sleep 0.2; done
sleep 1
left=$(cd "$programs_unix" && find . -mindepth 1 | sort | tr '\n' ' ')
if [ "$left" != "./メモ.txt " ]; then
  fail "the uninstaller did not remove exactly what was installed; left: $left"
elif [ -e "$menu/重回帰分析A.lnk" ]; then
  fail "the uninstaller left the Start menu entry"
elif jwine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\mra' </dev/null >/dev/null 2>&1; then
  fail "the uninstaller left the entry in the list of programs"
elif [ -e "$documents/sample.csv" ]; then
  fail "the uninstaller left the unchanged copy of the sample"
else
  echo "ok   uninstalled: only the user's own file is left"
fi
rm -rf "$programs_unix"
# A copy of the sample that the user has changed is the user's: it stays.
jwine "$installer" /S </dev/null >/dev/null 2>&1 || fail "the second installation ended with a failure"
printf '9999,99,999,9,追加店\r\n' >>"$documents/sample.csv"
jwine "$programs_unix/uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the second uninstallation ended with a failure"
for _ in $(seq 100); do [ -e "$programs_unix/uninstall.exe" ] || break; sleep 0.2; done
sleep 1
if grep -q 追加店 "$documents/sample.csv" 2>/dev/null; then
  echo "ok   uninstalled: the changed copy of the sample stays"
else
  fail "the uninstaller removed a copy of the sample that the user had changed"
fi
rm -rf "$programs_unix" "$documents/sample.csv"

step "The desktop program on the windows platform, driven through its dialogs"
tests/windows/desktop-run.sh "$out" "$portable" "$native_bin/mra-cli" || failed=1

step "Done"
ls -l "$out"/dist/*.zip "$out"/dist/*.exe
exit $failed
