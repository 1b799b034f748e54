#!/usr/bin/env bash
# End to end: the real program starts on PowerGrid (theme 0, the start theme
# of the default settings) under its own X server, with SDL's disk audio
# driver feeding first silence and then a mix of tones and noise through the
# real capture path. A screenshot of the display is taken in each case; the
# frame with sound must differ clearly from the silent one in brightness and
# in shape. Both screenshots come from one run: the file holds silence, then
# sound, and both are taken within the theme's first colour period (PowerGrid
# draws a new random colour every 12 s), so the colour cannot decide the result.
#
# Usage: e2e_powergrid.sh <bin folder> [folder to keep the screenshots in]
set -euo pipefail
bin=${1:?usage: e2e_powergrid.sh <bin folder> [screenshot folder]}
keep=${2:-}
program="$bin/lumivex"
[[ -x "$program" ]] || { echo "no program at $program"; exit 1; }
for tool in Xvfb import convert perl; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own, so the screenshot holds nothing but the program.
display=
for n in $(seq 140 180); do
  [[ -e /tmp/.X$n-lock ]] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp +extension GLX >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  sleep 1
  if kill -0 "$xvfb_pid" 2>/dev/null; then display=":$n"; break; fi
  xvfb_pid=
done
[[ -n "$display" ]] || { echo "no X server could start"; exit 1; }

# The capture asks for 48 kHz, two interleaved float channels: 7 s of silence,
# then 30 s of sound.
quiet_frames=$((48000 * 7))
frames=$((48000 * 30))
perl -e 'print pack("f<", 0) x (2 * $ARGV[0])' "$quiet_frames" >"$work/signal.raw"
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
' "$frames" >>"$work/signal.raw"

# Runs the program on the audio file and takes a screenshot in the silence
# and one in the sound that follows it.
home="$work/home"
mkdir -p "$home/config"
env -i PATH="$PATH" HOME="$home" XDG_CONFIG_HOME="$home/config" DISPLAY="$display" \
  LIBGL_ALWAYS_SOFTWARE=1 LUMIVEX_HEADLESS_ALERTS=1 \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN="$work/signal.raw" \
  "$program" >"$work/program.log" 2>&1 &
pid=$!
shoot() {
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the program ended early:"; cat "$work/program.log"; exit 1
  fi
  DISPLAY="$display" import -window root "$work/$1.png"
}
sleep 6
shoot silence
sleep 5
shoot sound
kill "$pid"
wait "$pid" 2>/dev/null || true

if [[ -n "$keep" ]]; then mkdir -p "$keep" && cp "$work"/silence.png "$work"/sound.png "$keep"/; fi

mean() { convert "$1" -colorspace gray -format '%[fx:mean]' info:; }
lit() { convert "$1" -colorspace gray -threshold 25% -format '%[fx:mean]' info:; }
quiet_mean=$(mean "$work/silence.png")
sound_mean=$(mean "$work/sound.png")
quiet_lit=$(lit "$work/silence.png")
sound_lit=$(lit "$work/sound.png")
# The share of pixels that differ by more than a tenth between the two.
changed=$(convert "$work/silence.png" "$work/sound.png" -compose difference -composite \
  -colorspace gray -threshold 10% -format '%[fx:mean]' info:)
echo "mean brightness: silence $quiet_mean, sound $sound_mean"
echo "lit share: silence $quiet_lit, sound $sound_lit; pixels changed: $changed"

fail=0
# Silence still shows the dim resting grid; sound lights it up and lifts it.
awk -v q="$quiet_mean" 'BEGIN { exit !(q > 0.002) }' || { echo "FAIL: the silent frame is black"; fail=1; }
# How far the grid has ramped in by the screenshot depends on the frame rate the
# machine manages, so the margins leave room for a loaded machine.
awk -v q="$quiet_mean" -v s="$sound_mean" 'BEGIN { exit !(s > 1.25 * q && s - q > 0.02) }' ||
  { echo "FAIL: sound does not brighten the frame clearly"; fail=1; }
awk -v q="$quiet_lit" -v s="$sound_lit" 'BEGIN { exit !(s > 1.3 * q) }' ||
  { echo "FAIL: sound does not light more of the grid"; fail=1; }
awk -v c="$changed" 'BEGIN { exit !(c > 0.02) }' || { echo "FAIL: sound does not change the frame's shape"; fail=1; }
exit $fail
