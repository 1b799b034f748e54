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
#      defaults;
#   5. no display to open (none named, or none at the name) ends the
#      program at once with a failure and a line naming what was tried;
#   6. the display dying while frames are drawn at full rate (1280x720, the
#      frame cap lifted), killed outright or ended right after a SIGTERM to
#      the program, ends the program within seconds with status 0 and its
#      settings saved, run after run.
# The program prints a line per theme change when LUMIVEX_LOG_THEMES is set.
#
#   e2e_startup.sh <bin folder>
set -euo pipefail
bin="$(cd "${1:?usage: e2e_startup.sh <bin folder>}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/support/e2e_program.sh"
require_tools Xvfb xdotool
e2e_begin startup
# Leaks of ours on any ending fail the run in a sanitizer build.
e2e_leak_check=1

# Ends this script's own display with the given signal and waits until it is
# gone; a server killed outright leaves its lock and socket behind.
stop_display() {
  local signal="$1" pid="$xvfb_pid"
  xvfb_pid=""
  kill -"$signal" "$pid"
  for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || break
    nap 0.05
  done
  if [[ "$(tr -d ' ' 2>/dev/null < "/tmp/.X$display_number-lock")" == "$pid" ]]; then
    rm -f "/tmp/.X$display_number-lock" "/tmp/.X11-unix/X$display_number"
  fi
}


# Waits for the n-th "Theme:" line and checks it.
expect_theme() {
  local n="$1" expected="$2" line=""
  local deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    line="$(grep '^Theme: ' "$work/out.txt" | sed -n "${n}p" || true)"
    [[ -n "$line" ]] && break
    nap 0.05
  done
  [[ "$line" == "Theme: $expected" ]] || fail "theme line $n: wanted '$expected', got '$line'"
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

# Keeps the line's comma, or its lack of one on the last key.
set_value() { sed -E -i "s|^  \"$1\": [^,]*(,?)\$|  \"$1\": $2\1|" "$config"; }
drop_key() { sed -i "/^  \"$1\": /d" "$config"; }

# No display, or one that names no server: the program says which it tried
# and ends with a failure, instead of running on without a window (SDL's
# offscreen fallback) for ever.
for shown in "" ":$((60000 + RANDOM % 5000))"; do
  echo "== no display to open (DISPLAY='$shown')"
  status=0
  if [[ -n "$shown" ]]; then display_env=(DISPLAY="$shown"); else display_env=(-u DISPLAY); fi
  env "${display_env[@]}" HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
    SDL_AUDIODRIVER=dummy LUMIVEX_HEADLESS_ALERTS=1 timeout 60 "$bin/lumivex" > "$work/out.txt" 2>&1 || status=$?
  ((status != 0 && status != 124)) || fail "without a display the program ended with status $status"
  grep -q "cannot open the display" "$work/out.txt" || fail "the display that failed was not named"
  [[ -z "$shown" ]] || grep -qF "\"$shown\"" "$work/out.txt" || fail "the display tried was not named"
  [[ ! -e "$config" ]] || fail "settings were written without a display"
done

start_display

echo "== first launch, closed by the window manager's close message"
start_program LUMIVEX_LOG_THEMES=1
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
start_program LUMIVEX_LOG_THEMES=1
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
  start_program LUMIVEX_LOG_THEMES=1
  expect_theme 1 "90 Sandbox"
  drop_key skin
  kill -"$signal" "$app_pid"
  wait_exit "SIG$signal"
  has_key skin || fail "SIG$signal did not save the settings"
done

echo "== the display going away saves the settings"
start_program LUMIVEX_LOG_THEMES=1
expect_theme 1 "90 Sandbox"
drop_key skin
stop_display TERM
wait_exit "display lost"
has_key skin || fail "losing the display did not save the settings"
start_display

echo "== a damaged settings file is kept aside and the defaults are used"
printf '{"first_time": true, "Sort0": [' > "$config"
start_program LUMIVEX_LOG_THEMES=1
expect_theme 1 "0 PowerGrid"
grep -q 'could not be read' "$work/out.txt" || fail "the damaged file was not reported"
[[ "$(cat "$config.damaged")" == '{"first_time": true, "Sort0": [' ]] || fail "the damaged file was not kept"
"$bin/close_window" "$window"
wait_exit "window closed after a damaged file"
grep -q '^  "Sort0": 0,' "$config" || fail "the defaults were not saved over the damaged file"

set_value wantedFPS 1000
set_value mainOriginX 0
set_value mainOriginY 0
set_value mainSizeX 1280
set_value mainSizeY 720
for run in 1 2 3; do
  for ending in "server killed" "SIGTERM, then the server ended"; do
    echo "== the display dies while drawing at full rate: $ending (run $run)"
    start_program LUMIVEX_LOG_THEMES=1
    expect_theme 1 "0 PowerGrid"
    wait_drawing 30
    drop_key skin
    set_value mainSizeX 1
    if [[ "$ending" == "server killed" ]]; then
      stop_display KILL
    else
      kill -TERM "$app_pid"
      stop_display TERM
    fi
    wait_exit "$ending"
    has_key skin || fail "the settings were not saved ($ending)"
    grep -q '^  "mainSizeX": 1280,' "$config" || fail "the window's width was not recorded ($ending)"
    grep -q '^  "mainSizeY": 720,' "$config" || fail "the window's height was not recorded ($ending)"
    grep -q '^  "wantedFPS": 1000' "$config" || fail "the frame cap was not kept ($ending)"
    start_display
  done
done

echo "1 passed, 0 failed"
