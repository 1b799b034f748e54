#!/usr/bin/env bash
# A real alert box, as users get it: the program started without headless
# alerts on a machine whose MIDI system fails (a sequencer device that opens,
# /dev/null standing for it, under an empty ALSA configuration, which no
# sequencer client can be made from) shows its MIDI warning box over the
# black windows before the first frame;
#   1. Return closes the box, and the animation then draws;
#   2. a second launch, sent SIGTERM while the box is shown, ends with
#      status 0, its settings rewritten and no box left on the screen,
#      within 5 s on a quiet machine (the run allows 20 s, as the suite
#      loads every core while the close path joins the program's threads,
#      and prints the time taken).
# Needs neither the display's one pointer nor a fixed place on the screen:
# the keys go to the box through the keyboard focus of its own display.
#
#   e2e_alert_box.sh <bin folder>
set -euo pipefail
bin="$(cd "${1:?usage: e2e_alert_box.sh <bin folder>}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/support/e2e_program.sh"
require_tools Xvfb xdotool xwininfo
e2e_begin alert-box
e2e_keep_remote=1

title="Lumivex Warning"
text="An error occurred enumerating MIDI port, please restart and retry"
: > "$work/asound.conf"

# The box's window once it is mapped, by its title (SDL names it in UTF-8
# only, which xdotool's search does not read); empty when there is none.
shown_box() {
  local id
  id="$(xwininfo -root -tree | awk -v t="\"$title\":" 'index($0, t) { print $1; exit }')"
  [[ -n "$id" ]] && is_mapped "$id" && echo "$id"
  return 0
}

wait_box() {
  local box="" deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    box="$(shown_box)"
    [[ -n "$box" ]] && { echo "$box"; return 0; }
    kill -0 "$app_pid" 2>/dev/null || return 1
    nap 0.05
  done
  return 1
}

start_alerting() {
  start_program LUMIVEX_HEADLESS_ALERTS=0 LUMIVEX_MIDI_SEQUENCER=/dev/null ALSA_CONFIG_PATH="$work/asound.conf"
  box="$(wait_box)" || { print_stacks "$app_pid"; fail "no alert box appeared"; }
  grep -qF "$title: $text" "$work/out.txt" || fail "the alert did not say '$title: $text'"
}

start_display

echo "== the box shows; Return closes it and the animation draws"
start_alerting
xdotool windowfocus "$box" key Return
deadline=$((SECONDS + 30))
while [[ -n "$(shown_box)" ]]; do
  ((SECONDS < deadline)) || fail "Return did not close the box"
  nap 0.05
done
wait_drawing 40
stop_program "$app_pid" "$work/out.txt" || fail "the program did not end cleanly after the box"
app_pid=""
[[ -f "$config" ]] || fail "no settings file after the first launch"

echo "== SIGTERM while the box is shown"
touch -d '2000-01-01' "$config"
start_alerting
kill -TERM "$app_pid"
term_sent=$SECONDS
if ! wait_for_exit "$app_pid" 20; then
  print_stacks "$app_pid" || true
  fail "the program was still running 20 s after SIGTERM"
fi
echo "the program ended $((SECONDS - term_sent)) s after SIGTERM"
status=0
wait "$app_pid" || status=$?
app_pid=""
[[ "$status" == 0 ]] || fail "exit status $status after SIGTERM"
[[ "$config" -nt "$work/asound.conf" ]] || fail "the settings were not saved on SIGTERM"
[[ -z "$(shown_box)" ]] || fail "the box outlived the program"
echo "PASS"
