#!/usr/bin/env bash
# desktop-run.sh <windows build folder> <portable folder> <Linux mra-cli>
# One run of the desktop program as a person makes it, on Windows' own
# platform plugin: mra.exe from the portable folder under Wine (in the
# Japanese locale of wine-env.sh), on Xvfb with a window manager, driven with
# xdotool through Wine's file dialogs. It opens the sample through the open
# dialog, picks the roles in the analysis dialog, names the report in the save
# dialog; the report must be byte-identical to the Linux build's for the same
# roles, and the shell must have been asked to open it: .csv is associated
# with open_recorder.exe, which records the path it was given.
# A screenshot of each step goes to <windows build folder>/desktop-run/.
set -euo pipefail
out=$1
portable=${2%/}
linux_cli=$3
run=$out/desktop-run
wine=/usr/lib/wine/wine64
rm -rf "$run"
mkdir -p "$run"
winpath() { printf 'Z:%s' "${1//\//\\}"; }
jwine() { sh -c '. "$0" && exec "$@"' "$out/wine-env.sh" "$wine" "$@"; }

# A display of our own, and a window manager so that windows get the focus
# as on a desktop.
exec 8> >(cat >"$run/xvfb.log")
Xvfb -displayfd 7 -screen 0 1280x1024x24 -nolisten tcp 7>"$run/display" 2>&8 &
xvfb=$!
for _ in $(seq 100); do [ -s "$run/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$run/display")
openbox >"$run/openbox.log" 2>&1 &
openbox=$!
program=
finish() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  kill "$openbox" "$xvfb" 2>/dev/null || true
}
trap finish EXIT
sleep 1

failed=0
fail() {
  echo "FAIL desktop run: $*"
  failed=1
}
shot=0
screenshot() {  # <what it shows>
  shot=$((shot + 1))
  local file
  file=$(printf '%s/%02d-%s.png' "$run" "$shot" "$1")
  import -window root "$file"
  echo "     screenshot $(basename "$file")"
}
# Waits until the active window's title matches, or fails after 30 s.
wait_title() {  # <extended regular expression>
  local title=
  for _ in $(seq 150); do
    title=$(xdotool getactivewindow getwindowname 2>/dev/null || true)
    if [[ $title =~ $1 ]]; then
      sleep 0.5
      return 0
    fi
    sleep 0.2
  done
  fail "no window '$1' became active (the active one: '$title')"
  screenshot waiting-failed
  return 1
}
key() { xdotool key --delay 80 "$@"; }
type_text() { xdotool type --delay 30 "$1"; }

# The shell's program for .csv files: our recorder. Wine reads the file
# types from the machine's classes only, not from the user's (HKCU).
recorder=$(winpath "$out/mra/bin/open_recorder.exe")
jwine reg add 'HKLM\Software\Classes\.csv' /ve /d mra.test.csv /f >/dev/null 2>&1
jwine reg add 'HKLM\Software\Classes\mra.test.csv\shell\open\command' /ve /d "\"$recorder\" \"%1\"" /f >/dev/null 2>&1

# The program keeps no settings: after a run through its file dialogs there
# must be no Qt key in the user's registry (Qt's own dialogs write one).
jwine reg delete 'HKCU\Software\QtProject' /f >/dev/null 2>&1 || true

report=$run/report.csv
record=$run/opened.txt
(
  . "$out/wine-env.sh"
  # The DLLs come from the portable folder only, as on a user's machine.
  unset WINEPATH
  export MRA_OPEN_RECORD
  MRA_OPEN_RECORD=$(winpath "$record")
  cd "$portable"
  exec "$wine" "$portable/mra.exe"
) >"$run/mra.log" 2>&1 &
program=$!

steps_ok() {
  wait_title '^重回帰分析A' || return 1
  screenshot main-window
  # ファイル(F) → 開く(O)
  key alt+f
  sleep 0.5
  screenshot file-menu
  key o
  wait_title '数量化Ⅱ類での処理用ファイルの指定' || return 1
  type_text "$(winpath "$portable/sample.csv")"
  screenshot open-dialog
  key Return
  wait_title '^重回帰分析A' || return 1
  sleep 1
  screenshot data-loaded
  # 分析(A) → 重回帰分析（単純版）: the menu's only command.
  key alt+a
  sleep 0.5
  key Return
  wait_title '単純・重回帰分析の実行' || return 1
  # 外的基準 売上高 (the first variable, already chosen), 識別名 店舗 (the
  # last), the three between them explanatory, then OK.
  key Tab End Tab Home Down space Down space Down space
  sleep 0.5
  screenshot analysis-dialog
  key Tab Return
  wait_title '保存|名前' || return 1
  type_text "$(winpath "$report")"
  screenshot save-dialog
  key Return
  for _ in $(seq 150); do [ -s "$record" ] && break; sleep 0.2; done
  sleep 1
  screenshot report-written
}
steps_ok || true

linux_report=$run/report-linux.csv
"$linux_cli" -d 売上高 -i 店舗 -o "$linux_report" "$portable/sample.csv" 2>"$run/linux.err" || fail "the Linux mra-cli failed"
if [ ! -s "$report" ]; then
  fail "the desktop program wrote no report"
elif ! cmp "$report" "$linux_report"; then
  fail "the report differs from the Linux build's"
else
  echo "ok   desktop run: the report ($(wc -c <"$report") bytes) is the Linux build's"
fi
if [ ! -f "$record" ]; then
  fail "the shell was not asked to open the report"
elif [ "$(cat "$record")" != "$(winpath "$report")" ]; then
  fail "the shell was asked to open '$(cat "$record")', not '$(winpath "$report")'"
else
  echo "ok   desktop run: the shell was asked to open $(cat "$record")"
fi

# ファイル(F) → 終了(X): the program must end.
xdotool search --name '^重回帰分析A' windowactivate --sync 2>/dev/null || true
key alt+f
sleep 0.5
key x
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$program" 2>/dev/null; then
  screenshot still-running
  fail "the program did not end after ファイル → 終了"
else
  program=
  echo "ok   desktop run: ended through ファイル → 終了"
fi
if jwine reg query 'HKCU\Software\QtProject' </dev/null >/dev/null 2>&1; then
  fail "the program left settings under HKCU\\Software\\QtProject"
else
  echo "ok   desktop run: nothing written under HKCU\\Software\\QtProject"
fi
exit $failed
