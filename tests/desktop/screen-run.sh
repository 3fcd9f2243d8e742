#!/usr/bin/env bash
# screen-run.sh <build folder> [<program folder>]
# The desktop program on a real screen, driven as a person drives it: the
# real program (build/bin/mra unless another folder is named) on Xvfb with
# openbox, keys and typing through xdotool, Qt's own file dialogs. Cases:
#   walkthrough   the README's: the sample through the open dialog, the
#                 roles in the analysis dialog, the report named in the save
#                 dialog; the report opened, the results window keeps its
#                 size inside the screen and the program goes idle;
#   read-only     a report in a folder that takes no new file: the message
#                 alone, Enter closes it;
#   changed       the data file changed after loading: the same;
#   failed-load   a run after a load that failed: refused before the dialog;
#   cancel-load   the 32,767 x 200 file's load stopped while it reads, then a
#                 run refused;
#   cancel-run    a run on that file stopped with キャンセル in its summary,
#                 its report's sections written: the report at the path
#                 kept, nothing opened, no results;
#   folders       the open dialog starts, after a restart, in the folder of
#                 the data file opened before (a bare name typed there opens);
#   guide         F1 hands the guide beside the program to the desktop.
# After every message the main window must have the keys again (Alt+F, O).
# Each step waits for the state it needs (x-session.sh), never for a time.
# Screenshots of every step and the logs go to <build folder>/screen-run/.
# MRA_SCREEN_DPI=144 runs it at 144 dpi (QT_FONT_DPI); MRA_SCREEN_CASES
# names the cases to run (all by default).
set -euo pipefail
build=$(cd "$1" && pwd)
bin=$(cd "${2:-$build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
suite="screen run"
run=$build/screen-run
rm -rf "$run"
mkdir -p "$run/work" "$run/fake-bin"
. "$here/x-session.sh"
cases=${MRA_SCREEN_CASES:-walkthrough read-only changed failed-load cancel-load cancel-run folders guide}
dpi=${MRA_SCREEN_DPI:-96}
start=$(date +%s)

# The desktop's opener: records the report it was asked to open.
cat >"$run/fake-bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$1" >>"$run/opened.txt"
SCRIPT
chmod +x "$run/fake-bin/xdg-open"

# The benchmark's largest file, made once per build folder.
big=$build/screen-data/bench_n32767_p199.csv
if [[ " $cases " =~ \ cancel- ]] && [ ! -s "$big" ]; then
  mkdir -p "$build/screen-data"
  python3 "$here/../../bench/gen_data.py" --rows 32767 --explanatory 199 -o "$big.part" >/dev/null
  mv "$big.part" "$big"
fi

start_program() {
  (
    cd "$bin"
    unset QT_QPA_PLATFORM QT_SCALE_FACTOR
    # Settings of this run only, kept from one start of the program to the next.
    export PATH="$run/fake-bin:$PATH" XMODIFIERS=@im=none QT_FONT_DPI="$dpi" XDG_CONFIG_HOME="$run/config"
    exec ./mra
  ) >>"$run/mra.log" 2>&1 &
  program=$!
  wait_title '^重回帰分析A'
}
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
    kill "$program" 2>/dev/null || true
  fi
  wait "$program" 2>/dev/null || true
  program=
}

# ファイル → 開く, the file typed into the open dialog.
open_file() {  # <path>
  menu_command alt+f o || return 1
  wait_title '数量化Ⅱ類での処理用ファイルの指定' || return 1
  type_text "$1"
  screenshot open-dialog
  key Return
}
# 分析 → 重回帰分析（単純版）.
analysis_command() { menu_command alt+a Return; }
# 外的基準 売上高 (already chosen), 識別名 店舗 (the last), the three
# variables between them explanatory; OK.
sample_roles() {
  open_analysis_dialog || return 1
  key Tab End Tab Home Down space Down space Down space
  screenshot analysis-dialog
  key Tab Return
}
save_as() {  # <report path>
  wait_title '保存' || return 1
  type_text "$1"
  screenshot save-dialog
  key Return
}

case_walkthrough() {
  screenshot main-window
  open_file "$bin/sample.csv" || return 1
  wait_loaded || return 1
  screenshot data-loaded
  sample_roles || return 1
  save_as "$run/work/report.csv" || return 1
  wait_until "the report handed to the opener" test -s "$run/opened.txt" || return 1
  if [ "$(cat "$run/opened.txt" 2>/dev/null)" = "$run/work/report.csv" ]; then
    ok "walkthrough: the report was written and handed to the desktop's opener"
  else
    fail "walkthrough: the opener got '$(cat "$run/opened.txt" 2>/dev/null)'"
  fi
  if ! cmp -s "$run/work/report.csv" "$run/work/report-cli.csv"; then
    fail "walkthrough: the report differs from mra-cli's"
  fi
  wait_until "the results window" results_window_shown || return 1
  results_window_holds
}

