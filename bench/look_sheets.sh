#!/usr/bin/env bash
# Makes the look contact sheets: every theme after a few seconds of music at
# each level (bench_look), one sheet per level, each tile with the theme's
# mean brightness, its shares of white and black pixels and its detail
# (bench/FrameDetail.h) beside it. Figures out of range (more than half
# white, more than 95% black, a detail below 0.5) are printed in red.
#
#   bench/look_sheets.sh [--bin DIR] [--out DIR] [--size WxH] [--tile WxH]
#                        [--seconds S] [--seed S] [--themes all|i,j,...]
#                        [--levels dB,...] [--jobs N]
#
# Every theme at every level runs in a process of its own from the same seed,
# so nothing a theme leaves behind (the tables a theme file shares between its
# themes, the GL state, the driver's memory) reaches the figures of another:
# a theme's figures are the same alone, in a subset or in a full run. The
# clock is the benchmark's own, so they do not depend on the machine's speed
# either, and --jobs runs that many at once, each on an X server of its own.
#
# Writes OUT/sheet<level>.png, OUT/look.tsv (every figure) and the frames
# themselves in OUT/<level>/. Needs ImageMagick and Xvfb.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bin=build/bin
out=look
size=640x480
tile=320x240
seconds=3
seed=""
themes=all
levels=-30,-14,-8
jobs=1
usage="usage: $0 [--bin DIR] [--out DIR] [--size WxH] [--tile WxH] [--seconds S] [--seed S] [--themes all|i,j,...] [--levels dB,...] [--jobs N]"
while (($#)); do
  [[ $# -ge 2 ]] || { echo "$usage" >&2; exit 2; }
  case "$1" in
    --bin) bin=$2 ;;
    --out) out=$2 ;;
    --size) size=$2 ;;
    --tile) tile=$2 ;;
    --seconds) seconds=$2 ;;
    --seed) seed=$2 ;;
    --themes) themes=$2 ;;
    --levels) levels=$2 ;;
    --jobs) jobs=$2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift 2
done
[[ -x "$bin/bench_look" ]] || { echo "no $bin/bench_look: build the benchmarks first" >&2; exit 1; }
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }
command -v convert >/dev/null && command -v montage >/dev/null || { echo "ImageMagick is missing" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing" >&2; exit 1; }
bin=$(cd "$bin" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
[[ "$themes" == all ]] && themes=$(seq -s, 0 91)
IFS=, read -r -a theme_list <<<"$themes"
IFS=, read -r -a level_list <<<"$levels"

source bench/look_workers.sh

# One theme at one level, a bench_look process of its own.
look_at() {
  local level=$1 theme=$2 dir="$runs/$1.$2"
  "$bin/bench_look" --size "$size" --seconds "$seconds" ${seed:+--seed "$seed"} \
    --themes "$theme" --levels "$level" --out "$dir" >"$dir.log" 2>&1 ||
    echo "theme $theme at $level dB failed: see the log below" >&2
  [[ -s "$dir/look.tsv" ]] || cat "$dir.log" >&2
}
run_look_workers look_at

# The runs' lines and frames gathered in the order of the levels and themes.
echo -e "level\tindex\ttheme\tseconds\tmean\twhite\tblack\tdetail" >"$out/look.tsv"
for level in "${level_list[@]}"; do
  for theme in "${theme_list[@]}"; do
    dir="$runs/$level.$theme"
    [[ -s "$dir/look.tsv" ]] || continue
    tail -n +2 "$dir/look.tsv" >>"$out/look.tsv"
    for folder in "$dir"/*/; do
      mkdir -p "$out/$(basename "$folder")"
      mv "$folder"theme*.png "$out/$(basename "$folder")/"
    done
  done
done

tile_height=${tile#*x}
tiles=$(mktemp -d -p "$runs")
for level in $(tail -n +2 "$out/look.tsv" | cut -f1 | uniq); do
  n=0
  while IFS=$'\t' read -r row_level index name _ mean white black detail; do
    [[ "$row_level" == "$level" ]] || continue
    read -r white_colour black_colour detail_colour <<<"$(awk -v w="$white" -v b="$black" -v d="$detail" \
      'BEGIN { print (w > 0.5 ? "red" : "white"), (b > 0.95 ? "red" : "white"), (d < 0.5 ? "red" : "white") }')"
    text=$(awk -v m="$mean" -v w="$white" -v b="$black" -v d="$detail" \
      'BEGIN { printf "mean %.3f\nwhite %.1f%%\nblack %.1f%%\ndetail %.1f", m, 100 * w, 100 * b, d }')
    convert "$out/$level/theme$index.png" -resize "$tile!" \
      \( -size "150x$tile_height" xc:'#181818' -font DejaVu-Sans -pointsize 13 -fill '#ffd866' \
         -annotate +8+20 "$index $name" -fill white -annotate +8+44 "$(sed -n 1p <<<"$text")" \
         -fill "$white_colour" -annotate +8+64 "$(sed -n 2p <<<"$text")" \
         -fill "$black_colour" -annotate +8+84 "$(sed -n 3p <<<"$text")" \
         -fill "$detail_colour" -annotate +8+104 "$(sed -n 4p <<<"$text")" \) \
      +append "$tiles/$(printf %03d "$n").png"
    n=$((n + 1))
  done < <(tail -n +2 "$out/look.tsv")
  montage "$tiles"/*.png -tile 6x -geometry +3+3 -background '#404040' "$out/sheet$level.png"
  rm -f "$tiles"/*.png
  echo "$out/sheet$level.png: $n themes"
done
