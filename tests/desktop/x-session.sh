# Sourced by the real-screen runs (tests/desktop/screen-run.sh on Linux,
# tests/windows/desktop-run.sh under Wine): a display of their own with a
# window manager, and the hands and eyes of a person in front of it. The
# caller sets `run` (the folder for screenshots and logs) and defines
# `start_program`, which starts the program in the background and sets
# `program` to its process id.

# Xvfb on a display number it chooses itself, and openbox, so that windows
# get the focus and a frame as on a desktop.
start_display() {  # <width>x<height>
  exec 8> >(cat >"$run/xvfb.log")
  Xvfb -displayfd 7 -screen 0 "$1x24" -nolisten tcp 7>"$run/display" 2>&8 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$run/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$run/display")
  openbox >"$run/openbox.log" 2>&1 &
  openbox=$!
  trap finish_display EXIT
  sleep 1
}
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
# Waits until the active window's title matches, or fails after 30 s.
wait_title() {  # <extended regular expression>
  local title=
  for _ in $(seq 150); do
    title=$(active_title)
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

# A message box alone on the screen: it stays the active window (nothing
# opens over it and takes the focus) and Enter closes it.
message_alone() {  # <title regular expression> <what it says>
  wait_title "$1" || return 1
  sleep 1.5
  local title
  title=$(active_title)
  screenshot "$2"
  if ! [[ $title =~ $1 ]]; then
    fail "$2: the window '$title' took the focus from the message"
    return 1
  fi
  key Return
  sleep 1
  title=$(active_title)
  if [[ $title =~ $1 ]]; then
    fail "$2: Enter did not close the message"
    screenshot "$2-still-open"
    return 1
  fi
  ok "$2: the message was alone and Enter closed it"
  keys_reach_the_menu "$2"
}

# After a message and whatever it ended, the main window has the keys again:
# Alt+F opens ファイル(&F) and O its open dialog, which Esc closes.
keys_reach_the_menu() {  # <what>
  local title
  sleep 0.5
  title=$(active_title)
  if ! [[ $title =~ ^重回帰分析A ]]; then
    fail "$1: after the message the active window is '$title', not the main window"
    screenshot "$1-focus-lost"
    return 1
  fi
  key alt+f
  sleep 0.4
  key o
  if ! wait_title '数量化Ⅱ類での処理用ファイルの指定'; then
    fail "$1: Alt+F did not reach the menu after the message"
    return 1
  fi
  key Escape
  wait_title '^重回帰分析A' || return 1
  ok "$1: the main window had the keys again (Alt+F, O opened the open dialog)"
}

# The machine is many times faster than the user's: while a long load or run
# is to be stopped, the program gets a tenth of a processor (stopped and
# continued in turn), so that its progress shows and キャンセル can be pressed.
throttle=
throttle_start() {
  (
    trap 'kill -CONT "$program" 2>/dev/null; exit 0' TERM
    while kill -STOP "$program" 2>/dev/null; do
      sleep 0.09
      kill -CONT "$program" 2>/dev/null
      sleep 0.01
    done
  ) &
  throttle=$!
}
throttle_stop() {
  [ -n "$throttle" ] || return 0
  kill "$throttle" 2>/dev/null || true
  wait "$throttle" 2>/dev/null || true
  throttle=
  kill -CONT "$program" 2>/dev/null || true
}

# The processor time the program has used, in seconds.
cpu_seconds() {
  awk -v tck="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / tck }' "/proc/$program/stat"
}

# The results window: its size twice, three seconds apart, unchanged and
# inside the screen; then five idle seconds in which the program uses
# less than 0.3 s of processor time.
results_window_holds() {
  local id first second screen before after
  id=$(xdotool search --onlyvisible --name '^分析結果' 2>/dev/null | head -1)
  if [ -z "$id" ]; then
    fail "the results window did not open"
    return 1
  fi
  first=$(xdotool getwindowgeometry "$id" | awk '/Geometry/ { print $2 }')
  sleep 3
  second=$(xdotool getwindowgeometry "$id" | awk '/Geometry/ { print $2 }')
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