locked=
unlock() {
  [ -n "$locked" ] && umount "$locked" 2>/dev/null
  locked=
}
case_read-only() {
  local folder=$run/work/locked
  mkdir -p "$folder"
  chmod 555 "$folder"
  # Permissions do not stop root: there the folder is mounted read-only on
  # itself, or, where mounting is not allowed, /sys is taken (no file can be
  # made there, and, unlike /proc, it is short enough for the dialog's
  # completion to keep up with the typing).
  if [ "$(id -u)" -eq 0 ]; then
    if mount --bind "$folder" "$folder" 2>/dev/null; then
      locked=$folder
      mount -o remount,bind,ro "$folder" 2>/dev/null || folder=/sys
    else
      folder=/sys
    fi
  fi
  open_file "$bin/sample.csv" || return 1
  sample_roles || return 1
  save_as "$folder/report.csv" || return 1
  message_alone '^警告$' read-only-folder-message
  unlock
}

case_changed() {
  cp "$bin/sample.csv" "$run/work/changed.csv"
  open_file "$run/work/changed.csv" || return 1
  # The dialog opens once the load has ended; then one digit of the first
  # sample's sales changes, as an editor would save it.
  open_analysis_dialog || return 1
  sed -i '0,/^1520,/s//1521,/' "$run/work/changed.csv"
  sample_roles || return 1
  save_as "$run/work/changed-report.csv" || return 1
  message_alone '^警告$' data-changed-message
}

case_failed-load() {
  printf '3\r\n' >"$run/work/broken.csv"
  open_file "$bin/sample.csv" || return 1
  wait_loaded || return 1
  open_file "$run/work/broken.csv" || return 1
  message_alone 'ファイルの読み込みエラー' failed-load-message || return 1
  analysis_command || return 1
  message_alone '^警告$' run-after-failed-load
}

case_cancel-load() {
  open_file "$bin/sample.csv" || return 1
  wait_loaded || return 1
  stop_the_load "$big" open_file || return 1
  message_alone 'ファイルの読み込みエラー' cancelled-load-message || return 1
  analysis_command || return 1
  message_alone '^警告$' run-after-cancelled-load
}

case_cancel-run() {
  open_file "$big" || return 1
  open_analysis_dialog || return 1
  # Every variable explanatory (Ctrl+A in the list), then the first, the
  # dependent one, unticked again: the command line's default roles.
  key Tab Tab ctrl+a Home space
  screenshot analysis-dialog-all-ticked
  key Tab Return
  wait_title '保存' || return 1
  type_text "$run/work/big-report.csv"
  stop_the_run "$run/work/big-report.csv" "$(stat -c %s "$run/work/big-report-cli.csv")" "$run/opened.txt"
}

case_folders() {
  mkdir -p "$run/work/kept"
  cp "$bin/sample.csv" "$run/work/kept/kept.csv"
  open_file "$run/work/kept/kept.csv" || return 1
  wait_loaded || return 1
  stop_program
  start_program || return 1
  # A bare name: found only where the dialog started.
  open_file kept.csv || return 1
  if poll 10 title_is '^重回帰分析A'; then
    screenshot folder-remembered
    ok "folders: after a restart the open dialog started in the folder used before"
  else
    fail "folders: 'kept.csv' was not found where the open dialog started ('$(active_title)' is active)"
    screenshot folder-not-remembered
    key Escape
  fi
}

guide_handed_over() { grep -qx "$bin/guide/index.html" "$run/opened.txt" 2>/dev/null; }
case_guide() {
  : >"$run/opened.txt"
  key F1
  if wait_until "the guide handed to the desktop" guide_handed_over; then
    ok "guide: F1 handed $bin/guide/index.html to the desktop"
  fi
}

"$bin/mra-cli" -d 売上高 -i 店舗 -o "$run/work/report-cli.csv" "$bin/sample.csv" 2>/dev/null ||
  fail "mra-cli wrote no report of the sample"
# The large file's report, as long as the sections of a stopped run grow.
if [[ " $cases " =~ \ cancel-run\  ]]; then
  "$bin/mra-cli" -o "$run/work/big-report-cli.csv" "$big" 2>/dev/null || fail "mra-cli wrote no report of $big"
fi
screen=${MRA_SCREEN_SIZE:-1600x1000}
start_display "$screen"
for name in $cases; do
  echo "== $name ($(($(date +%s) - start)) s)"
  if start_program; then
    "case_$name" || fail "$name: did not get to its end"
  fi
  stop_program
  unlock
done
echo "$suite: $(($(date +%s) - start)) s, screenshots in $run"
exit $failed
