#!/usr/bin/env bash
# The real program on two screens side by side, 1280x1024 at 0,0 and
# 1920x1080 at 1280,0, joined by Xinerama: a Xephyr with both screens inside
# an Xvfb of their joint size (Xvfb's own screens all stand at 0,0), openbox
# on it, HOME and XDG_CONFIG_HOME in a temporary folder.
#   1. a first launch from an empty home: the animation centred on the first
#      screen, where it and the remote panel do not fit side by side, the
#      panel beside it on the second screen, and the theme browser (Ctrl+T)
#      covering neither;
#   2. a saved frame stretched over both screens, and one wider than the
#      first screen lying wholly on the second, come back as saved, and are
#      saved so again at the end, with the theme browser's saved place kept
#      by runs that never open it;
#   3. the remote panel at its smallest size near the second screen's
#      bottom-right corner, grown by its size button, lies whole on that
#      screen, moved no further than it must;
#   4. Escape typed as a user types it (held 100 ms) closes the panel's open
#      File menu.
#
#   e2e_two_screens.sh <bin folder>
set -euo pipefail
bin="$(cd "${1:?usage: e2e_two_screens.sh <bin folder>}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/support/e2e_program.sh"
require_tools Xvfb Xephyr openbox xdotool xwininfo import compare
e2e_begin two-screens
xephyr_pid="" wm_pid=""

cleanup() {
  [[ -n "$app_pid" ]] && kill -KILL "$app_pid" 2>/dev/null || true
  for pid in "$wm_pid" "$xephyr_pid" "$xvfb_pid"; do
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  done
  [[ -n "${KEEP_E2E:-}" ]] || rm -rf "$work"
}
trap cleanup EXIT

frame_is() { [[ "$(frame_of "$1")" == "$2" ]]; }
# frames_meet <x y w h> <x y w h>: whether the two share any area.
frames_meet() {
  local ax ay aw ah bx by bw bh
  read -r ax ay aw ah <<<"$1"
  read -r bx by bw bh <<<"$2"
  ((ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah))
}
# on_screen <x y w h> <x y w h>: whether the first lies whole in the second.
on_screen() {
  local ax ay aw ah sx sy sw sh
  read -r ax ay aw ah <<<"$1"
  read -r sx sy sw sh <<<"$2"
  ((ax >= sx && ay >= sy && ax + aw <= sx + sw && ay + ah <= sy + sh))
}
# tell_seen <text>: says what a wait saw, each time it changes, so a wait
# that fails shows where the windows stood.
seen=""
tell_seen() {
  [[ "$1" == "$seen" ]] || echo "seen: $1"
  seen="$1"
}
saved_frame() { echo "$(saved mainOriginX) $(saved mainOriginY) $(saved mainSizeX) $(saved mainSizeY)"; }
quit() {
  "$bin/close_window" "$window" || fail "could not send the close message"
  wait_exit "$1"
  app_pid=""
}

start_display 3200x1080
outer="$DISPLAY"
exec 4< <(DISPLAY="$outer" Xephyr -displayfd 1 -screen 1280x1024+0+0 -screen 1920x1080+1280+0 +xinerama \
  +extension GLX -nolisten tcp -noreset 2>"$work/xephyr.txt" & echo "pid $!"; wait)
read -r _ xephyr_pid <&4
read -r xephyr_number <&4 || true
[[ -n "${xephyr_number:-}" ]] || { cat "$work/xephyr.txt"; fail "Xephyr did not start"; }
export DISPLAY=":$xephyr_number"
HOME="$work/home" XDG_CONFIG_HOME="$work/wm-config" openbox --sm-disable >"$work/wm.txt" 2>&1 &
wm_pid=$!
has_wm() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_until "the window manager did not start" has_wm

