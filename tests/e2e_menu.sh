#!/usr/bin/env bash
# The on-screen menu end to end: the real program in a fresh home shows its
# welcome message, SPACE opens the menu, Down three times reaches the
# frame-rate row, Left chooses "Low" and Return applies it; closing the window
# saves the settings, which then hold the new rate.
# Argument 1: the folder of the built program.
set -euo pipefail
bin="$(cd "${1:?usage: e2e_menu.sh BIN_FOLDER}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" bash "$0" "$@"
fi

work="$(mktemp -d /tmp/lumivex-e2e-menu-XXXXXX)"
pid=""
finish() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  [[ -n "${KEEP_E2E:-}" ]] || rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FAIL: $*"
  echo "--- program output"
  cat "$work/out.log" || true
  exit 1
}

export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
settings="$XDG_CONFIG_HOME/lumivex/settings.json"
# In a sanitizer build the program is still checked for memory errors, but not
# for leaks: the GL driver is unloaded at exit, and its own leftovers can then
# no longer be told from ours.
SDL_AUDIODRIVER=dummy LUMIVEX_HEADLESS_ALERTS=1 LIBGL_ALWAYS_SOFTWARE=1 \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$bin/lumivex" >"$work/out.log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 100); do
  window="$(xdotool search --name '^Lumivex$' 2>/dev/null | head -1 || true)"
  [[ -n "$window" && -f "$settings" ]] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended at start-up"
  sleep 0.2
done
[[ -n "$window" ]] || fail "no main window"
[[ -f "$settings" ]] || fail "the first launch wrote no settings"
saved_rate() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get("wantedFPS"))' "$settings"; }
[[ "$(saved_rate)" == 60 ]] || fail "the first launch did not save 60 frames per second"

# Pixels of a kind (yellow, light) in the lower half of a new screenshot.
shot() {
  import -window "$window" -depth 8 "$work/$1.ppm"
  python3 "$here/support/count_pixels.py" "$2" "$work/$1.ppm"
}

xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 1
welcome="$(shot welcome light)"
echo "welcome message: $welcome light pixels"
((welcome > 200)) || fail "no welcome message at start-up ($welcome light pixels)"
before="$(shot before yellow)"
xdotool key --delay 150 space
# The menu slides in a step at a time; on a loaded machine (or a sanitizer
# build) the frames come slowly, so look again until it is in or time is up.
menu=0
for _ in $(seq 1 20); do
  sleep 0.5
  menu="$(shot menu yellow)"
  ((menu > before + 50)) && break
done
((menu > before + 50)) || fail "SPACE showed no menu (yellow pixels $before before, $menu after)"

xdotool key --delay 150 Down Down Down Left Return
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the program ended while the menu was used"

"$bin/close_window" "$window" || fail "could not send the close message"
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then fail "closing the window did not end the program"; fi
wait "$pid" || fail "the program exited with an error"
pid=""

rate="$(saved_rate)"
[[ "$rate" == 30 ]] || fail "the saved frame rate is $rate, not Low (30)"
echo "e2e_menu: the menu set the frame rate to 30 and the settings kept it"
