#!/usr/bin/env bash
# Screenshots, the update check and frame sharing in the real program, with
# HOME in a temporary folder:
#   1. S twice saves Desktop/Lumivex1.png and Desktop/Lumivex2.png, each a
#      PNG of the window's size showing its picture: the theme's lit points,
#      and in the first the on-screen menu's selected row near the bottom;
#      paused (Ctrl+P), the main thread waits instead of spinning (under a
#      fifth of a core over 3 s), and S twice saves Lumivex3.png and
#      Lumivex4.png at once, both the frame on the screen;
#   2. Ctrl+U against a local update server (127.0.0.1, a port it picks)
#      answers "Update Available" (a headless alert, printed);
#   3. Ctrl+E shares the frames: under a PipeWire daemon of the script's own
#      (pipewire and wireplumber in a dbus-run-session, private
#      XDG_RUNTIME_DIR) the graph lists the node, and GStreamer's
#      pipewiresrc takes frames of the window's size from it, showing the
#      theme's lit points likewise.
# The start theme's grid turns and changes colour, so a picture is known by
# what any moment of it has rather than compared with the window.
#
#   e2e_frame_sharing.sh <bin folder>
set -euo pipefail
bin="$(cd "${1:?usage: e2e_frame_sharing.sh <bin folder>}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/support/e2e_program.sh"
require_tools Xvfb xdotool python3 identify convert pipewire wireplumber dbus-run-session pw-dump gst-launch-1.0
e2e_begin frame-sharing
server_pid=""
session_pid=""
finish() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
  [[ -n "$session_pid" ]] && kill -TERM -- "-$session_pid" 2>/dev/null || true
  e2e_cleanup
}
trap finish EXIT

# The update server, on a free port it writes down once it listens.
mkdir -p "$work/site/c222/rss_lumivex"
printf '222\n' > "$work/site/c222/rss_lumivex/lumivex.txt"
python3 "$here/support/update_server.py" "$work/site" "$work/port" > "$work/server.log" 2>&1 &
server_pid=$!

# The PipeWire session, in a process group of its own so it ends whole.
runtime="$work/run"
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR="$runtime" setsid dbus-run-session -- sh "$here/support/pipewire_session.sh" "$$" \
  > "$work/session.log" 2>&1 &
session_pid=$!
deadline=$((SECONDS + 60))
until XDG_RUNTIME_DIR="$runtime" pw-dump 2>/dev/null | grep -q '"application.name": "WirePlumber \[export\]"'; do
  ((SECONDS < deadline)) || fail "pipewire and wireplumber did not come up: $(cat "$work/session.log")"
  nap 0.1
done
deadline=$((SECONDS + 60))
until [[ -s "$work/port" ]]; do
  ((SECONDS < deadline)) || fail "the update server did not start: $(cat "$work/server.log")"
  nap 0.1
done

# shows_picture <file> <what>: the file holds a drawn picture, not a blank
# one: more than 50 colours, and some pixels brighter than a quarter (the
# theme's lit points and the welcome text; a blank frame of the window has
# none; under the sanitizers the first frames are still dim, so no share is
# asked of them).
shows_picture() {
  local stats
  stats="$(convert "$1" -format '%k ' info:; convert "$1" -colorspace gray -threshold 25% -format '%[fx:mean]' info:)"
  awk -v s="$stats" 'BEGIN { split(s, v, " "); exit !(v[1] > 50 && v[2] > 0) }' ||
    fail "$2 shows no picture (colours, lit share: $stats)"
}

start_display
start_program XDG_RUNTIME_DIR="$runtime" LUMIVEX_LOG_MENU=1 LUMIVEX_LOG_FPS=1 LUMIVEX_UPDATE_SERVER="http://127.0.0.1:$(cat "$work/port")/c222"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null || true
read -r width height < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/^WIDTH/ {w=$2} /^HEIGHT/ {h=$2} END {print w, h}')

