#!/usr/bin/env bash
# One copy per user and display, on a display of its own, with HOME and
# XDG_CONFIG_HOME in a temporary folder:
#   1. with no window manager, another client's window covering the running
#      copy: a second launch with the same home ends by itself, status 0,
#      saying on standard error that the first runs (with its process id),
#      without a window and without writing the settings; the first says it
#      was launched again and its window is above the covering one again;
#   2. with no window manager, the first in desktop mode under the covering
#      window: the same, but the animation stays where it was in the stack
#      (under the covering window) and the remote panel comes above it;
#   3. the first copy stopped (SIGSTOP): a second launch ends by itself,
#      status 1, saying that the running copy (its process id) does not
#      answer and how to end it, without a window and without writing the
#      settings; the first, woken, hears that launch;
#   4. under a window manager (openbox), the covering window active: the
#      same as 1, and the first's window becomes the active one;
#   5. the first's settings are the ones saved when it ends, and a launch
#      right after it ended, or after it was killed outright, runs as the
#      first copy.
#
#   e2e_second_launch.sh <bin folder>
set -euo pipefail
bin="$(cd "${1:?usage: e2e_second_launch.sh <bin folder>}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/support/e2e_program.sh"
require_tools Xvfb xdotool xwininfo xprop xlogo openbox
e2e_begin second-launch
e2e_keep_remote=1
e2e_leak_check=1
cover_pid=""
wm_pid=""
finish() {
  for pid in "$cover_pid" "$wm_pid"; do
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  done
  e2e_cleanup
}
trap finish EXIT

wait_for() {
  local what="$1" deadline=$((SECONDS + 60))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || fail "$what"
    nap 0.1
  done
}

# xwininfo lists the root's children from the top of the stack down.
stack_position() {
  xwininfo -root -children | awk -v id="$1" '$1 == id { print NR; exit }'
}
# The top-level window (a window manager's frame, or the window itself)
# that holds the window.
top_level() {
  local id="$1" parent
  while :; do
    parent="$(xwininfo -id "$id" -tree | awk '/Parent window id:/ { print $4; exit }')"
    [[ -z "$parent" || "$parent" == "$root" ]] && break
    id="$parent"
  done
  echo "$id"
}
# is_above_cover [window]: the window (the animation's by default) lies
# above the covering one.
is_above_cover() {
  local mine cover
  mine="$(stack_position "$(top_level "${1:-$window_hex}")")"
  cover="$(stack_position "$(top_level "$cover_hex")")"
  [[ -n "$mine" && -n "$cover" ]] && ((mine < cover))
}
active_window() { xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | awk '{ print $NF }'; }
is_active() { [[ "$(($(active_window)))" == "$(($1))" ]] 2>/dev/null; }
has_wm() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# cover: a window of another client over the whole screen, on top.
cover() {
  xlogo -geometry 1280x1024+0+0 -name lumivex-cover >/dev/null 2>&1 &
  cover_pid=$!
  local deadline=$((SECONDS + 60)) id=""
  while ((SECONDS < deadline)); do
    id="$(xdotool search --sync --onlyvisible --name '^lumivex-cover$' 2>/dev/null | head -1 || true)"
    [[ -n "$id" ]] && break
    nap 0.1
  done
  [[ -n "$id" ]] || fail "the covering window did not show"
  cover_hex="$(printf '0x%x' "$id")"
  wait_for "the covering window did not go over the program's" is_covered
}
is_covered() { ! is_above_cover; }

heard_at_least() {
  (($(count_matching "$work/out.txt" '^Lumivex: launched again; coming to the front$') >= $1))
}

second_out="$work/second.txt"
# second_launch <what> <status wanted>: a second launch with the same home
# and settings, which ends by itself with that status, having written no
# settings.
second_launch() {
  local status=0
  env HOME="$work/home" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy LUMIVEX_HEADLESS_ALERTS=1 \
    LIBGL_ALWAYS_SOFTWARE=1 "$bin/lumivex" > "$second_out" 2>&1 &
  local second_pid=$!
  wait_for_exit "$second_pid" 60 || { kill -KILL "$second_pid"; fail "the second launch did not end ($1)"; }
  wait "$second_pid" || status=$?
  ((status == $2)) || fail "the second launch ended with status $status, not $2 ($1): $(cat "$second_out")"
  sanitizer_report "$second_out" && fail "the second launch's output holds a sanitizer report ($1)"
  [[ -f "$config" ]] && fail "the second launch wrote the settings ($1)"
  return 0
}

