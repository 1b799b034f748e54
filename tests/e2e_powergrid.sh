#!/usr/bin/env bash
# End to end: the real program starts on PowerGrid (theme 0, the start theme
# of the default settings) under its own X server, with SDL's disk audio
# driver feeding first silence and then a mix of tones and noise through the
# real capture path.
#
# The program says when the waveform the themes read starts to move
# (LUMIVEX_LOG_AUDIO), so the run knows that the sound came through capture,
# feed and scheduler, and when. The picture is then judged by a measure the
# camera drift hardly moves: the share of lit pixels. In silence PowerGrid's
# grid lies flat at a fifth of full light, so few pixels pass half of full
# brightness; sound lights the particles fully and lifts them. Both shots come
# from one run and one colour period (PowerGrid draws a new random colour every
# 12 s of its clock, which starts with the capture), so the colour cannot
# decide the result. The trail gathers light slowly in silence too, so the
# silent control is the last shot before the sound arrives and the sound
# shots follow at once.
#
# Usage: e2e_powergrid.sh <bin folder> [folder to keep the screenshots in]
set -euo pipefail
bin=${1:?usage: e2e_powergrid.sh <bin folder> [screenshot folder]}
keep=${2:-}
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
program="$bin/lumivex"
source "$here/e2e_helpers/common.sh"
[[ -x "$program" ]] || { echo "no program at $program"; exit 1; }
require_tools Xvfb import convert perl

