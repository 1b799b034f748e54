#!/usr/bin/env bash
# Runs each fuzz target for a bounded time. The corpus each target grows is
# kept in the fuzz build folder and fed back on the next run, beside a few
# seed files made here; the seed of the random generator changes each run
# (set LUMIVEX_FUZZ_SEED to repeat one). A crashing input is kept in the build
# folder too, and its path and the command that replays it are printed.
# Usage: fuzz/run.sh <fuzz build folder> <generated resource folder>
set -euo pipefail
build="$(cd "$1" && pwd)"
resources="$2"
# The image decoder is the slower target by far: each input goes through the
# whole image library, so it gets the longer share of the time.
seconds="${LUMIVEX_FUZZ_SECONDS:-20}"
image_seconds="${LUMIVEX_FUZZ_IMAGE_SECONDS:-90}"
seed="${LUMIVEX_FUZZ_SEED:-$(( $(date +%s) % 2147483647 + 1 ))}"
for tool in convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
seeds="$(mktemp -d)"
trap 'rm -rf "$seeds"' EXIT

mkdir -p "$seeds/fonts" "$seeds/images" "$seeds/gfx" "$seeds/3ds" "$seeds/obj"
cp "$resources"/*.fnt "$seeds/fonts/"
# The generated models and importer samples, when there are any, and one
# small file of each model format made here.
cp "$resources"/*.gfx "$seeds/gfx/" 2>/dev/null || true
cp "$resources"/*.3ds "$seeds/3ds/" 2>/dev/null || true
cp "$resources"/*.obj "$seeds/obj/" 2>/dev/null || true
printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\nv 2 0 0\nf -1 -2 -3 -4\n' >"$seeds/obj/seed.obj"
# main > editor > object "o" > mesh > three vertices and one face
one='\x00\x00\x80\x3f' zero='\x00\x00\x00\x00'
printf "\x4d\x4d\x56\x00\x00\x00\x3d\x3d\x50\x00\x00\x00\x00\x40\x4a\x00\x00\x00o\x00\x00\x41\x42\x00\x00\x00\
\x10\x41\x2c\x00\x00\x00\x03\x00$zero$zero$zero$one$zero$zero$zero$one$zero\
\x20\x41\x10\x00\x00\x00\x01\x00\x00\x00\x01\x00\x02\x00\x00\x00" >"$seeds/3ds/seed.3ds"
# The same triangle with a face list before it of two faces whose second
# one a material list names: the second face list takes its place.
printf "\x4d\x4d\x79\x00\x00\x00\x3d\x3d\x73\x00\x00\x00\x00\x40\x6d\x00\x00\x00o\x00\x00\x41\x65\x00\x00\x00\
\x10\x41\x2c\x00\x00\x00\x03\x00$zero$zero$zero$one$zero$zero$zero$one$zero\
\x20\x41\x23\x00\x00\x00\x02\x00\x00\x00\x01\x00\x02\x00\x00\x00\x02\x00\x01\x00\x00\x00\x00\x00\
\x30\x41\x0b\x00\x00\x00\x00\x01\x00\x01\x00\
\x20\x41\x10\x00\x00\x00\x01\x00\x00\x00\x01\x00\x02\x00\x00\x00" >"$seeds/3ds/faces-twice.3ds"
# The same triangles as another program writes them, chunks and forms the
# readers skip included.
if command -v assimp >/dev/null; then
  assimp export "$seeds/obj/seed.obj" "$seeds/3ds/assimp.3ds" >/dev/null 2>&1 || true
  assimp export "$seeds/obj/seed.obj" "$seeds/obj/assimp.obj" >/dev/null 2>&1 || true
  rm -f "$seeds/obj/assimp.mtl"
fi
# A few tiny pictures in the layouts the decoder converts.
convert -size 8x8 gradient:red-blue "$seeds/images/rgb.png"
convert -size 8x8 gradient:red-blue -colors 16 "$seeds/images/palette.gif"
convert -size 8x8 gradient: -depth 16 "$seeds/images/grey16.png"
convert -size 8x8 gradient:red-blue -depth 16 "$seeds/images/rgb48.png"
convert -size 8x8 gradient: -monochrome "$seeds/images/mono.bmp"
convert -size 8x8 gradient:red-blue -type PaletteAlpha -alpha set "$seeds/images/alpha.png"
convert -size 8x8 gradient:red-blue "$seeds/images/picture.tga"
convert -size 8x8 gradient:red-blue -quality 50 "$seeds/images/picture.jpg"
convert -size 8x8 gradient: "$seeds/images/grey.pgm"
# The image library chooses its reader by the bytes, whatever a file is
# called, so a picture the user chose may reach any of its readers: one small
# file of every format it reads. Those no converter here writes (OpenEXR,
# JPEG XR) are kept in fuzz/seeds, with the DDS that made its reader throw,
# the GIF whose header claimed 32768 x 8192 pixels in 35 bytes and the XPM
# whose 300-character colour name overran its reader's buffer. The
# formats it knows only by a file's name (Dr. Halo CUT, WBMP, Kodak PCD,
# camera raw) cannot be told from an input's bytes.
for format in ico jng pbm pcx ras tif psd xbm xpm dds hdr j2k jp2 pfm pict webp mng; do
  convert -size 8x8 gradient:red-blue "$seeds/images/picture.$format"
done
convert -size 8x8 gradient:red-blue BMP3:"$seeds/images/picture.bmp"
convert -size 8x8 gradient:red-blue -depth 8 -compress RLE "$seeds/images/picture.sgi"
convert -size 8x8 gradient:red-blue -compress none "$seeds/images/plain.ppm"
convert -size 8x8 gradient:red-blue -define dds:compression=dxt1 "$seeds/images/dxt1.dds"
convert -size 8x8 gradient:red-blue -define dds:compression=none "$seeds/images/rgb.dds"
convert -size 8x8 gradient:red-blue -compress lzw "$seeds/images/lzw.tif"
# The layouts and codings the issue's files took the readers through: raw
# any-maps, 16 bits a channel, a progressive JPEG, a lossless WebP, an RLE
# bitmap and an icon holding a PNG.
convert -size 8x8 gradient:red-blue "$seeds/images/raw.ppm"
convert -size 8x8 gradient: -depth 16 "$seeds/images/grey16.pgm"
convert -size 8x8 gradient:red-blue -depth 16 -alpha set -compress zip "$seeds/images/rgba16.tif"
convert -size 8x8 gradient:red-blue -interlace JPEG "$seeds/images/progressive.jpg"
convert -size 8x8 gradient:red-blue -define webp:lossless=true "$seeds/images/lossless.webp"
convert -size 8x8 gradient:red-blue -colors 16 -compress RLE BMP3:"$seeds/images/rle8.bmp"
convert -size 16x16 gradient:red-blue PNG32:"$seeds/images/icon.png"
python3 - "$seeds/images/icon.png" "$seeds/images/png.ico" <<'PY'
import struct, sys
png = open(sys.argv[1], "rb").read()
entry = struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, len(png), 22)
open(sys.argv[2], "wb").write(struct.pack("<HHH", 0, 1, 1) + entry + png)
PY
rm "$seeds/images/icon.png"
# A Koala picture is its load address and three fixed blocks, 10003 bytes
# (cut to the inputs' largest length); an ILBM picture is a FORM of a header,
# a palette and its rows by bit plane.
{ printf '\x00\x60'; head -c 10001 /dev/zero | tr '\0' '\125'; } >"$seeds/images/picture.koa"
printf 'FORM\x00\x00\x00\x46ILBMBMHD\x00\x00\x00\x14\x00\x08\x00\x08\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x0a\x0b\x00\x08\x00\x08CMAP\x00\x00\x00\x06\x00\x00\x00\xff\xff\xffBODY\x00\x00\x00\x10\xf0\x0f\xf0\x0f\xf0\x0f\xf0\x0f\x0f\xf0\x0f\xf0\x0f\xf0\x0f\xf0' >"$seeds/images/picture.iff"
cp "$(dirname "$0")"/seeds/images/* "$seeds/images/"

# An image may declare any size the decoder lets through from its header (up
# to 256 megapixels), or any size at all in a format whose header the image
# library cannot read alone, and the library allocates what it declares
# before it finds the file short: a 60-byte file can ask for 1 GB or more. A
# real machine grants that (and the decoder then refuses the file); here a
# single allocation above 1 GB fails as it would on a small machine, so the
# fuzzer goes on to look for memory errors and undefined behaviour in what we
# do with the result, while a total beyond the RSS limit still counts.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1:max_allocation_size_mb=1024"
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp:print_suppressions=0"
echo "fuzzing with seed $seed"
# Each target runs on one core, so they run side by side; each keeps its own
# budget, and their reports follow in the targets' order once all are done.
fuzz_target() {
  local program="$1" kind="$2" budget="$3"
  local corpus="$build/fuzz-corpus/$program" artifacts="$build/fuzz-artifacts/$program"
  local log="$build/fuzz-artifacts/$program.log"
  # New inputs go into the first folder, the kept corpus; the seeds are only read.
  # What the readers print (a refused picture's line) goes into the log too.
  # An image that declares a huge size takes seconds to decode under the
  # sanitizers on a busy machine, so only a minute counts as a hang.
  "$build/fuzz/$program" "$corpus" "$seeds/$kind" -seed="$seed" -max_total_time="$budget" -timeout=60 \
    -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1
}
targets=(fuzz_font_blocks:fonts:$seconds fuzz_image_file:images:$image_seconds
  fuzz_model_cache:gfx:$seconds fuzz_model_3ds:3ds:$seconds fuzz_model_obj:obj:$seconds)
pids=()
for target in "${targets[@]}"; do
  IFS=: read -r program kind budget <<<"$target"
  mkdir -p "$build/fuzz-corpus/$program" "$build/fuzz-artifacts/$program"
  echo "-- $program for $budget s (corpus $build/fuzz-corpus/$program:" \
    "$(find "$build/fuzz-corpus/$program" -type f | wc -l) inputs kept)"
  fuzz_target "$program" "$kind" "$budget" &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  IFS=: read -r program _ _ <<<"${targets[$i]}"
  log="$build/fuzz-artifacts/$program.log"
  if ! wait "${pids[$i]}"; then
    tail -60 "$log"
    echo "FAIL: $program found a fault (seed $seed); the log is $log"
    sed -n 's/.*Test unit written to //p' "$log" | while read -r found; do
      echo "kept input: $found"
      echo "  replay: $build/fuzz/$program $found"
    done
    status=1
  else
    echo "-- $program"
    grep -E '^(stat::number_of_executed_units|Done)' "$log" || true
  fi
done
exit $status
