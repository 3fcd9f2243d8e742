#!/usr/bin/env bash
# desktop-run.sh <windows build folder> <portable folder> <Linux mra-cli>
# The desktop program as a person uses it, on Windows' own platform plugin:
# mra.exe from the portable folder under Wine (in the Japanese locale of
# wine-env.sh), on Xvfb with a window manager, driven with xdotool through
# Wine's file dialogs (tests/desktop/x-session.sh, shared with the Linux
# run). The cases, each in a program of its own:
#   walkthrough   the sample through the open dialog, the roles in the
#                 analysis dialog, the report named in the save dialog; the
#                 report must be byte-identical to the Linux build's, and the
#                 shell must have been asked to open it (.csv is associated
#                 with open_recorder.exe, which records the path it got); the
#                 results window keeps its size inside the screen and the
#                 program goes idle;
#   changed, failed-load, read-only   the quick refusals: each message alone,
#                 closed by Enter (a run after a failed load refused before
#                 the dialog);
#   cancel-load, cancel-run   the 32,767 x 200 file's load and run stopped
#                 (x-session.sh: the load while it reads, the run once its
#                 report's sections are written; the report at the path
#                 kept, nothing opened, no results).
# Each step waits for the state it needs, never for a time.
# MRA_DESKTOP_CASES names the cases to run. A screenshot of each step goes to
# <windows build folder>/desktop-run/.
set -euo pipefail
out=$1
portable=${2%/}
root=$(cd "$(dirname "$0")/../.." && pwd)
linux_cli=$3
run=$out/desktop-run
wine=/usr/lib/wine/wine64
rm -rf "$run"
mkdir -p "$run"
winpath() { printf 'Z:%s' "${1//\//\\}"; }
jwine() { sh -c '. "$0" && exec "$@"' "$out/wine-env.sh" "$wine" "$@"; }

suite="desktop run"
mkdir -p "$run/work"
. "$(dirname "$0")/../desktop/x-session.sh"
start_display 1280x1024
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
start_program() {
  (
    . "$out/wine-env.sh"
    # The DLLs come from the portable folder only, as on a user's machine.
    unset WINEPATH
    export MRA_OPEN_RECORD
    MRA_OPEN_RECORD=$(winpath "$record")
    cd "$portable"
    exec "$wine" "$portable/mra.exe"
  ) >>"$run/mra.log" 2>&1 &
  program=$!
  wait_title '^重回帰分析A'
}
# ファイル(F) → 終了(X): the program must end.
stop_program() {
  throttle_stop
  [ -n "$program" ] || return 0
  xdotool search --name '^重回帰分析A' windowactivate --sync >/dev/null 2>&1 || true
  # Quietly: after a case that failed, a dialog may still be open.
  local before
  before=$(visible_windows)
  key alt+f
  poll 10 new_window_in "$before" && key x
  if ! poll "${MRA_SCREEN_PATIENCE:-120}" program_ended; then
    screenshot still-running
    fail "the program did not end after ファイル → 終了"
    kill "$program" 2>/dev/null || true
  fi
  program=
}
open_file() {  # <Linux path>
  menu_command alt+f o || return 1
  wait_title '数量化Ⅱ類での処理用ファイルの指定' || return 1
  type_text "$(winpath "$1")"
  screenshot open-dialog
  key Return
}
# 分析(A) → 重回帰分析（単純版）, the menu's first command.
analysis_command() { menu_command alt+a Return; }
# 外的基準 売上高 (the first variable, already chosen), 識別名 店舗 (the
# last), the three between them explanatory, then OK.
sample_roles() {
  open_analysis_dialog || return 1
  key Tab End Tab Home Down space Down space Down space
  screenshot analysis-dialog
  key Tab Return
}
save_as() {  # <Linux path>
  wait_title '保存|名前' || return 1
  type_text "$(winpath "$1")"
  screenshot save-dialog
  key Return
}

case_walkthrough() {
  screenshot main-window
  local before
  before=$(visible_windows)
  key alt+f
  wait_until "the menu ファイル" new_window_in "$before" || return 1
  screenshot file-menu
  key Escape
  wait_until "the menu ファイル to close" no_new_window "$before" || return 1
  open_file "$portable/sample.csv" || return 1
  wait_loaded || return 1
  screenshot data-loaded
  sample_roles || return 1
  save_as "$report" || return 1
  wait_until "the report handed to the shell" test -s "$record" || return 1
  wait_until "the results window" results_window_shown || return 1
  screenshot report-written
  results_window_holds
}

