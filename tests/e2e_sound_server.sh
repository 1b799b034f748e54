#!/usr/bin/env bash
# The sound system going away and coming back, in the real program capturing
# what plays on a PulseAudio server of the script's own (its socket, home and
# runtime folder in the script's temporary folder; one null sink, whose
# monitor is the default input; pacat plays a tone into the sink):
#   1. started with no server at all, the program says "No sound input"; a
#      server started later is taken up: the waveform the themes read moves
#      (LUMIVEX_LOG_AUDIO prints "Audio: sound") and it says the input is back;
#   2. the server stopped (SIGSTOP, as a server that hangs): once no sound
#      has come for a few seconds the program says so, and when the server
#      goes on (SIGCONT), that the input is back;
#   3. the server ended while the program captures (SIGTERM, as `pulseaudio
#      -k` ends it): the waveform goes flat and it says "No sound input";
#      the server started again, the waveform moves again and it says so;
#   4. a screenshot (S) before the server ended and one after it started
#      again each play the shutter on the server that runs: the program's
#      playback stream shows among the server's sink inputs, and goes once
#      the shutter has played.
# The run prints how long each input took to come back after its server
# started (the program looks again every 3 s).
#
#   e2e_sound_server.sh <bin folder>
set -euo pipefail
bin="$(cd "${1:?usage: e2e_sound_server.sh <bin folder>}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/support/e2e_program.sh"
require_tools Xvfb xdotool pulseaudio pactl pacat sox
e2e_begin sound-server
e2e_keep_remote=1
# The input is let go and made anew: leaks of ours fail the run in a
# sanitizer build.
e2e_leak_check=1
server_pid=""
player_pid=""
finish() {
  stop_server
  e2e_cleanup
}
trap finish EXIT

mkdir -p -m 700 "$work/run"
mkdir -p "$work/pulse-home"
socket="$work/run/native"
export PULSE_SERVER="unix:$socket"

# start_server: the server and, once it answers with its sink's monitor as
# the default input, a player that keeps a tone going into the sink.
start_server() {
  HOME="$work/pulse-home" XDG_RUNTIME_DIR="$work/run" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --log-target=stderr --log-level=error \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" \
    -L "module-null-sink sink_name=lumivex_test rate=44100 channels=2" >> "$work/server.log" 2>&1 &
  server_pid=$!
  local deadline=$((SECONDS + 60))
  until HOME="$work/pulse-home" pactl info 2>/dev/null | grep -q 'Default Source: lumivex_test.monitor'; do
    ((SECONDS < deadline)) || fail "the sound server did not start: $(cat "$work/server.log")"
    nap 0.1
  done
  started_at=$SECONDS
  # A tone at half scale, made as it is played, so no file holds minutes of it.
  (sox -q -n -t raw -r 44100 -c 2 -b 16 -e signed - synth 600 sine 440 vol 0.5 |
    HOME="$work/pulse-home" pacat --raw --format=s16le --rate=44100 --channels=2) 2>> "$work/server.log" &
  player_pid=$!
}

# shutter_plays <n> <what>: S saves screenshot n; the program's playback
# stream comes on the server while the shutter plays, and leaves it after.
# The server's own events tell both, however short the shutter is beside
# the looks of a loaded machine (the tone's player is the only other sink
# input, and it stays).
shutter_plays() {
  local events="$work/events-$1.txt"
  HOME="$work/pulse-home" pactl subscribe > "$events" 2>/dev/null &
  local watcher=$!
  # Subscribed before the key, so the stream's coming is not missed: a
  # change of the sink's volume shows once the watcher listens.
  local deadline=$((SECONDS + 30))
  until has_matching "$events" "^Event 'change' on sink #"; do
    ((SECONDS < deadline)) || { kill "$watcher"; fail "the server's events could not be watched ($2)"; }
    HOME="$work/pulse-home" pactl set-sink-volume lumivex_test 99% 2>/dev/null || true
    HOME="$work/pulse-home" pactl set-sink-volume lumivex_test 100% 2>/dev/null || true
    nap 0.2
  done
  xdotool key --window "$window" s
  wait_count '^Screenshot saved: ' "$1" "screenshot $1 was not saved ($2)"
  wait_for_line "$events" "^Event 'new' on sink-input" 30 ||
    { kill "$watcher"; fail "the shutter did not play on the server ($2)"; }
  wait_for_line "$events" "^Event 'remove' on sink-input" 30 ||
    { kill "$watcher"; fail "the shutter's stream stayed open on the server after it played ($2)"; }
  kill "$watcher" 2>/dev/null || true
  ! HOME="$work/pulse-home" pactl list sink-inputs 2>/dev/null | grep -q 'application.name = "Lumivex"' ||
    fail "a stream of the program is still on the server after the shutter ($2)"
}

stop_server() {
  [[ -n "$player_pid" ]] && kill -- "$player_pid" 2>/dev/null || true
  player_pid=""
  [[ -n "$server_pid" ]] || return 0
  kill -TERM "$server_pid" 2>/dev/null || true
  wait_for_exit "$server_pid" 30 || kill -KILL "$server_pid" 2>/dev/null || true
  server_pid=""
}

# wait_count <regex> <n> <what>: until the program has printed n lines
# matching the expression.
wait_count() {
  local deadline=$((SECONDS + 120))
  until (($(count_matching "$work/out.txt" "$1") >= $2)); do
    ((SECONDS < deadline)) || fail "$3"
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended ($3)"
    nap 0.1
  done
}

start_display

echo "== started without a sound server"
start_program SDL_AUDIODRIVER=pulseaudio LUMIVEX_LOG_AUDIO=1
wait_count '^No sound input: ' 1 "the program did not say that it has no sound input"
grep -q '^Audio: sound$' "$work/out.txt" && fail "the program heard sound without a server"
start_server
wait_count '^Audio: sound$' 1 "the waveform did not move once a server had started"
echo "the input came back $((SECONDS - started_at)) s after the server started"
wait_count '^Sound input back: ' 1 "the program did not say that its sound input is back"
shutter_plays 1 "the server started after the program"

echo "== the server hangs for a while"
kill -STOP "$server_pid"
wait_count '^No sound input: the input has stopped delivering sound' 1 \
  "the program did not say that its sound input stopped delivering"
kill -CONT "$server_pid"
wait_count '^Sound input back: ' 2 "the program did not say that its sound input delivers again"

echo "== the server ends while the program captures, and starts again"
stop_server
wait_count '^No sound input: ' 3 "the program did not say that its sound input went away"
wait_count '^Audio: silence$' 2 "the waveform did not go flat when the server ended"
start_server
wait_count '^Audio: sound$' 2 "the waveform did not move again once the server was back"
echo "the input came back $((SECONDS - started_at)) s after the server started again"
wait_count '^Sound input back: ' 3 "the program did not say that its sound input is back again"
shutter_plays 2 "the server started again"

stop_program "$app_pid" "$work/out.txt" || fail "the program did not end cleanly"
app_pid=""
echo "PASS"
