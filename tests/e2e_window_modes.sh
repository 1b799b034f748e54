#!/usr/bin/env bash
# The window modes of the real program, each run on a display of its own with
# HOME and XDG_CONFIG_HOME in a temporary folder.
#
# On a bare X server (no window manager, as the program sees no desktop):
#   1. Ctrl+D turns the window into the desktop background: the desktop type
#      and the below, sticky, skip-taskbar and skip-pager states are written
#      while it is unmapped, it covers the screen and lies below a second
#      window; Escape makes it a normal window again at its old frame, and the
#      settings then hold 60 frames per second and that frame;
#   2. SIGTERM in desktop mode exits 0 with the normal frame saved (and the
#      desktop's 15 frames per second).
# Under a window manager (openbox), which full screen needs:
#   3. Ctrl+F gives a screen-sized window in the full-screen state, Escape the
#      old frame; desktop, then full screen, then Escape twice ends in the
#      frame from before either; Ctrl+0 from full screen centres the window;
#   4. a moved and resized window closed and relaunched twice comes back at
#      the same frame each time; Ctrl+Q in full screen exits 0 with it saved;
#   5. with the remote panel shown (transient for the animation's window),
#      Ctrl+F leaves it the keyboard and Escape typed there leaves full
#      screen (on the next one-second tick); a click on the full-screen
#      animation leaves the panel above it; Ctrl+R brings the panel up from
#      under another window, and hides it only when it is in sight, or
#      under an always-on-top window that no raise passes.
#
#   e2e_window_modes.sh <bin folder>
set -euo pipefail
bin="$(cd "${1:?usage: e2e_window_modes.sh <bin folder>}" && pwd)"
work="$(mktemp -d /tmp/lumivex-e2e-modes-XXXXXX)"
config="$work/config/lumivex/settings.json"
xvfb_pid="" wm_pid="" app_pid="" other_pid="" watch_pid=""
screen_w=1280 screen_h=1024

cleanup() {
  for pid in "$app_pid" "$watch_pid" "$other_pid" "$wm_pid" "$xvfb_pid"; do
    [[ -n "$pid" ]] && kill -KILL "$pid" 2>/dev/null || true
  done
  [[ -n "${KEEP_E2E:-}" ]] || rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [[ -f "$work/out.txt" ]] && { echo "--- program output"; cat "$work/out.txt"; }
  [[ -f "$work/watch.txt" ]] && { echo "--- window events"; cat "$work/watch.txt"; }
  exit 1
}

# Runs a command until it succeeds; the deadline leaves room for a loaded
# machine and a sanitizer build.
wait_for() {
  local what="$1"
  shift
  for _ in $(seq 1 400); do
    "$@" && return 0
    nap 0.05
  done
  fail "$what"
}

source "$(dirname "${BASH_SOURCE[0]}")/support/e2e_program.sh"

stop_display() {
  for pid in "$other_pid" "$wm_pid" "$xvfb_pid"; do
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  done
  other_pid="" wm_pid="" xvfb_pid=""
}

has_wm() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

start_wm() {
  HOME="$work/home" XDG_CONFIG_HOME="$work/wm-config" openbox --sm-disable >"$work/wm.txt" 2>&1 &
  wm_pid=$!
  wait_for "the window manager did not start" has_wm
}

is_viewable() { xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# The program's window, which its launch shows once, at its saved frame.
start_program_shown() {
  start_program
  wait_for "the window was never shown" is_viewable
}

# "x y width height" of the window's content, from the server.
geometry() {
  xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}'
}
geometry_is() { [[ "$(geometry)" == "$1" ]]; }
saved() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$config" "$1"; }
saved_frame() { echo "$(saved mainOriginX) $(saved mainOriginY) $(saved mainSizeX) $(saved mainSizeY)"; }
states() { xprop -id "$window" -notype _NET_WM_STATE 2>/dev/null || true; }
window_type() { xprop -id "$window" -notype _NET_WM_WINDOW_TYPE 2>/dev/null || true; }
is_desktop() { [[ "$(window_type)" == *_NET_WM_WINDOW_TYPE_DESKTOP* ]]; }
is_normal_at() { geometry_is "$1" && [[ "$(window_type)" != *DESKTOP* && "$(states)" != *_NET_WM_STATE_* ]]; }
is_fullscreen() { [[ "$(states)" == *_NET_WM_STATE_FULLSCREEN* ]] && geometry_is "0 0 $screen_w $screen_h"; }
# Keys go through the server's test extension to the focused window, so the
# server sees each key released again even when the window is unmapped in
# between (a key sent to a window directly can be left down, and repeat).
key() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --clearmodifiers "$@"
}