case_changed() {
  cp "$portable/sample.csv" "$run/work/changed.csv"
  open_file "$run/work/changed.csv" || return 1
  # The dialog opens once the load has ended.
  open_analysis_dialog || return 1
  sed -i '0,/^1520,/s//1521,/' "$run/work/changed.csv"
  sample_roles || return 1
  save_as "$run/work/changed-report.csv" || return 1
  message_alone '^警告$' data-changed-message
}

case_failed-load() {
  printf '3\r\n' >"$run/work/broken.csv"
  open_file "$portable/sample.csv" || return 1
  wait_loaded || return 1
  open_file "$run/work/broken.csv" || return 1
  message_alone 'ファイルの読み込みエラー' failed-load-message || return 1
  analysis_command || return 1
  message_alone '^警告$' run-after-failed-load
}

locked=
case_read-only() {
  # Root's writes are refused only by a read-only mount; without one (a
  # normal user) the folder's permissions refuse them.
  local folder=$run/work/locked
  mkdir -p "$folder"
  chmod 555 "$folder"
  if [ "$(id -u)" -eq 0 ]; then
    if ! { mount --bind "$folder" "$folder" 2>/dev/null && locked=$folder &&
      mount -o remount,bind,ro "$folder" 2>/dev/null; }; then
      ok "read-only: skipped (no read-only folder can be made here)"
      return 0
    fi
  fi
  open_file "$portable/sample.csv" || return 1
  sample_roles || return 1
  save_as "$folder/report.csv" || return 1
  message_alone '^警告$' read-only-folder-message
}

case_cancel-load() {
  open_file "$portable/sample.csv" || return 1
  wait_loaded || return 1
  stop_the_load "$big" open_file || return 1
  message_alone 'ファイルの読み込みエラー' cancelled-load-message || return 1
  analysis_command || return 1
  message_alone '^警告$' run-after-cancelled-load
}

case_cancel-run() {
  open_file "$big" || return 1
  open_analysis_dialog || return 1
  key Tab Tab ctrl+a Home space
  screenshot analysis-dialog-all-ticked
  key Tab Return
  wait_title '保存|名前' || return 1
  type_text "$(winpath "$run/work/big-report.csv")"
  stop_the_run "$run/work/big-report.csv" "$(stat -c %s "$run/work/big-report-linux.csv")" "$record"
}

# The benchmark's largest file: the Linux run's, or made here once.
big=$root/build/screen-data/bench_n32767_p199.csv
if [ ! -s "$big" ]; then
  big=$out/screen-data/bench_n32767_p199.csv
  if [ ! -s "$big" ]; then
    mkdir -p "$out/screen-data"
    python3 "$root/bench/gen_data.py" --rows 32767 --explanatory 199 -o "$big.part" >/dev/null
    mv "$big.part" "$big"
  fi
fi
cases=${MRA_DESKTOP_CASES:-walkthrough changed failed-load read-only cancel-load cancel-run}
# The large file's report, as long as the sections of a stopped run grow.
if [[ " $cases " =~ \ cancel-run\  ]]; then
  "$linux_cli" -o "$run/work/big-report-linux.csv" "$big" 2>/dev/null || fail "the Linux mra-cli wrote no report of $big"
fi
for name in $cases; do
  echo "== $name"
  if start_program; then
    "case_$name" || fail "$name: did not get to its end"
  fi
  stop_program
  [ -n "$locked" ] && umount "$locked" 2>/dev/null
  locked=
done

# The walkthrough's report, when it ran.
cases=${MRA_DESKTOP_CASES:-walkthrough}
if [[ " $cases " =~ \ walkthrough\  ]]; then
  linux_report=$run/report-linux.csv
  "$linux_cli" -d 売上高 -i 店舗 -o "$linux_report" "$portable/sample.csv" 2>"$run/linux.err" || fail "the Linux mra-cli failed"
  if [ ! -s "$report" ]; then
    fail "the desktop program wrote no report"
  elif ! cmp "$report" "$linux_report"; then
    fail "the report differs from the Linux build's"
  else
    ok "the report ($(wc -c <"$report") bytes) is the Linux build's"
  fi
  if [ ! -f "$record" ]; then
    fail "the shell was not asked to open the report"
  elif [ "$(cat "$record")" != "$(winpath "$report")" ]; then
    fail "the shell was asked to open '$(cat "$record")', not '$(winpath "$report")'"
  else
    echo "ok   desktop run: the shell was asked to open $(cat "$record")"
  fi
fi

if jwine reg query 'HKCU\Software\QtProject' </dev/null >/dev/null 2>&1; then
  fail "the program left settings under HKCU\\Software\\QtProject"
else
  echo "ok   desktop run: nothing written under HKCU\\Software\\QtProject"
fi
exit $failed
