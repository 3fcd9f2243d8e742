# Sourced by the real-screen runs (tests/desktop/screen-run.sh on Linux,
# tests/windows/desktop-run.sh under Wine): a display of their own with a
# window manager, and the hands and eyes of a person in front of it. The
# caller sets `run` (the folder for screenshots and logs) and defines
# `start_program`, which starts the program in the background and sets
# `program` to its process id.
#
# Every step waits for the state it needs (a window active with the keyboard,
# a menu open, a file, a process gone), never for a time: on two busy
# processors anything may take many times longer than on a quiet machine.
# Each wait gives up after MRA_SCREEN_PATIENCE seconds (120 by default), a
# bound for a program that hangs, never a measure of its speed.

# Xvfb on a display number it chooses itself, and openbox, so that windows
# get the focus and a frame as on a desktop.
start_display() {  # <width>x<height>
  exec 8> >(cat >"$run/xvfb.log")
  Xvfb -displayfd 7 -screen 0 "$1x24" -nolisten tcp 7>"$run/display" 2>&8 &
  xvfb=$!
  wait_until "the display" test -s "$run/display"
  export DISPLAY=:$(cat "$run/display")
  openbox >"$run/openbox.log" 2>&1 &
  openbox=$!
  trap finish_display EXIT
  wait_until "the window manager" window_manager_runs
}
window_manager_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
program=
xvfb=
openbox=
finish_display() {
  [ -n "$program" ] && kill -CONT "$program" 2>/dev/null && kill "$program" 2>/dev/null
  [ -n "$throttle" ] && kill "$throttle" 2>/dev/null
  kill "$openbox" "$xvfb" 2>/dev/null || true
}

failed=0
fail() {
  echo "FAIL $suite: $*"
  failed=1
}
ok() { echo "ok   $suite: $*"; }
shot=0
screenshot() {  # <what it shows>
  shot=$((shot + 1))
  local file
  file=$(printf '%s/%02d-%s.png' "$run" "$shot" "$1")
  import -window root "$file"
  echo "     screenshot $(basename "$file")"
}
active_title() { xdotool getactivewindow getwindowname 2>/dev/null || true; }

# Polls until the command succeeds, for at most <seconds>; false if it never did.
poll() {  # <seconds> <command...>
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
# The same for the states a case needs: fails when it never came.
wait_until() {  # <what it waits for> <command...>
  local what=$1
  shift
  poll "${MRA_SCREEN_PATIENCE:-120}" "$@" && return 0
  fail "waited in vain for $what (the active window: '$(active_title)')"
  screenshot waiting-failed
  return 1
}
# The active window's title matches and the keyboard is in that window (the
# window manager names the active window before the program takes the focus;
# keys sent in between would go to the previous one).
title_is() {  # <extended regular expression>
  local active focus
  active=$(xdotool getactivewindow 2>/dev/null) || return 1
  focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
  [ "$active" = "$focus" ] && [[ $(xdotool getwindowname "$active" 2>/dev/null) =~ $1 ]]
}
title_is_not() { ! [[ $(active_title) =~ $1 ]]; }
wait_title() {  # <extended regular expression>
  wait_until "a window '$1' active" title_is "$1"
}
key() { xdotool key --delay 80 "$@"; }
type_text() { xdotool type --delay 30 "$1"; }

# A menu of the menu bar opened by its key, then its command by its key: the
# command's key is sent once a window of the menu is on the screen.
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }
menu_command() {  # <menu key> <command key>
  local before
  before=$(visible_windows)
  key "$1"
  wait_until "the menu of $1" new_window_in "$before" || return 1
  key "$2"
}
new_window_in() {  # <the visible windows before>
  [ -n "$(comm -13 <(printf '%s\n' "$1") <(visible_windows))" ]
}
no_new_window() { ! new_window_in "$1"; }
# 分析 → 重回帰分析（単純版） until the analysis dialog opens: the menu is disabled while a
# load works, so this also waits for the load's end. A command that reaches
# the dialog while it opens does nothing there.
open_analysis_dialog() {
  local deadline=$((SECONDS + ${MRA_SCREEN_PATIENCE:-120})) before
  until title_is '単純・重回帰分析の実行'; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      fail "the analysis dialog never opened (the active window: '$(active_title)')"
      screenshot waiting-failed
      return 1
    fi
    if title_is '^重回帰分析A'; then
      before=$(visible_windows)
      key alt+a
      if poll 3 new_window_in "$before"; then
        key Return
        poll 5 title_is '単純・重回帰分析の実行'
      fi
    else
      poll 5 title_is '単純・重回帰分析の実行'
    fi
  done
}
# A data file loaded to its end: the analysis dialog opens, then closes
# from its frame.
wait_loaded() {
  open_analysis_dialog || return 1
  key alt+F4
  wait_title '^重回帰分析A'
}
# The program has ended (after a command that ends it).
program_ended() { ! kill -0 "$program" 2>/dev/null; }
# No window of the program whose title matches is on the screen.
no_window() {  # <extended regular expression>
  [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]
}

