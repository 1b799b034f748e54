#!/usr/bin/env bash
# A close while the X server does not answer, on a display of its own under
# a window manager (openbox): the program, paused so no frame is in flight,
# its window moved by the window manager; the server stopped (SIGSTOP), two
# termination signals (a session manager in a hurry), the server let go on
# (SIGCONT) 2, 5 and 10 s later. Each time the program ends with status 0
# and the settings written, the window's frame saved as the place on the
# screen the server last gave it: a server that is slow to answer costs no
# settings, and what was saved is not a guess.
#
#   e2e_stopped_server_close.sh <bin folder>
set -euo pipefail
bin="$(cd "${1:?usage: e2e_stopped_server_close.sh <bin folder>}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/support/e2e_program.sh"
require_tools Xvfb openbox xdotool xwininfo xprop
e2e_begin stopped-server
wm_pid=""
server_stopped=""

cleanup() {
  # A server left stopped would hold every client of it, this script's too.
  [[ -n "$server_stopped" ]] && kill -CONT "$xvfb_pid" 2>/dev/null || true
  [[ -n "$app_pid" ]] && kill -KILL "$app_pid" 2>/dev/null || true
  for pid in "$wm_pid" "$xvfb_pid"; do
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

has_wm() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
is_at() { [[ "$(frame_of "$window")" == "$1 "* ]]; }
# The program spends no processor time for a while: paused, it draws nothing.
is_idle() {
  local before
  before="$(cpu_ticks)"
  nap 0.5
  (( $(cpu_ticks) - before <= 2 ))
}

start_display 1280x1024
HOME="$work/home" XDG_CONFIG_HOME="$work/wm-config" openbox --sm-disable >"$work/wm.txt" 2>&1 &
wm_pid=$!
wait_until "the window manager did not start" has_wm

for held in 2 5 10; do
  echo "== the server stopped for $held s during a hurried close"
  write_partial_settings "\"mainOriginX\": 200, \"mainOriginY\": 150, \"mainSizeX\": 640, \"mainSizeY\": 480"
  start_program
  wait_drawing 10
  xdotool key --window "$window" ctrl+p
  wait_until "the program did not go idle when paused" is_idle
  # Moved by the window manager, not by the program: the place it learns
  # from the server's events is the one to save.
  xdotool windowmove "$window" 330 260
  wait_until "the window did not move (at $(frame_of "$window"))" is_at "330 260"
  expected="$(frame_of "$window")"
  # The close writes the settings anew; a file left from the launch would
  # pass for a save.
  rm -f "$config"
  kill -STOP "$xvfb_pid"
  server_stopped=1
  kill -TERM "$app_pid"
  nap 0.2
  kill -TERM "$app_pid" 2>/dev/null || true
  nap "$held"
  kill -CONT "$xvfb_pid"
  server_stopped=""
  if ! wait_for_exit "$app_pid" 60; then
    print_stacks "$app_pid"
    fail "held $held s: the program did not end"
  fi
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  ((status == 0)) || fail "held $held s: exit status $status"
  [[ -f "$config" ]] || fail "held $held s: the settings were not written"
  saved_frame="$(saved mainOriginX) $(saved mainOriginY) $(saved mainSizeX) $(saved mainSizeY)"
  [[ "$saved_frame" == "$expected" ]] || fail "held $held s: saved $saved_frame, the window was at $expected"
  echo "held $held s: status 0, saved $saved_frame"
done

echo "1 passed, 0 failed"
