#!/bin/sh
# Renders the theme browser's previews into the resource folder: each theme
# as it looks a while into a song, after three seconds of the look
# benchmark's music at the level streaming services bring music to, not in
# its first frames (trails, glows and particle clouds start from black).
# Some themes are taken otherwise, each at the moment and level where it
# shows its objects (the table `taken` below): PowerGrid's field and the
# Stargate's sphere grow for ten seconds; 64KStars, whose faint stars swell
# and fade with the beat and take a new colour every twelve seconds, is
# taken at 14, where they are out. At -14 dB Photons' flares, nGauge's
# waveform glows and StarDust's sparkles fill the screen with white, and
# Lumivex's stars and Radial3D's ribbon drown in a pale haze, so they are
# taken at quieter levels. MorphoChaos' tube, seen from inside, covers nine
# tenths of the screen with white by three seconds, so it is taken at one,
# while its green walls still show. SoundHammer's kicks throw the hammer and
# the torus thousands of units away, so it is taken in silence (-120 dB,
# which the audio feed stores as silence). The benchmark's clock and music
# are its own, so a render gives the same pictures on any machine and at any
# load; bench/check_previews.sh checks that none is blank and no two are
# alike.
#
#   make_previews.sh BENCH_LOOK RESOURCE_FOLDER [THEMES]
#
# THEMES, a comma-separated list of theme indices, renders only those.
# Each theme of the table has a process of its own and the others are dealt
# to eight processes (theme i to process i % 8); they run side by side on
# one private X server, so no window shows on the user's desktop, each with
# one rasteriser thread unless LP_NUM_THREADS says otherwise. The deal is
# the same whatever the machine's cores, and so are the pictures. A machine
# without Xvfb, or where the render fails, builds on without previews: the
# browser keeps each cell's title and place without a picture.
bench=$1
folder=$2
wanted=" $(echo "${3:-$(seq -s, 0 91)}" | tr , ' ') "
seconds=3
level=-14
# theme:seconds:level for the themes taken otherwise.
taken="0:10:-14 60:10:-14 78:14:-14 6:3:-30 10:1:-14 15:3:-120 24:3:-30 42:3:-30 66:3:-40 75:1:-40"
processes=8
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "make_previews: no Xvfb; the theme previews are left out" >&2
  exit 0
fi
work=$(mktemp -d /tmp/lumivex-previews-XXXXXX)
Xvfb -displayfd 3 -screen 0 640x480x24 +extension GLX -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
while [ ! -s "$work/display" ]; do
  if ! kill -0 $server 2>/dev/null; then
    echo "make_previews: the X server did not start; the theme previews are left out" >&2
    exit 0
  fi
  sleep 0.1
done
DISPLAY=:$(cat "$work/display")
export DISPLAY LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy LUMIVEX_HEADLESS_ALERTS=1 LP_NUM_THREADS=${LP_NUM_THREADS-0}

# Renders the comma-separated themes after the given seconds at the given
# level; notes them in $work/failed when it fails.
render() {
  "$bench" --size 320x240 --seconds "$2" --levels "$3" --themes "$1" --previews "$folder" >/dev/null 2>&1 ||
    echo "$1" >>"$work/failed"
}
pids=""
for entry in $taken; do
  theme=${entry%%:*}
  rest=${entry#*:}
  case "$wanted" in *" $theme "*) ;; *) continue ;; esac
  render "$theme" "${rest%%:*}" "${rest#*:}" &
  pids="$pids $!"
done
taken_themes=" $(echo "$taken" | sed 's/:[^ ]*//g') "
k=0
while [ $k -lt $processes ]; do
  themes=$(seq 0 91 | awk -v taken="$taken_themes" -v wanted="$wanted" -v k=$k -v n=$processes \
    'index(taken, " " $1 " ") == 0 && index(wanted, " " $1 " ") > 0 && $1 % n == k' | paste -sd, -)
  k=$((k + 1))
  [ -n "$themes" ] || continue
  render "$themes" $seconds $level &
  pids="$pids $!"
done
for pid in $pids; do wait $pid; done
if [ -s "$work/failed" ]; then
  echo "make_previews: some themes could not be rendered; the previews made so far are kept" >&2
fi
exit 0
