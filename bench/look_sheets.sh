#!/usr/bin/env bash
# Makes the look contact sheets: every theme after a few seconds of music at
# each level (bench_look), one sheet per level, each tile with the theme's
# mean brightness and its shares of white and black pixels beside it. Figures
# out of range (more than half white, more than 95% black) are printed in red.
#
#   bench/look_sheets.sh [--bin DIR] [--out DIR] [--size WxH] [--tile WxH]
#                        [--seconds S] [--themes all|i,j,...] [--levels dB,...]
#
# Writes OUT/sheet<level>.png, OUT/look.tsv (every figure) and the frames
# themselves in OUT/<level>/. Needs ImageMagick and Xvfb; the X server is one
# of the script's own.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bin=build/bin
out=look
size=640x480
tile=320x240
seconds=3
themes=all
levels=-30,-14,-8
usage="usage: $0 [--bin DIR] [--out DIR] [--size WxH] [--tile WxH] [--seconds S] [--themes all|i,j,...] [--levels dB,...]"
while (($#)); do
  [[ $# -ge 2 ]] || { echo "$usage" >&2; exit 2; }
  case "$1" in
    --bin) bin=$2 ;;
    --out) out=$2 ;;
    --size) size=$2 ;;
    --tile) tile=$2 ;;
    --seconds) seconds=$2 ;;
    --themes) themes=$2 ;;
    --levels) levels=$2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift 2
done
[[ -x "$bin/bench_look" ]] || { echo "no $bin/bench_look: build the benchmarks first" >&2; exit 1; }
command -v convert >/dev/null && command -v montage >/dev/null || { echo "ImageMagick is missing" >&2; exit 1; }
mkdir -p "$out"

xvfb-run -a -s "-screen 0 1920x1200x24 +extension GLX -nolisten tcp" \
  env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy LUMIVEX_HEADLESS_ALERTS=1 \
  "$bin/bench_look" --size "$size" --seconds "$seconds" --themes "$themes" --levels "$levels" --out "$out"

tile_height=${tile#*x}
tiles=$(mktemp -d)
trap 'rm -rf "$tiles"' EXIT
for level in $(tail -n +2 "$out/look.tsv" | cut -f1 | uniq); do
  n=0
  while IFS=$'\t' read -r row_level index name mean white black; do
    [[ "$row_level" == "$level" ]] || continue
    read -r white_colour black_colour <<<"$(awk -v w="$white" -v b="$black" \
      'BEGIN { print (w > 0.5 ? "red" : "white"), (b > 0.95 ? "red" : "white") }')"
    text=$(awk -v m="$mean" -v w="$white" -v b="$black" \
      'BEGIN { printf "mean %.3f\nwhite %.1f%%\nblack %.1f%%", m, 100 * w, 100 * b }')
    convert "$out/$level/theme$index.png" -resize "$tile!" \
      \( -size "150x$tile_height" xc:'#181818' -font DejaVu-Sans -pointsize 13 -fill '#ffd866' \
         -annotate +8+20 "$index $name" -fill white -annotate +8+44 "$(sed -n 1p <<<"$text")" \
         -fill "$white_colour" -annotate +8+64 "$(sed -n 2p <<<"$text")" \
         -fill "$black_colour" -annotate +8+84 "$(sed -n 3p <<<"$text")" \) \
      +append "$tiles/$(printf %03d "$n").png"
    n=$((n + 1))
  done < <(tail -n +2 "$out/look.tsv")
  montage "$tiles"/*.png -tile 6x -geometry +3+3 -background '#404040' "$out/sheet$level.png"
  rm -f "$tiles"/*.png
  echo "$out/sheet$level.png: $n themes"
done