echo "== bare X server: the desktop background and back"
start_display
start_program_shown
normal="$(geometry)"
xlogo -geometry 200x200+10+10 >/dev/null 2>&1 &
other_pid=$!
other=""
wait_for "the second window did not appear" bash -c '[[ -n "$(xdotool search --name "^xlogo$" 2>/dev/null)" ]]'
other="$(xdotool search --name '^xlogo$' | head -1)"

"$bin/window_state" watch "$window" 120 > "$work/watch.txt" &
watch_pid=$!
wait_for "the event watch did not start" grep -q '^ready' "$work/watch.txt"
key ctrl+d
wait_for "Ctrl+D did not map the window again" grep -q '^map' "$work/watch.txt"
# Everything up to the first map: the states must be in place by then.
before_map="$(sed '/^map/q' "$work/watch.txt")"
[[ "$(echo "$before_map" | sed -n 2p)" == unmap ]] || fail "the window was not unmapped first"
last_type="$(echo "$before_map" | grep '^property _NET_WM_WINDOW_TYPE' | tail -1)"
last_state="$(echo "$before_map" | grep '^property _NET_WM_STATE ' | tail -1)"
[[ "$last_type" == "property _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DESKTOP" ]] ||
  fail "the desktop type was not set before mapping: '$last_type'"
[[ "$last_state" == "property _NET_WM_STATE _NET_WM_STATE_BELOW _NET_WM_STATE_STICKY _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER" ]] ||
  fail "the four states were not set before mapping: '$last_state'"
kill "$watch_pid" 2>/dev/null || true
watch_pid=""
[[ "$(states)" == "_NET_WM_STATE = _NET_WM_STATE_BELOW, _NET_WM_STATE_STICKY, _NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER" ]] ||
  fail "states read back: $(states)"
wait_for "the desktop window does not cover the screen: $(geometry)" geometry_is "0 0 $screen_w $screen_h"
"$bin/window_state" below "$window" "$other" >/dev/null || fail "the desktop window is not below the other window"

start_ns="$(date +%s%N)"
key Escape
wait_for "Escape did not give the normal window back" is_normal_at "$normal"
echo "Escape to the normal window: $(( ($(date +%s%N) - start_ns) / 1000000 )) ms"
"$bin/close_window" "$window" || fail "could not send the close message"
wait_exit "closed after leaving the desktop"
[[ "$(saved wantedFPS)" == 60 ]] || fail "leaving the desktop did not set 60 frames per second"
[[ "$(saved_frame)" == "$normal" ]] || fail "saved frame $(saved_frame), wanted $normal"

echo "== bare X server: SIGTERM in desktop mode"
start_program_shown
wait_for "the relaunch is at $(geometry), not $normal" geometry_is "$normal"
key ctrl+d
wait_for "Ctrl+D did not reach the desktop" is_desktop
kill -TERM "$app_pid"
wait_exit "SIGTERM in desktop mode"
[[ "$(saved_frame)" == "$normal" ]] || fail "SIGTERM in desktop mode saved $(saved_frame), wanted $normal"
[[ "$(saved wantedFPS)" == 15 ]] || fail "desktop mode did not run at 15 frames per second"
stop_display

echo "== window manager: full screen and back"
rm -rf "$work/config"
start_display
start_wm
start_program_shown
normal="$(geometry)"
key ctrl+f
wait_for "Ctrl+F gave no full screen: $(states), $(geometry)" is_fullscreen
key Escape
wait_for "Escape did not leave full screen: $(states), $(geometry)" is_normal_at "$normal"

echo "== window manager: desktop, then full screen, then Escape twice"
key ctrl+d
wait_for "Ctrl+D did not reach the desktop" is_desktop
key ctrl+f
wait_for "Ctrl+F from the desktop gave no full screen: $(window_type), $(states)" bash -c \
  "xprop -id $window -notype _NET_WM_WINDOW_TYPE | grep -q NORMAL && xprop -id $window -notype _NET_WM_STATE | grep -q FULLSCREEN"
key Escape
wait_for "Escape did not leave full screen for the normal frame: $(geometry)" is_normal_at "$normal"
# The second Escape finds no mode left; whenever its tick comes, the window
# stays as it is, and closing saves the normal frame.
key Escape
"$bin/close_window" "$window" || fail "could not send the close message"
wait_exit "closed after leaving both modes"
[[ "$(saved_frame)" == "$normal" ]] || fail "leaving both modes saved $(saved_frame), wanted $normal"

echo "== window manager: Ctrl+0 from full screen centres the window"
start_program_shown
wait_for "the relaunch is at $(geometry), not $normal" geometry_is "$normal"
xdotool windowmove --sync "$window" 30 40 >/dev/null
wait_for "the window did not move: $(geometry)" geometry_is "30 40 ${normal#* * }"
width="$(echo "$normal" | cut -d' ' -f3)" height="$(echo "$normal" | cut -d' ' -f4)"
key ctrl+f
wait_for "Ctrl+F gave no full screen" is_fullscreen
key ctrl+0
centred="$(( (screen_w - width) / 2 )) $(( (screen_h - height) / 2 )) $width $height"
wait_for "Ctrl+0 did not centre the window: $(geometry), wanted $centred" is_normal_at "$centred"

