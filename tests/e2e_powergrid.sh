#!/usr/bin/env bash
# End to end: the real program starts on PowerGrid (theme 0, the start theme
# of the default settings) under its own X server, with SDL's disk audio
# driver feeding first silence and then a mix of tones and noise through the
# real capture path.
#
# The program says when the waveform the themes read starts to move
# (LUMIVEX_LOG_AUDIO), so the run knows that the sound came through capture,
# feed and scheduler, and when; what the theme made of it is read from its
# particles (LUMIVEX_LOG_SCENE): in silence the 32 x 32 grid lies flat at
# alpha 0.2, as the theme's rule gives it, and with sound it is lifted and
# lit. A shot of each shows that the grid is drawn, dim at rest and with lit
# particles in the sound.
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
# The silence ends when the script says, not at a fixed place in a file, so a
# slow start (the remote panel closing late on a busy machine) cannot let the
# sound in before the silence is seen.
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
  LIBGL_ALWAYS_SOFTWARE=1 LUMIVEX_HEADLESS_ALERTS=1 LUMIVEX_LOG_AUDIO=1 LUMIVEX_LOG_THEMES=1 LUMIVEX_LOG_FPS=1 LUMIVEX_LOG_SCENE=1 \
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

# The first audio line comes with the first scheduler tick, when the capture
# has just started.
wait_for_line "$log" '^Audio: silence$' 120 "$pid" || fail "the program never reported its audio state"
# The remote panel shows at launch; the shots are of the whole screen, so it
# is closed first.
DISPLAY="$display" close_remote_panel "$pid" "$bin" || fail "the remote panel could not be closed"
[[ "$(grep -m1 '^Theme: ' "$log")" == "Theme: 0 PowerGrid" ]] || fail "the program did not start on PowerGrid"

# What the theme made of the sound is read from its own particles, which the
# program prints once a second: a picture cannot tell it, since the camera
# drifts round and through the grid and changes the share of lit pixels as
# much as the sound does (from 0.02 to 0.3 in silence alone, seen here).
scene_lines() { count_matching "$log" '^Scene: '; }
last_scene() { grep '^Scene: ' "$log" | tail -1; }
# wait_for_scenes <count>: until the program has printed that many more
# scene lines than now.
wait_for_scenes() {
  local until_count=$(($(scene_lines) + $1)) deadline=$((SECONDS + 120))
  while (($(scene_lines) < until_count)); do
    ((SECONDS < deadline)) || fail "the program printed no scene line for two minutes"
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    nap 0.1
  done
}
# scene_field <line> <name>: the value after that word (the first one).
scene_field() { awk -v name="$2" '{ for (i = 1; i < NF; i++) if ($i == name) { print $(i + 1); exit } }' <<<"$1"; }
scene_alpha_high() { awk '{ print $NF }' <<<"$1"; }

# frames_drawn: the frames the program has presented so far, from its rate
# lines.
frames_drawn() { awk '/^FPS: / { n += $2 } END { print n + 0 }' "$log"; }

# Silence: the shot once the grid has had 150 frames to fill its live set
# and gather its trail (a slow build on a busy machine draws them over
# longer), and two scene lines after the panel went. In silence every
# particle lies on the ground plane at alpha 0.2.
deadline=$((SECONDS + 300))
until (($(frames_drawn) >= 150)); do
  ((SECONDS < deadline)) || fail "the program drew fewer than 150 frames in five minutes"
  kill -0 "$pid" 2>/dev/null || fail "the program ended early"
  nap 0.1
done
wait_for_scenes 2
shoot silence
quiet_scene=$(last_scene)
grep -q '^Audio: sound$' "$log" && fail "the program heard sound in the silence"
echo "silence: $quiet_scene"
# The grid's live set grows from the front of its 1,024 particles over its
# first seconds.
(($(scene_field "$quiet_scene" particles) > 0)) || fail "the grid holds no live particle: $quiet_scene"
[[ "$(scene_field "$quiet_scene" height)" == 0.000 && "$(scene_field "$quiet_scene" alpha)" == 0.200 &&
  "$(scene_alpha_high "$quiet_scene")" == 0.200 ]] || fail "the grid is not at rest in the silence: $quiet_scene"
quiet_mean=$(mean "$work/silence.png")
echo "silence shot: mean brightness $quiet_mean"
# Silence still shows the dim resting grid.
awk -v q="$quiet_mean" 'BEGIN { exit !(q > 0.002) }' || fail "the silent frame is black"

: > "$work/sound.on"
wait_for_line "$log" '^Audio: sound$' 60 "$pid" || fail "the sound never reached the themes"
# The first scene line after the sound came may hold a frame read half in
# silence; the second is all sound.
wait_for_scenes 2
shoot sound
loud_scene=$(last_scene)
echo "sound: $loud_scene"
# The tones and noise lift the particles off the plane (4 to 5 units on
# average in a frame, seen here; a sample of 0.15 lifts one by 38), and the
# spectrum's values, which run into the hundreds either way, spread the
# alphas far beyond 0 and 1.
awk -v h="$(scene_field "$loud_scene" height)" -v lo="$(scene_field "$loud_scene" alpha)" \
  -v hi="$(scene_alpha_high "$loud_scene")" 'BEGIN { exit !(h > 0.5 && hi - lo > 1) }' ||
  fail "the sound neither lifts nor lights the grid: $loud_scene"
loud_mean=$(mean "$work/sound.png")
loud_lit=$(lit "$work/sound.png")
echo "sound shot: mean brightness $loud_mean, lit share $loud_lit"
if [[ -n "$keep" ]]; then mkdir -p "$keep" && cp "$work"/silence.png "$work/sound.png" "$keep"/; fi
# The lit particles show: a share of the picture past half brightness.
awk -v s="$loud_lit" 'BEGIN { exit !(s > 0.005) }' || fail "the grid does not show with sound (lit share $loud_lit)"

stop_program "$pid" "$log" || fail "the program did not end cleanly"
pid=
echo "e2e_powergrid: the sound lifted and lit the grid"
