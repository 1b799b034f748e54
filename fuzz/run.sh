#!/usr/bin/env bash
# Runs each fuzz target for a bounded time from a small corpus made here.
# Usage: fuzz/run.sh <fuzz build folder> <generated resource folder>
set -euo pipefail
build="$1"
resources="$2"
seconds="${LUMIVEX_FUZZ_SECONDS:-20}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/fonts" "$work/images"
cp "$resources"/*.fnt "$work/fonts/"
# A few tiny pictures in the layouts the decoder converts.
convert -size 8x8 gradient:red-blue "$work/images/rgb.png"
convert -size 8x8 gradient:red-blue -colors 16 "$work/images/palette.gif"
convert -size 8x8 gradient: -depth 16 "$work/images/grey16.png"
convert -size 8x8 gradient:red-blue -depth 16 "$work/images/rgb48.png"
convert -size 8x8 gradient: -monochrome "$work/images/mono.bmp"
convert -size 8x8 gradient:red-blue -type PaletteAlpha -alpha set "$work/images/alpha.png"
convert -size 8x8 gradient:red-blue "$work/images/picture.tga"
convert -size 8x8 gradient:red-blue -quality 50 "$work/images/picture.jpg"
convert -size 8x8 gradient: "$work/images/grey.pgm"

status=0
for target in fuzz_font_blocks:fonts fuzz_image_file:images; do
  program="${target%%:*}"
  corpus="$work/${target##*:}"
  echo "-- $program for ${seconds} s"
  mkdir -p "$work/artifacts-$program"
  if ! "$build/fuzz/$program" "$corpus" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=8192 -print_final_stats=1 -artifact_prefix="$work/artifacts-$program/" 2>"$work/$program.log"; then
    tail -60 "$work/$program.log"
    status=1
  else
    grep -E '^(stat::number_of_executed_units|Done)' "$work/$program.log" || true
  fi
done
exit $status
