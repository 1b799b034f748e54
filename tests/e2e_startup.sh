#!/usr/bin/env bash
# The real program from start to close, on a display of its own, with HOME
# and XDG_CONFIG_HOME in a temporary folder:
#   1. a first launch writes the settings file with every key when its window
#      is closed the way a window manager closes it (WM_DELETE_WINDOW);
#   2. a second launch reads a user's order back, starts on its first enabled
#      theme, and N and P step through that order;
#   3. SIGTERM, SIGINT, SIGHUP and the display going away each run the same
#      close path: the settings are saved;
#   4. a damaged settings file is kept aside and the program starts with the
#      defaults.
# The program prints a line per theme change when LUMIVEX_LOG_THEMES is set.
#
#   e2e_startup.sh <bin folder>
set -euo pipefail
bin="$(cd "${1:?usage: e2e_startup.sh <bin folder>}" && pwd)"
work="$(mktemp -d /tmp/lumivex-e2e-startup-XXXXXX)"
config="$work/config/lumivex/settings.json"
xvfb_pid=""
app_pid=""

cleanup() {
  [[ -n "$app_pid" ]] && kill -KILL "$app_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [[ -f "$work/out.txt" ]] && { echo "--- program output"; cat "$work/out.txt"; }
  exit 1
}

start_display() {
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp +extension GLX 2>/dev/null & echo "pid $!"; wait)
  read -r _ xvfb_pid <&3
  read -r display_number <&3
  export DISPLAY=":$display_number"
}

start_program() {
  : > "$work/out.txt"
  # In a sanitizer build, leaks are the unit tests' business: at the end of a
  # whole run the GL driver is already unloaded and its leftovers cannot be
  # told apart from ours.
  ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0" HOME="$work/home" XDG_CONFIG_HOME="$work/config" LUMIVEX_LOG_THEMES=1 \
    SDL_AUDIODRIVER=dummy LUMIVEX_HEADLESS_ALERTS=1 LIBGL_ALWAYS_SOFTWARE=1 \
    "$bin/lumivex" > "$work/out.txt" 2>&1 &
  app_pid=$!
  window=""
  for _ in $(seq 1 200); do
    window="$(xdotool search --name '^Lumivex$' 2>/dev/null | head -1 || true)"
    [[ -n "$window" ]] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start-up"
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "no window appeared"
}

# Waits for the n-th "Theme:" line and checks it.
expect_theme() {
  local n="$1" expected="$2" line=""
  for _ in $(seq 1 200); do
    line="$(grep '^Theme: ' "$work/out.txt" | sed -n "${n}p" || true)"
    [[ -n "$line" ]] && break
    sleep 0.05
  done
  [[ "$line" == "Theme: $expected" ]] || fail "theme line $n: wanted '$expected', got '$line'"
}

wait_exit() {
  local status=0
  for _ in $(seq 1 200); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$app_pid" 2>/dev/null && fail "the program did not end ($1)"
  wait "$app_pid" || status=$?
  app_pid=""
  [[ "$status" == 0 ]] || fail "exit status $status ($1)"
}

has_key() { grep -q "^  \"$1\": " "$config"; }

every_key() {
  echo first_time changeSceneMode changeSceneDelay wantedFPS charset useAlternateTexture \
    transition mediaRate grabRate fullscreen remotePosX remotePosY themesPosX themesPosY \
    mainOriginX mainOriginY mainSizeX mainSizeY feedEnabled feedURL totThemes totPictures \
    skin miniRemote feedOverride audioSource audioSensitivity useSBS eyeAngle eyeDistance \
    userSkin NSInitialToolTipDelay useMidi midiPortNumber midiControlCode0 midiKeyValue0 \
    midiControlCode1 midiKeyValue1 midiControlCode2 midiKeyValue2 midiSensitivity
  for i in $(seq 0 91); do echo "theme$i Sort$i"; done
}

set_value() { sed -i "s|^  \"$1\": .*\$|  \"$1\": $2,|" "$config"; }
drop_key() { sed -i "/^  \"$1\": /d" "$config"; }

start_display

echo "== first launch, closed by the window manager's close message"
start_program
expect_theme 1 "0 PowerGrid"
[[ ! -f "$config" ]] || has_key first_time || fail "the first launch wrote no first_time"
"$bin/close_window" "$window" || fail "could not send the close message"
wait_exit "window closed"
[[ -f "$config" ]] || fail "no settings file after the first launch"
for key in $(every_key); do has_key "$key" || fail "saved settings lack \"$key\""; done
grep -q '^  "first_time": true' "$config" || fail "first_time is not YES"
grep -q '^  "Sort5": 5,' "$config" || fail "the first launch did not save the identity order"

echo "== second launch: the user's order is read back, N and P follow it"
for i in $(seq 0 91); do set_value "Sort$i" "$((91 - i))"; done
set_value theme91 false
set_value transition 2
set_value charset 0
start_program
expect_theme 1 "90 Sandbox"
xdotool key --window "$window" n
expect_theme 2 "89 LivePanels"
xdotool key --window "$window" p
expect_theme 3 "90 Sandbox"
xdotool key --window "$window" Left   # theme 91 is disabled: wraps past it
expect_theme 4 "0 PowerGrid"
xdotool key --window "$window" Right
expect_theme 5 "90 Sandbox"
drop_key skin
kill -TERM "$app_pid"
wait_exit SIGTERM
has_key skin || fail "SIGTERM did not save the settings"
grep -q '^  "Sort0": 91,' "$config" || fail "the user's order was not kept"
grep -q '^  "theme91": false,' "$config" || fail "the disabled theme was not kept"
grep -q '^  "transition": 2,' "$config" || fail "the transition was not kept"
grep -q '^  "charset": 2,' "$config" || fail "the character set did not load as 2"

for signal in INT HUP; do
  echo "== SIG$signal saves the settings"
  start_program
  expect_theme 1 "90 Sandbox"
  drop_key skin
  kill -"$signal" "$app_pid"
  wait_exit "SIG$signal"
  has_key skin || fail "SIG$signal did not save the settings"
done

echo "== the display going away saves the settings"
start_program
expect_theme 1 "90 Sandbox"
drop_key skin
kill "$xvfb_pid"
xvfb_pid=""
wait_exit "display lost"
has_key skin || fail "losing the display did not save the settings"
start_display

echo "== a damaged settings file is kept aside and the defaults are used"
printf '{"first_time": true, "Sort0": [' > "$config"
start_program
expect_theme 1 "0 PowerGrid"
grep -q 'could not be read' "$work/out.txt" || fail "the damaged file was not reported"
[[ "$(cat "$config.damaged")" == '{"first_time": true, "Sort0": [' ]] || fail "the damaged file was not kept"
"$bin/close_window" "$window"
wait_exit "window closed after a damaged file"
grep -q '^  "Sort0": 0,' "$config" || fail "the defaults were not saved over the damaged file"

echo "1 passed, 0 failed"
