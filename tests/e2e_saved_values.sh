#!/usr/bin/env bash
# The real program on settings a user did not make, and on quick endings, on
# a display of its own (1280x1024) with HOME and XDG_CONFIG_HOME in a
# temporary folder:
#   1. a saved window frame of 0, negative, 8192, 32767, 100000 or 2e9 in
#      all four values starts, draws and ends on SIGTERM with status 0, and
#      the frame it saves lies on the screen, no larger than it;
#   2. every number of the settings at 2147483647 starts, draws and ends
#      cleanly, and the values saved are ones the program's choices give;
#   3. two termination signals 0 ms and 50 ms apart each end the program
#      within seconds, with status 0 and the settings written;
#   4. S, then two termination signals 0.1 s later: the shot being written is
#      on the desktop, whole, with its line (or said not saved), the settings
#      written, status 0.
#
#   e2e_saved_values.sh <bin folder>
set -euo pipefail
bin="$(cd "${1:?usage: e2e_saved_values.sh <bin folder>}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/support/e2e_program.sh"
require_tools Xvfb xdotool python3
e2e_begin saved-values
# The remote panel may stay: nothing here is typed or looked at.
e2e_keep_remote=1
screen_w=1280 screen_h=1024

# The frame saved lies on the screen and is no larger than it.
check_saved_frame() {
  local x y w h
  read -r x y w h <<<"$(saved mainOriginX) $(saved mainOriginY) $(saved mainSizeX) $(saved mainSizeY)"
  ((w >= 1 && w <= screen_w && h >= 1 && h <= screen_h)) || fail "$1: saved size ${w}x$h"
  ((x < screen_w && x + w > 0 && y < screen_h && y + h > 0)) || fail "$1: saved frame $x $y ${w}x$h is off the screen"
}

start_display "${screen_w}x$screen_h"

for value in 0 -5 8192 32767 100000 2000000000; do
  echo "== a saved frame of $value"
  write_partial_settings "\"mainOriginX\": $value, \"mainOriginY\": $value, \"mainSizeX\": $value, \"mainSizeY\": $value"
  start_program
  wait_drawing 20
  stop_program "$app_pid" "$work/out.txt" || fail "frame $value: the program did not end cleanly"
  app_pid=""
  check_saved_frame "frame $value"
done

echo "== every number of the settings at its largest"
keys="changeSceneMode changeSceneDelay wantedFPS charset useAlternateTexture transition mediaRate grabRate
  remotePosX remotePosY themesPosX themesPosY mainOriginX mainOriginY mainSizeX mainSizeY totThemes
  totPictures skin miniRemote feedOverride audioSource audioSensitivity eyeAngle eyeDistance useMidi
  midiControlCode0 midiKeyValue0 midiControlCode1 midiKeyValue1 midiControlCode2 midiKeyValue2
  midiSensitivity"
pairs=""
for key in $keys; do pairs+="\"$key\": 2147483647, "; done
write_partial_settings "${pairs%, }"
start_program
wait_drawing 20
stop_program "$app_pid" "$work/out.txt" || fail "extremes: the program did not end cleanly"
app_pid=""
check_saved_frame "extremes"
python3 - "$config" <<'EOF' || fail "extremes: a saved value is none the choices give"
import json, sys
saved = json.load(open(sys.argv[1]))
ranges = {"changeSceneMode": (-1, 1), "changeSceneDelay": (1000, 300000), "transition": (0, 2),
          "skin": (0, 11), "miniRemote": (0, 2), "midiSensitivity": (0, 200), "eyeAngle": (0, 10),
          "eyeDistance": (0, 10), "remotePosX": (-32768, 32767), "themesPosX": (-32768, 32767)}
bad = [k for k, (lo, hi) in ranges.items() if not lo <= saved[k] <= hi]
bad += [k for k in ("midiControlCode0", "midiControlCode1", "midiControlCode2")
        if saved[k] not in (144, 1442, 208, 224, 176)]
if saved["wantedFPS"] not in (15, 30, 60, 1000): bad.append("wantedFPS")
for k in bad: print("saved", k, saved[k])
sys.exit(1 if bad else 0)
EOF

# signal_twice <what> <gap>: two termination signals <gap> s apart, as a
# user's Ctrl+C twice in a terminal; the close is slow but moving on a busy
# machine, and must still end with the settings written.
signal_twice() {
  kill -TERM "$app_pid" 2>/dev/null || fail "$1: the program had ended before the first signal"
  [[ "$2" == 0 ]] || nap "$2"
  kill -TERM "$app_pid" 2>/dev/null || true
  if ! wait_for_exit "$app_pid" 30; then
    print_stacks "$app_pid"
    fail "$1: the program did not end within 30 s"
  fi
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  ((status == 0)) || fail "$1: exit status $status"
  sanitizer_report "$work/out.txt" && fail "$1: a sanitizer report"
  [[ "$(saved skin)" != None ]] || fail "$1: the settings were not written"
}

for gap in 0 0.05; do
  echo "== two termination signals $gap s apart"
  write_partial_settings "\"transition\": 1"
  start_program
  wait_drawing 20
  signal_twice "two signals $gap s apart" "$gap"
done

# S, then two termination signals 0.1 s later: the shot being written when
# the close is hurried is waited for as part of the close's save, and is on
# the desktop with its line; or the program says it was not saved. The
# frame is a full screen's, so its encoding is still under way.
desktop="$work/home/Desktop"
for run in 1 2; do
  echo "== a screenshot, then two termination signals (run $run)"
  rm -rf "$desktop"
  write_partial_settings "\"transition\": 1, \"mainOriginX\": 0, \"mainOriginY\": 0, \"mainSizeX\": $screen_w, \"mainSizeY\": $screen_h"
  start_program
  wait_drawing 20
  xdotool key --window "$window" s
  # The desktop folder is made when the shot is taken: from then on it is
  # the program's to save, however busy the machine keeps the key's event
  # from reaching it.
  deadline=$((SECONDS + 20))
  until [[ -d "$desktop" ]]; do
    ((SECONDS < deadline)) || fail "a hurried close after S: no shot was taken within 20 s of the key"
    nap 0.05
  done
  nap 0.1
  signal_twice "a hurried close after S" 0
  if grep -q "^Screenshot saved: $desktop/Lumivex1\.png$" "$work/out.txt"; then
    python3 -c 'import sys; d=open(sys.argv[1],"rb").read(); sys.exit(0 if d[:8]==b"\x89PNG\r\n\x1a\n" and d[-8:-4]==b"IEND" else 1)' \
      "$desktop/Lumivex1.png" || fail "a hurried close after S: the shot said saved is not a whole PNG"
  else
    grep -q "^Screenshot not saved: " "$work/out.txt" || fail "a hurried close after S: the shot was neither saved nor said lost"
    [[ ! -e "$desktop/Lumivex1.png" ]] || fail "a hurried close after S: a file said not saved is there"
  fi
done

echo "1 passed, 0 failed"
