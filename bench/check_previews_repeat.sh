#!/bin/sh
# The theme previews are the same pictures on every machine: the same themes
# rendered twice, once with the rasteriser's threads and once on the calling
# thread alone (so the two runs go at different speeds), give the same
# files, bit for bit. Two themes with a feedback trail and one with a glow.
#
#   check_previews_repeat.sh BENCH_FRAMES
bench=$1
work=$(mktemp -d /tmp/lumivex-previews-XXXXXX)
trap 'rm -rf "$work"' EXIT
render() {
  mkdir "$work/$1"
  env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$bench" --size 320x240 --frames 60 --no-scenes \
    --themes 0,52,78 --previews "$work/$1" >/dev/null || { echo "FAIL: the render failed"; exit 1; }
}
(unset LP_NUM_THREADS; render threads) || exit 1
(LP_NUM_THREADS=0; export LP_NUM_THREADS; render single) || exit 1
for n in 1 53 79; do
  cmp -s "$work/threads/preview$n.jpg" "$work/single/preview$n.jpg" ||
    { echo "FAIL: preview$n.jpg differs between two runs"; exit 1; }
done
echo PASS
