#!/usr/bin/env bash
# Runs each fuzz target for a bounded time from a small corpus made here.
# Usage: fuzz/run.sh <fuzz build folder> <generated resource folder>
set -euo pipefail
build="$1"
resources="$2"
seconds="${LUMIVEX_FUZZ_SECONDS:-20}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/fonts" "$work/images" "$work/gfx" "$work/3ds" "$work/obj"
cp "$resources"/*.fnt "$work/fonts/"
# The generated models and importer samples, when there are any, and one
# small file of each model format made here.
cp "$resources"/*.gfx "$work/gfx/" 2>/dev/null || true
cp "$resources"/*.3ds "$work/3ds/" 2>/dev/null || true
cp "$resources"/*.obj "$work/obj/" 2>/dev/null || true
printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\nv 2 0 0\nf -1 -2 -3 -4\n' >"$work/obj/seed.obj"
# main > editor > object "o" > mesh > three vertices and one face
one='\x00\x00\x80\x3f' zero='\x00\x00\x00\x00'
printf "\x4d\x4d\x56\x00\x00\x00\x3d\x3d\x50\x00\x00\x00\x00\x40\x4a\x00\x00\x00o\x00\x00\x41\x42\x00\x00\x00\
\x10\x41\x2c\x00\x00\x00\x03\x00$zero$zero$zero$one$zero$zero$zero$one$zero\
\x20\x41\x10\x00\x00\x00\x01\x00\x00\x00\x01\x00\x02\x00\x00\x00" >"$work/3ds/seed.3ds"
# The same triangles as another program writes them, chunks and forms the
# readers skip included.
if command -v assimp >/dev/null; then
  assimp export "$work/obj/seed.obj" "$work/3ds/assimp.3ds" >/dev/null 2>&1 || true
  assimp export "$work/obj/seed.obj" "$work/obj/assimp.obj" >/dev/null 2>&1 || true
  rm -f "$work/obj/assimp.mtl"
fi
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
for target in fuzz_font_blocks:fonts fuzz_image_file:images fuzz_model_cache:gfx fuzz_model_3ds:3ds \
    fuzz_model_obj:obj; do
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