work=$(mktemp -d /tmp/lumivex-e2e-powergrid-XXXXXX)
xvfb_pid=
pid=
writer_pid=
cleanup() {
  [[ -n "$pid" ]] && kill -KILL "$pid" 2>/dev/null || true
  [[ -n "$writer_pid" ]] && kill "$writer_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
log="$work/program.log"
fail() {
  echo "FAIL: $*"
  [[ -f "$log" ]] && { echo "--- program output"; cat "$log"; }
  exit 1
}

# A display of our own, so the screenshot holds nothing but the program.
start_display 1024x768
display="$DISPLAY"

# The capture asks for 48 kHz, two interleaved float channels, from a named
# pipe: silence until the script switches the sound on, then 30 s of sound.
# The silence stays short, some 5 s: the trail gathers light in it, and a
# longer one lights the silent control too much. It ends when the script
# says, not at a fixed place in a file, so a slow start (the remote panel
# closing late on a busy machine) cannot let the sound in before the control.
quiet_seconds=5
frames=$((48000 * 30))
perl -e '
  my ($frames) = @ARGV;
  my $seed = 7;
  my $out = "";
  for my $i (0 .. $frames - 1) {
    my $t = $i / 48000;
    $seed = ($seed * 1103515245 + 12345) % 2147483648;
    my $noise = ($seed / 2147483648 - 0.5) * 0.04;
    # A bass tone, a voice-range tone and a high one, beating at 2 Hz.
    my $beat = 0.6 + 0.4 * sin(2 * 3.14159265 * 2 * $t);
    my $left = $beat * (0.08 * sin(2 * 3.14159265 * 110 * $t) + 0.04 * sin(2 * 3.14159265 * 440 * $t))
               + 0.015 * sin(2 * 3.14159265 * 2500 * $t) + $noise;
    my $right = $beat * (0.07 * sin(2 * 3.14159265 * 165 * $t) + 0.05 * sin(2 * 3.14159265 * 660 * $t))
                + $noise;
    $out .= pack("f<f<", $left, $right);
    if (length($out) > 65536) { print $out; $out = ""; }
  }
  print $out;
' "$frames" >"$work/sound.raw"
mkfifo "$work/signal.raw"
# The writer keeps the pipe full, 10 ms at a time; a full pipe holds a little
# over a tenth of a second, so the switch reaches the capture at once.
perl -e '
  my ($path, $switch, $sound) = @ARGV;
  $SIG{PIPE} = sub { exit 0 };
  open(my $out, ">", $path) or exit 1;
  binmode $out;
  my $silence = pack("f<", 0) x (2 * 480);
  until (-e $switch) { defined(syswrite($out, $silence)) or exit 0; }
  open(my $in, "<", $sound) or exit 1;
  binmode $in;
  while (read($in, my $chunk, 8 * 480)) { defined(syswrite($out, $chunk)) or exit 0; }
  while (1) { defined(syswrite($out, $silence)) or exit 0; }
' "$work/signal.raw" "$work/sound.on" "$work/sound.raw" &
writer_pid=$!

home="$work/home"
mkdir -p "$home/config"
env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/config" DISPLAY="$display" \
  LIBGL_ALWAYS_SOFTWARE=1 LUMIVEX_HEADLESS_ALERTS=1 LUMIVEX_LOG_AUDIO=1 LUMIVEX_LOG_THEMES=1 LUMIVEX_LOG_FPS=1 \
  LD_PRELOAD="$(sanitizer_preload "$bin")" ${LP_NUM_THREADS:+LP_NUM_THREADS="$LP_NUM_THREADS"} \
  ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} \
  ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN="$work/signal.raw" \
  "$program" >"$log" 2>&1 &
pid=$!

shoot() {
  kill -0 "$pid" 2>/dev/null || fail "the program ended early"
  DISPLAY="$display" import -window root "$work/$1.png"
}
# Brightness here is the brightest of the three channels, so a dim random
# colour in one channel does not hide the light.
lit() { convert "$1" -grayscale Brightness -threshold 50% -format '%[fx:mean]' info:; }
mean() { convert "$1" -colorspace gray -format '%[fx:mean]' info:; }
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# The first audio line comes with the first scheduler tick, when the capture
# has just started: the signal file's clock and the colour period start there.
wait_for_line "$log" '^Audio: silence$' 120 "$pid" || fail "the program never reported its audio state"
start=$(now_ms)
# The remote panel shows at launch; the shots are of the whole screen, so it
# is closed while the first two seconds pass.
DISPLAY="$display" close_remote_panel "$pid" "$bin" || fail "the remote panel could not be closed"
[[ "$(grep -m1 '^Theme: ' "$log")" == "Theme: 0 PowerGrid" ]] || fail "the program did not start on PowerGrid"

# Silent shots from 2 s in until the silence has lasted its 5 s (one at
# least, however late the panel went); the last one is the control. The grid
# slowly gathers light from its trail while the camera drifts, so the control
# is taken as near the sound as can be. The program says "sound" before it
# draws the first frame of it, so the sound shots follow that line.
while (($(now_ms) - start < 2000)); do nap 0.1; done
quiet=0
while ((quiet == 0)) || (($(now_ms) - start < 1000 * quiet_seconds)); do
  shoot silence
  quiet=$((quiet + 1))
done
grep -q '^Audio: sound$' "$log" && fail "the program heard sound in the silence"
: > "$work/sound.on"
wait_for_line "$log" '^Audio: sound$' 60 "$pid" || fail "the sound never reached the themes"
arrived=$(now_ms)
quiet_mean=$(mean "$work/silence.png")
quiet_lit=$(lit "$work/silence.png")
echo "silence ($quiet shots): mean brightness $quiet_mean, lit share $quiet_lit"
# Silence still shows the dim resting grid.
awk -v q="$quiet_mean" 'BEGIN { exit !(q > 0.002) }' || fail "the silent frame is black"

# Sound shots from 2 s of frames after the sound's arrival until one is
# clearly lit, up to 3 s of frames after it (at the program's 60 frames a
# second; a slow build on a busy machine draws them over longer). Sound lights
# and scatters the particles at once, and their light gathers in the trail; in
# silence the trail gathers light only slowly, so in those frames the lit
# share grows by a fraction, not to three times. The frames are counted from
# the program's rate lines after its word that the sound came.
frames_with_sound() { awk '/^Audio: sound$/ { on = 1; next } on && /^FPS: / { n += $2 } END { print n + 0 }' "$log"; }
until (($(frames_with_sound) >= 120)); do
  (($(now_ms) - arrived < 120000)) || fail "the program drew no frames with the sound"
  kill -0 "$pid" 2>/dev/null || fail "the program ended early"
  nap 0.1
done
sound_lit=0
shot=0
while ((shot == 0)) || (($(frames_with_sound) < 180)); do
  shot=$((shot + 1))
  shoot "sound$shot"
  sound_lit=$(lit "$work/sound$shot.png")
  echo "sound shot $shot, $(($(now_ms) - arrived)) ms and some $(frames_with_sound) frames after the sound came: lit share $sound_lit"
  awk -v q="$quiet_lit" -v s="$sound_lit" 'BEGIN { exit !(s > 3 * q + 0.002) }' && break
done
if [[ -n "$keep" ]]; then mkdir -p "$keep" && cp "$work"/silence.png "$work/sound$shot.png" "$keep"/; fi
awk -v q="$quiet_lit" -v s="$sound_lit" 'BEGIN { exit !(s > 3 * q + 0.002) }' ||
  fail "sound does not light the grid (lit share $quiet_lit in silence, $sound_lit with sound)"

stop_program "$pid" "$log" || fail "the program did not end cleanly"
pid=
echo "e2e_powergrid: the sound lit the grid"
