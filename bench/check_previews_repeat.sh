#!/bin/sh
# The theme previews are the same pictures on every machine, and each shows
# its theme's look rather than the black it starts from: the build's own
# script renders the same themes twice, once with four rasteriser threads and
# once on the calling thread alone (so the two runs go at different speeds),
# and the two give the same files and the same table, bit for bit, none of
# them without the detail bench/check_previews.sh asks for. zySpectrum has a
# feedback trail and a glow and starts black, the Stargate's sphere takes
# seconds to grow, and 64KStars' stars are faint for most of a bar.
#
#   check_previews_repeat.sh BENCH_LOOK
bench=$1
script="$(dirname "$0")/../tools/make_previews.sh"
work=$(mktemp -d /tmp/lumivex-previews-XXXXXX)
trap 'rm -rf "$work"' EXIT
render() {
  mkdir "$work/$1"
  LP_NUM_THREADS=$2 sh "$script" "$bench" "$work/$1" 52,60,78 >/dev/null 2>&1
}
render threads 4 &
render single 0 &
wait
for n in 53 61 79; do
  for run in threads single; do
    [ -s "$work/$run/preview$n.jpg" ] || { echo "FAIL: the $run run made no preview$n.jpg"; exit 1; }
  done
  cmp -s "$work/threads/preview$n.jpg" "$work/single/preview$n.jpg" ||
    { echo "FAIL: preview$n.jpg differs between two runs"; exit 1; }
  detail=$(awk -F '\t' -v t=$((n - 1)) 'NR > 1 && $1 == t { print $6 }' "$work/single/previews.tsv")
  awk -v d="$detail" 'BEGIN { exit !(d != "" && d + 0 >= 0.5) }' ||
    { echo "FAIL: preview$n.jpg shows next to nothing (detail ${detail:-missing})"; exit 1; }
done
cmp -s "$work/threads/previews.tsv" "$work/single/previews.tsv" ||
  { echo "FAIL: previews.tsv differs between two runs"; exit 1; }
echo PASS