echo "== two screenshots"
# The first shows the on-screen menu, whose selected row is drawn in yellow
# 180 pixels above the bottom: found there and not at the mirrored place,
# the picture is the right way up. (The welcome lines would tell as much, but
# they fade within a few seconds of the start, sooner than a slow start
# reaches its first screenshot.)
xdotool key --window "$window" space
wait_for_line "$work/out.txt" '^Menu: shown, row 0, choice 0$' 60 "$app_pid" || fail "the menu did not show"
desktop="$work/home/Desktop"
for n in 1 2; do
  xdotool key --window "$window" s
  wait_for_line "$work/out.txt" "^Screenshot saved: $desktop/Lumivex$n\.png$" 60 "$app_pid" ||
    fail "screenshot $n was not saved"
  [[ "$(identify -format '%m %w %h' "$desktop/Lumivex$n.png")" == "PNG $width $height" ]] ||
    fail "Lumivex$n.png is not a PNG of ${width}x$height"
  shows_picture "$desktop/Lumivex$n.png" "Lumivex$n.png"
done
convert "$desktop/Lumivex1.png" -depth 8 "$work/shot.ppm"
row_x=$((width / 2 - 375))
below="$(python3 "$here/support/count_pixels.py" yellow "$work/shot.ppm" "$row_x" $((height - 185)) 200 24)"
above="$(python3 "$here/support/count_pixels.py" yellow "$work/shot.ppm" "$row_x" 161 200 24)"
echo "the menu's selected row: $below yellow pixels in its place, $above at the mirrored place"
((below > 100 && above < 20)) || fail "Lumivex1.png does not show the menu's selected row the right way up"

echo "== paused: the loop waits, and S saves the frame shown at once"
# The main thread's processor time in clock ticks (user and system, the
# 14th and 15th fields of its stat line).
main_thread_ticks() {
  local fields=()
  read -r -a fields < "/proc/$app_pid/task/$app_pid/stat"
  echo $((fields[13] + fields[14]))
}
rates="$(count_matching "$work/out.txt" '^FPS: ')"
xdotool key --window "$window" ctrl+p
# A whole second without a frame prints a rate of 0.
deadline=$((SECONDS + 60))
until tail -n +"$((rates + 1))" "$work/out.txt" | grep -q '^FPS: 0 '; do
  ((SECONDS < deadline)) || fail "the program did not pause"
  nap 0.2
done
hz="$(getconf CLK_TCK)"
before="$(main_thread_ticks)"
nap 3
spent=$(($(main_thread_ticks) - before))
echo "paused: the main thread used $spent ticks of $((3 * hz)) in 3 s"
((spent * 5 < 3 * hz)) || fail "paused, the main thread used $spent of $((3 * hz)) ticks in 3 s: it spins"
for n in 3 4; do
  xdotool key --window "$window" s
  wait_for_line "$work/out.txt" "^Screenshot saved: $desktop/Lumivex$n\.png$" 60 "$app_pid" ||
    fail "screenshot $n was not saved while paused"
done
shows_picture "$desktop/Lumivex3.png" "Lumivex3.png"
[[ "$(convert "$desktop/Lumivex3.png" rgb:- | md5sum)" == "$(convert "$desktop/Lumivex4.png" rgb:- | md5sum)" ]] ||
  fail "the shots taken while paused differ: not the frame shown"
xdotool key --window "$window" ctrl+p

echo "== the update check"
xdotool key --window "$window" ctrl+u
wait_for_line "$work/out.txt" '^Update Available: An updated version of Lumivex is available!$' 60 "$app_pid" ||
  fail "no update was reported"

echo "== frame sharing"
xdotool key --window "$window" ctrl+e
deadline=$((SECONDS + 60))
until XDG_RUNTIME_DIR="$runtime" pw-dump 2>/dev/null | grep -q '"node.name": "Lumivex"'; do
  ((SECONDS < deadline)) || fail "the graph never listed the node"
  nap 0.1
done
mkdir "$work/frames"
XDG_RUNTIME_DIR="$runtime" timeout 120 gst-launch-1.0 -q pipewiresrc target-object=Lumivex num-buffers=10 ! \
  videoconvert ! pngenc compression-level=1 ! multifilesink location="$work/frames/%03d.png" \
  > "$work/consumer.log" 2>&1 || fail "the consumer got no frames: $(cat "$work/consumer.log")"
count="$(ls "$work/frames" | wc -l)"
[[ "$count" == 10 ]] || fail "the consumer wrote $count frames, not 10"
[[ "$(identify -format '%w %h' "$work/frames/009.png")" == "$width $height" ]] ||
  fail "the shared frames are not ${width}x$height"
shows_picture "$work/frames/000.png" "the first shared frame"
shows_picture "$work/frames/009.png" "the last shared frame"

stop_program "$app_pid" "$work/out.txt" || fail "the program did not end cleanly"
app_pid=""
echo "PASS"