echo "== window manager: the frame survives relaunches"
xdotool windowsize --sync "$window" 640 480 >/dev/null
xdotool windowmove --sync "$window" 100 120 >/dev/null
wait_for "the window was not moved and resized: $(geometry)" geometry_is "100 120 640 480"
"$bin/close_window" "$window" || fail "could not send the close message"
wait_exit "closed by the window manager's message"
[[ "$(saved_frame)" == "100 120 640 480" ]] || fail "closing saved $(saved_frame)"
for round in 1 2; do
  start_program_shown
  wait_for "relaunch $round came back at $(geometry)" geometry_is "100 120 640 480"
  if ((round == 1)); then
    "$bin/close_window" "$window"
  else
    key ctrl+f
    wait_for "Ctrl+F gave no full screen" is_fullscreen
    key ctrl+q
  fi
  wait_exit "relaunch $round"
  [[ "$(saved_frame)" == "100 120 640 480" ]] || fail "relaunch $round saved $(saved_frame)"
done

echo "== window manager: the remote panel in full screen"
e2e_keep_remote=1 start_program_shown
panel="$(remote_panel "$app_pid")"
wait_for "the remote panel was not shown" is_mapped "$panel"
[[ "$(xprop -id "$panel" WM_TRANSIENT_FOR)" == *"$(printf 0x%x "$window")"* ]] ||
  fail "the remote panel is not transient for the animation's window: $(xprop -id "$panel" WM_TRANSIENT_FOR)"
normal="$(geometry)"
focused_is() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]; }
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //'; }
key ctrl+f
wait_for "Ctrl+F gave no full screen" is_fullscreen
wait_for "the remote panel did not take the keyboard in full screen" focused_is "$panel"
start_ns="$(date +%s%N)"
xdotool key --clearmodifiers Escape
wait_for "Escape typed into the remote panel did not leave full screen: $(states)" is_normal_at "$normal"
echo "Escape in the remote panel to the normal window: $(( ($(date +%s%N) - start_ns) / 1000000 )) ms"

key ctrl+f
wait_for "Ctrl+F gave no full screen" is_fullscreen
# A click on the animation, where the panel is not.
read -r px py _ <<<"$(xwininfo -id "$panel" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')"
if ((px > 40 && py > 40)); then click_x=20 click_y=20; else click_x=$((screen_w - 20)) click_y=$((screen_h - 20)); fi
xdotool mousemove "$click_x" "$click_y" click 1
wait_for "the click did not give the animation the keyboard" focused_is "$window"
nap 0.5
echo "stacking after the click, bottom first: $(stacking) (animation $(printf 0x%x "$window"), remote $(printf 0x%x "$panel"))"
"$bin/window_state" below "$window" "$panel" >/dev/null || fail "the click put the full-screen animation over the remote panel"
is_mapped "$panel" || fail "the remote panel is no longer shown"

key Escape
wait_for "Escape did not leave full screen" is_normal_at "$normal"
read -r px py pw ph <<<"$(xwininfo -id "$panel" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
  /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}')"
xlogo -geometry "${pw}x${ph}+$px+$py" >/dev/null 2>&1 &
other_pid=$!
other=""
wait_for "the covering window did not appear" bash -c '[[ -n "$(xdotool search --name "^xlogo$" 2>/dev/null)" ]]'
other="$(xdotool search --name '^xlogo$' | head -1)"
wait_for "the covering window is not over the panel" "$bin/window_state" below "$panel" "$other"
key ctrl+r
wait_for "Ctrl+R did not bring the covered panel up" "$bin/window_state" below "$other" "$panel"
is_mapped "$panel" || fail "Ctrl+R hid the covered panel"
key ctrl+r
wait_for "Ctrl+R did not hide the panel in sight" bash -c "! xwininfo -id $panel | grep -q IsViewable"

echo "== window manager: the remote panel under an always-on-top window"
key ctrl+r
wait_for "Ctrl+R did not show the panel again" is_mapped "$panel"
wait_for "the panel did not come back over the other window" "$bin/window_state" below "$other" "$panel"
"$bin/window_state" above "$other"
wait_for "the other window did not go always on top" bash -c \
  "xprop -id $other _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE && $bin/window_state below $panel $other"
# No raise passes it, so the panel is as much in sight as it can be: the
# toggle hides it at once instead of raising it at every press.
key ctrl+r
wait_for "Ctrl+R did not hide the panel under the always-on-top window" bash -c \
  "! xwininfo -id $panel | grep -q IsViewable"
key ctrl+q
wait_exit "Ctrl+Q after the remote panel's round"
stop_display

echo "1 passed, 0 failed"