# A message box alone on the screen: the active window, with no progress
# or results window beside it, and Enter closes it. The run's and the load's
# messages come after their work has ended, so nothing of that work can open
# later.
message_alone() {  # <title regular expression> <what it says>
  wait_title "$1" || return 1
  screenshot "$2"
  local beside
  for beside in '^分析の実行$' '^分析結果'; do
    if ! no_window "$beside"; then
      fail "$2: a window '$beside' is on the screen beside the message"
      return 1
    fi
  done
  key Return
  if ! wait_until "the message '$1' to close" title_is_not "$1"; then
    fail "$2: Enter did not close the message"
    return 1
  fi
  ok "$2: the message was alone and Enter closed it"
  keys_reach_the_menu "$2"
}

# After a message and whatever it ended, the main window has the keys again:
# Alt+F opens ファイル(&F) and O its open dialog, which Esc closes.
keys_reach_the_menu() {  # <what>
  # Nobody clicks: the program itself must give the main window the keys.
  if ! poll 10 title_is '^重回帰分析A'; then
    fail "$1: after the message the keys are in '$(active_title)', not in the main window"
    screenshot "$1-focus-lost"
    return 1
  fi
  local before
  before=$(visible_windows)
  key alt+f
  if ! poll 10 new_window_in "$before"; then
    fail "$1: Alt+F opened no menu after the message"
    screenshot "$1-no-menu"
    return 1
  fi
  key o
  wait_title '数量化Ⅱ類での処理用ファイルの指定' || return 1
  key Escape
  wait_title '^重回帰分析A' || return 1
  ok "$1: the main window had the keys again (Alt+F, O opened the open dialog)"
}

# Waits until every event sent to the program before has been handled: the
# version window, opened through the menu bar, is active; then closes it.
# Whatever those events were to open (a results window, say) is open by then.
settled() {
  # A dialog that closes may leave no window active.
  xdotool search --name '^重回帰分析A' windowactivate --sync >/dev/null 2>&1 || true
  wait_title '^重回帰分析A' || return 1
  menu_command alt+h v || return 1
  wait_title '^バージョン情報$' || return 1
  key Escape
  wait_until "the version window to close" title_is_not '^バージョン情報$'
}

# The machine is many times faster than the user's: while a long load or run
# is to be stopped, the program runs in slices, a hundredth of a second each
# followed by nine hundredths stopped, from before the work begins. Between
# two slices, with the program stopped, `throttle_until` looks at the state
# the case needs (the file being read; the report's sections written with the
# progress window up) and, once it is there, leaves the program stopped: the
# case checks it again, presses the key, and lets the program go on
# (`release`), which handles the key long before its work could end. Where
# the work ended within one slice, the case fails as "not slowed enough"
# instead of judging a stop that came too late.
throttle=
throttle_until() {  # <command...>: true once the program is held where it should be
  rm -f "$run/held"
  (
    trap 'kill -CONT "$program" 2>/dev/null; exit 0' TERM
    while kill -STOP "$program" 2>/dev/null; do
      if "$@"; then
        touch "$run/held"
        exit 0
      fi
      sleep 0.09
      kill -CONT "$program" 2>/dev/null
      sleep 0.01
    done
  ) &
  throttle=$!
}
held() { [ -e "$run/held" ]; }
throttle_stop() {
  [ -n "$throttle" ] || return 0
  kill "$throttle" 2>/dev/null || true
  wait "$throttle" 2>/dev/null || true
  throttle=
  kill -CONT "$program" 2>/dev/null || true
}
release() {
  wait "$throttle" 2>/dev/null || true
  throttle=
  kill -CONT "$program" 2>/dev/null || true
}

