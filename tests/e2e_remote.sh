#!/usr/bin/env bash
# The remote panel of the real program, on a display of its own with HOME and
# XDG_CONFIG_HOME in a temporary folder:
#   1. "Lumivex Remote" shows beside the animation at launch, at the full size:
#      on a 1920x1080 screen the two are centred side by side, neither
#      covering the other;
#   2. moved, then closed with its close button, it is only hidden: the
#      program runs on and Space opens the on-screen menu;
#   3. Ctrl+R in the animation's window brings it back where it was;
#   4. after quitting, its origin, size and skin are saved, and a second
#      launch shows it there, at the stored size;
#   5. on a 3840x2160 desktop whose resource database says Xft.dpi: 192, the
#      panel and the theme browser are twice their points, the panel beside
#      the animation, and its origin is saved in pixels.
#
#   e2e_remote.sh <bin folder>
set -euo pipefail
bin="$(cd "${1:?usage: e2e_remote.sh <bin folder>}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/support/e2e_program.sh"
require_tools Xvfb xdotool xwininfo xprop python3
e2e_begin remote
# The panel is what this script is about: the shared start leaves it open.
e2e_keep_remote=1

frame_is() { [[ "$(frame_of "$1")" == "$2" ]]; }
saved() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$config" "$1"; }
set_saved() {
  python3 - "$config" "$1" "$2" <<'EOF'
import json, sys
path, key, value = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = json.load(open(path))
data[key] = value
json.dump(data, open(path, "w"), indent=2)
EOF
}
# Sets panel once the program's remote panel exists.
wait_panel() {
  panel=""
  wait_until "no remote panel appeared" bash -c "[[ -n \"\$(xdotool search --all --pid $app_pid --name '^Lumivex Remote\$')\" ]]"
  panel="$(remote_panel "$app_pid")"
}
key() {
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key --clearmodifiers "$@"
}

start_display 1920x1080

echo "== the panel shows at launch, beside the animation"
start_program LUMIVEX_LOG_MENU=1
wait_panel
wait_until "the remote panel was not shown" is_mapped "$panel"
read -r _ _ width height <<<"$(frame_of "$panel")"
[[ "$width $height" == "780 600" ]] || fail "the panel is ${width}x$height at launch, not the full 780x600"
# (1920 - 800 - 8 - 780) / 2 = 166 from the left, both at the height of the
# animation centred.
[[ "$(frame_of "$window")" == "166 240 800 600" ]] || fail "the animation is at $(frame_of "$window") at launch"
[[ "$(frame_of "$panel")" == "974 240 780 600" ]] || fail "the panel is at $(frame_of "$panel") at launch"

echo "== closing it only hides it, and Space then opens the menu"
xdotool windowmove "$panel" 30 40
wait_until "the panel did not move: $(frame_of "$panel")" frame_is "$panel" "30 40 780 600"
"$bin/close_window" "$panel" || fail "could not send the close message"
wait_until "the close button did not hide the panel" bash -c "! xwininfo -id $panel | grep -q IsViewable"
kill -0 "$app_pid" 2>/dev/null || fail "closing the panel ended the program"
key space
wait_for_line "$work/out.txt" '^Menu: shown' 60 "$app_pid" || fail "Space did not open the menu with the panel closed"

echo "== Ctrl+R brings it back where it was"
key ctrl+r
wait_until "Ctrl+R did not show the panel at its origin: $(frame_of "$panel")" bash -c \
  "xwininfo -id $panel | grep -q IsViewable && [[ \"\$(xwininfo -id $panel | awk '/Absolute upper-left X/ {x=\$4} /Absolute upper-left Y/ {y=\$4} END {print x, y}')\" == '30 40' ]]"
key ctrl+q
wait_exit "Ctrl+Q"
[[ "$(saved remotePosX) $(saved remotePosY)" == "30 40" ]] || fail "saved origin $(saved remotePosX) $(saved remotePosY)"
[[ "$(saved miniRemote)" == 0 && "$(saved skin)" == 1 ]] || fail "saved size $(saved miniRemote), skin $(saved skin)"

echo "== the next launch shows it there, at the stored size and skin"
set_saved miniRemote 1
set_saved skin 5
start_program
wait_panel
wait_until "the relaunched panel is at $(frame_of "$panel")" frame_is "$panel" "30 40 680 225"
"$bin/close_window" "$window" || fail "could not close the main window"
wait_exit "window closed"
[[ "$(saved remotePosX) $(saved remotePosY) $(saved miniRemote) $(saved skin)" == "30 40 1 5" ]] ||
  fail "the second launch saved $(saved remotePosX) $(saved remotePosY) $(saved miniRemote) $(saved skin)"

echo "== on a desktop at twice the size, the panels are twice their points"
kill "$xvfb_pid" 2>/dev/null || true
start_display 3840x2160
# As xrdb leaves the database of a desktop at 192 dots an inch.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t192\n')"
rm -f "$config"
start_program
wait_panel
wait_until "the remote panel was not shown" is_mapped "$panel"
# (3840 - 800 - 8 - 1560) / 2 = 736 from the left; the animation, 800x600 as
# its pixels always are, centred at (2160 - 600) / 2 = 780.
wait_until "the panel is at $(frame_of "$panel") at twice the size" frame_is "$panel" "1544 780 1560 1200"
[[ "$(frame_of "$window")" == "736 780 800 600" ]] || fail "the animation is at $(frame_of "$window") at twice the size"
key ctrl+t
themes=""
wait_until "no theme browser appeared" bash -c "[[ -n \"\$(xdotool search --all --pid $app_pid --name '^Themes\$')\" ]]"
themes="$(xdotool search --all --pid "$app_pid" --name '^Themes$' | head -1)"
wait_until "the theme browser was not shown" is_mapped "$themes"
read -r _ _ width height <<<"$(frame_of "$themes")"
[[ "$width $height" == "1320 1040" ]] || fail "the theme browser is ${width}x$height at twice the size"
key ctrl+q
wait_exit "Ctrl+Q at twice the size"
[[ "$(saved remotePosX) $(saved remotePosY)" == "1544 780" ]] ||
  fail "at twice the size the saved origin is $(saved remotePosX) $(saved remotePosY)"

echo "1 passed, 0 failed"