first_screen="0 0 1280 1024" second_screen="1280 0 1920 1080"
echo "== a first launch from an empty home leaves the animation uncovered"
# Under openbox the animation (800x600) is centred on the first screen,
# which has no room for the remote panel (780x600) beside it.
mkdir -p "$work/home"
e2e_keep_remote=1 start_program
panel=""
remote_beside() {
  panel="$(remote_panel "$app_pid")"
  [[ -n "$panel" ]] && is_mapped "$panel" || return 1
  local animation remote
  animation="$(frame_of "$window")" remote="$(frame_of "$panel")"
  tell_seen "animation $animation, remote $remote"
  on_screen "$animation" "$first_screen" && on_screen "$remote" "$second_screen" && ! frames_meet "$animation" "$remote"
}
wait_until "the remote panel is not beside the animation on the second screen" remote_beside
echo "animation $(frame_of "$window"), remote $(frame_of "$panel")"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+t
browser=""
browser_clear() {
  browser="$(xdotool search --all --pid "$app_pid" --name '^Themes$' 2>/dev/null | head -1 || true)"
  [[ -n "$browser" ]] && is_mapped "$browser" || return 1
  local frame
  frame="$(frame_of "$browser")"
  tell_seen "browser $frame"
  { on_screen "$frame" "$first_screen" || on_screen "$frame" "$second_screen"; } &&
    ! frames_meet "$frame" "$(frame_of "$window")" && ! frames_meet "$frame" "$(frame_of "$panel")"
}
wait_until "the theme browser covers the animation or the remote panel, or lies on no screen whole" browser_clear
echo "browser $(frame_of "$browser")"
quit "closed after the first launch"

echo "== a saved frame over both screens, and one on the second only, come back as saved"
# The theme browser is never opened: its saved place stays as it was, not
# where its hidden window was made.
for frame in "0 0 3200 1024" "1400 100 1600 900"; do
  read -r x y w h <<<"$frame"
  write_partial_settings "\"mainOriginX\": $x, \"mainOriginY\": $y, \"mainSizeX\": $w, \"mainSizeY\": $h, \
\"themesPosX\": 162, \"themesPosY\": 292"
  start_program
  wait_until "the window came back at $(frame_of "$window"), not the saved $frame" frame_is "$window" "$frame"
  quit "closed at $frame"
  [[ "$(saved_frame)" == "$frame" ]] || fail "saved $(saved_frame) after launching at $frame"
  [[ "$(saved themesPosX) $(saved themesPosY)" == "162 292" ]] ||
    fail "the unopened theme browser's place was saved as $(saved themesPosX) $(saved themesPosY), not 162 292"
  echo "restored and saved again: $frame"
done

echo "== the remote panel grown near the second screen's corner stays whole on it"
# The smallest panel (280x225) at 1274, 690 of the second screen.
write_partial_settings "\"mainOriginX\": 1400, \"mainOriginY\": 100, \"mainSizeX\": 640, \"mainSizeY\": 480, \
\"miniRemote\": 2, \"remotePosX\": 2554, \"remotePosY\": 690"
e2e_keep_remote=1 start_program
panel=""
wait_until "no remote panel appeared" bash -c "[[ -n \"\$(xdotool search --all --pid $app_pid --name '^Lumivex Remote\$')\" ]]"
panel="$(remote_panel "$app_pid")"
wait_until "the smallest panel is at $(frame_of "$panel"), not 2554 690 280 225" frame_is "$panel" "2554 690 280 225"
# A click counts once the panel has laid out its widgets, which its first
# picture shows (the buttons' text on the skin: many colours).
drawn() { [[ "$(import -window "$panel" -format %k info: 2>/dev/null || echo 0)" -gt 16 ]]; }
wait_until "the smallest panel never showed its widgets" drawn
# Its size button, the fourth of the right-hand column (192..272 across,
# from 112 down).
xdotool mousemove 2786 808 click 1
# 3200 - 780 across; 1080 - 600 down leaves the title bar its room above.
wait_until "the grown panel is at $(frame_of "$panel"), not whole on the second screen at 2420 480 780 600" \
  frame_is "$panel" "2420 480 780 600"
echo "grown at the corner: $(frame_of "$panel")"

echo "== Escape held 100 ms closes the panel's open File menu"
# The corner the File menu drops over.
snap() { import -window "$panel" -crop 240x150+0+0 +repage "$work/$1.png"; }
differs() { [[ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)" != 0 ]]; }
xdotool mousemove 2440 440
# The preview of the theme shown loads within the panel's first seconds.
stands_still() { snap closed && nap 1.2 && snap still && ! differs closed still; }
wait_until "the panel's picture never stood still" stands_still
# "File", the first of the menu bar, a few pixels in.
xdotool mousemove 2436 489 click 1
opened() { snap open && differs closed open; }
wait_until "the click on File opened no menu" opened
xdotool windowfocus --sync "$panel" 2>/dev/null || true
xdotool keydown Escape
nap 0.1
xdotool keyup Escape
# Away from "File", as before the menu opened.
xdotool mousemove 2440 440
closed_again() { snap now && ! differs closed now; }
wait_until "Escape left the File menu open" closed_again
quit "closed after the panel's round"
echo "1 passed, 0 failed"