# The program holds the file open (a load reading it).
holds_open() {  # <path>
  local fd
  for fd in /proc/"$program"/fd/*; do
    [ "$fd" -ef "$1" ] && return 0
  done
  return 1
}
loading_in_main_window() {  # <path>
  holds_open "$1" && title_is '^重回帰分析A'
}
# A load of a large file (typed into the open dialog by `$2`), stopped with
# Esc while it reads: the read must still be under way when Esc is pressed.
stop_the_load() {  # <path> <command that opens it>
  throttle_until loading_in_main_window "$1"
  "$2" "$1" || return 1
  wait_until "the load of $(basename "$1") under way" held || return 1
  if ! holds_open "$1"; then
    release
    fail "the load ended before Esc could be pressed: the program was not slowed enough"
    return 1
  fi
  screenshot loading
  # Esc stops a load, as its キャンセル button does.
  key Escape
  release
  ok "cancel-load: Esc was pressed while the load read the file"
}

# The run of a report to `$1`, whose sections fill `$2` bytes, started by
# Enter in the save dialog and stopped with Esc in its progress window once
# those sections are written (the summary then works, the longest part of
# the run): the progress window must be active and the report not yet in
# place when Esc is pressed. Then the message alone, and afterwards no report
# at the path but the one that was there, no temporary file, no results
# window and nothing opened.
report_written_beside() {  # <report path> <bytes>
  local temporary
  for temporary in "$(dirname "$1")"/.mra-*.tmp; do
    [ -f "$temporary" ] && [ "$(stat -c %s "$temporary")" -ge "$2" ] && return 0
  done
  return 1
}
run_to_stop() {  # <report path> <bytes>
  # A report in place already ends the wait too: the checks after it say so.
  [ -e "$1" ] || { report_written_beside "$1" "$2" && title_is '^分析の実行$'; }
}
stop_the_run() {  # <report path> <bytes of its sections> <opened-files record>
  local previous=$run/previous-report.csv opened_before
  printf 'previous report, to be kept\r\n' >"$previous"
  opened_before=$(cat "$3" 2>/dev/null || true)
  # The sections but the last piece the report keeps before writing it out.
  throttle_until run_to_stop "$1" $(($2 - 65536))
  key Return
  wait_until "the report's sections beside $(basename "$1") with the progress window up" held || return 1
  if [ -e "$1" ] || ! title_is '^分析の実行$'; then
    release
    fail "cancel-run: the run ended before Esc could be pressed: the program was not slowed enough"
    return 1
  fi
  # A report that the stopped run must leave as it is.
  cp "$previous" "$1"
  screenshot run-progress
  key Escape
  release
  message_alone '^警告$' cancelled-run-message || return 1
  settled || return 1
  if ! cmp -s "$1" "$previous"; then
    fail "cancel-run: the stopped run changed the report at the path"
  elif compgen -G "$(dirname "$1")/.mra-*.tmp" >/dev/null; then
    fail "cancel-run: the stopped run left its temporary file"
  elif ! no_window '^分析結果'; then
    fail "cancel-run: the stopped run opened the results window"
    screenshot results-after-stop
  elif [ "$(cat "$3" 2>/dev/null || true)" != "$opened_before" ]; then
    fail "cancel-run: the stopped run had its report opened"
  else
    ok "cancel-run: Esc with the report's sections written kept the previous report, opened nothing and showed no results"
  fi
}

# The processor time the program has used, in seconds.
cpu_seconds() {
  awk -v tck="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / tck }' "/proc/$program/stat"
}

# The results window: its size twice, three seconds apart, unchanged and
# inside the screen; then five idle seconds in which the program uses
# less than 0.3 s of processor time.
results_window_shown() { ! no_window '^分析結果'; }
# The results window's size, found by its title each time: Wine may unmap a
# window and map it again (or under another id) while it is being placed.
results_geometry() {
  local id
  id=$(xdotool search --onlyvisible --name '^分析結果' 2>/dev/null | head -1)
  [ -n "$id" ] && xdotool getwindowgeometry "$id" 2>/dev/null | awk '/Geometry/ { print $2 }'
}
# Keeps the size it read in `results_seen`, so a window gone again right
# after is never read as an empty size.
results_geometry_known() {
  results_seen=$(results_geometry)
  [ -n "$results_seen" ]
}
results_seen=
results_window_holds() {
  local first second screen before after
  wait_until "the results window's size" results_geometry_known || {
    fail "the results window did not open"
    return 1
  }
  first=$results_seen
  sleep 3
  wait_until "the results window's size again" results_geometry_known || return 1
  second=$results_seen
  screen=$(xdotool getdisplaygeometry | tr ' ' x)
  screenshot results-window
  if [ "$first" != "$second" ]; then
    fail "the results window changed its size from $first to $second in three seconds"
  elif [ "${second%x*}" -gt "${screen%x*}" ] || [ "${second#*x}" -gt "${screen#*x}" ]; then
    fail "the results window ($second) is larger than the screen ($screen)"
  else
    ok "the results window keeps its size ($second, screen $screen)"
  fi
  before=$(cpu_seconds)
  sleep 5
  after=$(cpu_seconds)
  local used
  used=$(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.2f", b - a }')
  if awk -v u="$used" 'BEGIN { exit !(u >= 0.3) }'; then
    fail "the program used $used s of processor time in five idle seconds"
  else
    ok "idle: $used s of processor time in five seconds"
  fi
}
