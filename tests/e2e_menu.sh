#!/usr/bin/env bash
# The on-screen menu end to end: the real program in a fresh home shows its
# welcome message, SPACE opens the menu, Down three times reaches the
# frame-rate row, Left chooses "Low" and Return applies it; closing the window
# saves the settings, which then hold the new rate.
#
# The program prints its menu state when LUMIVEX_LOG_MENU is set, so each step
# waits until the menu is in before the picture is judged; the picture is
# judged only where the menu draws its selected row's title, which the
# menu's dark box keeps free of the theme's own colours.
# Argument 1: the folder of the built program.
set -euo pipefail
bin="$(cd "${1:?usage: e2e_menu.sh BIN_FOLDER}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/e2e_helpers/common.sh"
require_tools Xvfb xdotool import python3

work="$(mktemp -d /tmp/lumivex-e2e-menu-XXXXXX)"
pid=""
xvfb_pid=""
finish() {
  [[ -n "$pid" ]] && kill -KILL "$pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  [[ -n "${KEEP_E2E:-}" ]] || rm -rf "$work"
}
trap finish EXIT
log="$work/out.log"
fail() {
  echo "FAIL: $*"
  echo "--- program output"
  cat "$log" || true
  exit 1
}

start_display

export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
settings="$XDG_CONFIG_HOME/lumivex/settings.json"
LD_PRELOAD="$(sanitizer_preload "$bin")" \
  SDL_AUDIODRIVER=dummy LUMIVEX_HEADLESS_ALERTS=1 LIBGL_ALWAYS_SOFTWARE=1 LUMIVEX_LOG_MENU=1 \
  "$bin/lumivex" >"$log" 2>&1 &
pid=$!

window=""
deadline=$((SECONDS + 120))
while ((SECONDS < deadline)); do
  window="$(xdotool search --name '^Lumivex$' 2>/dev/null | head -1 || true)"
  [[ -n "$window" && -f "$settings" ]] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended at start-up"
  # The welcome message lasts some 200 frames from the first: no time to lose.
  nap 0.05
done
[[ -n "$window" ]] || fail "no main window"
# Space opens the menu only while the remote panel is closed.
close_remote_panel "$pid" "$bin" || fail "the remote panel could not be closed"
[[ -f "$settings" ]] || fail "the first launch wrote no settings"
saved_rate() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get("wantedFPS"))' "$settings"; }
[[ "$(saved_rate)" == 60 ]] || fail "the first launch did not save 60 frames per second"

# Pixels of a kind in a new screenshot of the window: in the lower half, or
# in the title cell of a menu row. The menu's rows start 180 pixels above the
# bottom, 25 apart, with their titles from 370 pixels left of the middle.
shot() {
  import -window "$window" -depth 8 "$work/$1.ppm"
  python3 "$here/support/count_pixels.py" "$2" "$work/$1.ppm" "${@:3}"
}
row_title() {
  local size width height
  size="$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')"
  read -r width height <<<"$size"
  echo "$((width / 2 - 375)) $((height - 185 + 25 * $1)) 200 24"
}

xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
# The welcome message slides in from the bottom; look until it is there.
welcome=0
deadline=$((SECONDS + 60))
while ((SECONDS < deadline)); do
  welcome="$(shot welcome light)"
  ((welcome > 200)) && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its welcome message"
  nap 0.05
done
echo "welcome message: $welcome light pixels"
((welcome > 200)) || fail "no welcome message at start-up ($welcome light pixels)"

# wait_menu <row> <choice>: the menu is in with that row selected, and that
# row's title is the one drawn in yellow.
wait_menu() {
  local row="$1" choice="$2" other=$(( $1 == 0 ? 3 : 0 )) selected=0 unselected=0
  wait_for_line "$log" "^Menu: shown, row $row, choice $choice\$" 60 "$pid" ||
    fail "the menu did not show row $row with choice $choice"
  local deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    # shellcheck disable=SC2046
    selected="$(shot "row$row" yellow $(row_title "$row"))"
    # shellcheck disable=SC2046
    unselected="$(python3 "$here/support/count_pixels.py" yellow "$work/row$row.ppm" $(row_title "$other"))"
    ((selected > 100 && unselected < 20)) && break
    nap 0.2
  done
  echo "menu row $row: $selected yellow pixels in its title, $unselected in row $other's"
  ((selected > 100 && unselected < 20)) ||
    fail "row $row is not drawn as the selected one ($selected yellow pixels; row $other has $unselected)"
}

xdotool key --window "$window" space
wait_menu 0 0
xdotool key --window "$window" --delay 150 Down Down Down
wait_menu 3 1
xdotool key --window "$window" Left
wait_for_line "$log" '^Menu: shown, row 3, choice 0$' 60 "$pid" || fail "Left did not choose Low"
xdotool key --window "$window" Return
kill -0 "$pid" 2>/dev/null || fail "the program ended while the menu was used"
"$bin/close_window" "$window" || fail "could not send the close message"
finish_program "$pid" "$log" "window closed" || fail "closing the window did not end the program cleanly"
pid=""

rate="$(saved_rate)"
[[ "$rate" == 30 ]] || fail "the saved frame rate is $rate, not Low (30)"
echo "e2e_menu: the menu set the frame rate to 30 and the settings kept it"