# launch_again <what> <launches heard so far>: a second launch that finds the first and ends.
launch_again() {
  second_launch "$1" 0
  grep -q "^Lumivex is already running (process $app_pid) on this display: it was asked to come to the front" \
    "$second_out" || fail "the second launch did not say that the first runs ($1): $(cat "$second_out")"
  # The line of an earlier launch is already there: wait for this one's.
  wait_for "the first copy did not hear the second launch ($1)" heard_at_least "$2"
  local heard
  heard="$(count_matching "$work/out.txt" '^Lumivex: launched again; coming to the front$')"
  [[ "$heard" == "$2" ]] || fail "the first copy heard $heard launches, not $2 ($1)"
}

start_display
root="$(xwininfo -root | awk '/Window id:/ { print $4; exit }')"

# The launch steps show the window, then the remote panel; until they have,
# the window is still to be raised over whatever came meanwhile.
is_launched() {
  local panel
  panel="$(remote_panel "$app_pid")"
  is_mapped "$window" && [[ -n "$panel" ]] && is_mapped "$panel"
}

echo "== no window manager: a second launch raises the first and ends"
start_program
window_hex="$(printf '0x%x' "$window")"
wait_for "the launch did not show the window and the remote panel" is_launched
wait_drawing 20
rm -f "$config"
cover
launch_again "no window manager" 1
wait_for "the first copy's window did not come above the covering window" is_above_cover
kill "$cover_pid" 2>/dev/null || true
cover_pid=""

# Keys go through the server's test extension to the focused window.
key() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers "$@"
}
window_type() { xprop -id "$window" -notype _NET_WM_WINDOW_TYPE 2>/dev/null || true; }
is_desktop() { [[ "$(window_type)" == *_NET_WM_WINDOW_TYPE_DESKTOP* ]]; }
is_not_desktop() { ! is_desktop; }

echo "== no window manager, desktop mode: the animation stays below, the remote comes forward"
key ctrl+d
wait_for "Ctrl+D did not reach the desktop" is_desktop
cover
remote_hex="$(printf '0x%x' "$(remote_panel "$app_pid")")"
below="$(stack_position "$window_hex")"
launch_again "desktop mode" 2
has_come_forward() { is_above_cover "$remote_hex" || is_above_cover; }
wait_for "nothing of the program came above the covering window" has_come_forward
[[ "$(stack_position "$window_hex")" == "$below" ]] ||
  fail "the launch moved the desktop window in the stack, from line $below to $(stack_position "$window_hex")"
is_above_cover "$remote_hex" || fail "the remote panel did not come above the covering window"
key ctrl+d
wait_for "Ctrl+D did not leave the desktop" is_not_desktop
kill "$cover_pid" 2>/dev/null || true
cover_pid=""

echo "== a stopped copy: the launch says it does not answer and ends, starting none"
kill -STOP "$app_pid"
second_launch "a stopped copy" 1
grep -q "^Lumivex: Lumivex is already running on this display (process $app_pid), but it does not answer, so this \
launch ends. To end that copy: kill $app_pid" "$second_out" ||
  fail "the launch did not say that the stopped copy does not answer: $(cat "$second_out")"
windows="$(xdotool search --all --name '^Lumivex$' 2>/dev/null | wc -l)"
((windows == 1)) || fail "$windows windows of the program beside a stopped copy"
kill -CONT "$app_pid"
# The request it could not read while stopped is read now.
wait_for "the first copy, woken, did not hear the launch" heard_at_least 3

echo "== under a window manager: the first becomes the active window"
HOME="$work/home" XDG_CONFIG_HOME="$work/wm-config" openbox --sm-disable > "$work/wm.txt" 2>&1 &
wm_pid=$!
wait_for "the window manager did not start" has_wm
cover
wait_for "the covering window did not become active" is_active "$cover_hex"
launch_again "openbox" 4
wait_for "the first copy's window did not become the active one" is_active "$window_hex"
wait_for "the first copy's window did not come above the covering window" is_above_cover
kill "$cover_pid" 2>/dev/null || true
cover_pid=""

echo "== the first copy's settings are saved, and a launch after it runs"
stop_program "$app_pid" "$work/out.txt" || fail "the first copy did not end cleanly"
app_pid=""
[[ -f "$config" ]] || fail "the first copy did not save its settings"
start_program
grep -q 'already running' "$work/out.txt" && fail "a launch after the first ended found it running"
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
start_program
grep -q 'already running' "$work/out.txt" && fail "a launch after a copy was killed found it running"
stop_program "$app_pid" "$work/out.txt" || fail "the last copy did not end cleanly"
app_pid=""
echo "1 passed, 0 failed"
