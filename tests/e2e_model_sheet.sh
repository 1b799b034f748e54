#!/usr/bin/env bash
# The model sheet on a display of its own, over a copy of the generated
# resource folder (imports write their caches beside the imported files):
#   1. the whole library is drawn into one PNG, every model in its tile, and
#      every model gets its line of parts, vertices and triangles, the import
#      samples included;
#   2. named models and files are drawn alone; a damaged cache file and a
#      missing name are refused with a reason, and the status says so.
#
#   e2e_model_sheet.sh <bin folder>
set -euo pipefail
bin="$(cd "${1:?usage: e2e_model_sheet.sh <bin folder>}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
sheet="$bin/../tools/model_sheet"
work="$(mktemp -d /tmp/lumivex-e2e-sheet-XXXXXX)"
xvfb_pid=""

cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [[ -f "$work/out.txt" ]] && { echo "--- output"; cat "$work/out.txt"; }
  exit 1
}

# tile_expect <sheet> <tile> <columns> <count> <R G B> <test> <what>: every
# one of the first count tiles' shares of pixels unlike R G B passes test.
tile_expect() {
  convert "$1" "ppm:$work/sheet.ppm" || fail "the sheet cannot be read back"
  python3 "$here/support/tile_shares.py" "$work/sheet.ppm" "$2" "$3" "$4" 32 "$5" "$6" "$7" > "$work/shares.txt"
  [[ "$(wc -l < "$work/shares.txt")" == "$4" ]] || fail "no shares for $4 tiles"
  awk "!(\$2 $8) {print; bad = 1} END {exit bad}" "$work/shares.txt" || fail "$9"
}

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset +extension GLX 2>/dev/null & echo "pid $!"; wait)
read -r _ xvfb_pid <&3
read -r display_number <&3
export DISPLAY=":$display_number" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy LUMIVEX_HEADLESS_ALERTS=1
# Leaks are the unit tests' business (see e2e_startup.sh).
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"

cp -r "$bin/Contents/Resources" "$work/res"
rm -f "$work/res/crate.gfx" "$work/res/gem.gfx"

# 1. The whole library.
"$sheet" --resources "$work/res" -o "$work/all.png" > "$work/out.txt" 2>&1 || fail "the library run failed"
for name in cube plane plane2 grid floor tube sphere sphere2 cursor chain ship elektro hammer torus \
            cdbottom cdtop cddisk ast1 skydome hedra hexa; do
  grep -Eq "^$name: 1 part, [0-9]+ vertices, [0-9]+ triangles \\($name\\.gfx\\)\$" "$work/out.txt" \
    || fail "no line for $name"
done
grep -q '^crate: 1 part, 24 vertices, 12 triangles (crate.3ds)$' "$work/out.txt" || fail "the 3DS sample"
grep -q '^gem: 2 parts, 10 vertices, 10 triangles (gem.obj)$' "$work/out.txt" || fail "the OBJ sample"
[[ -f "$work/res/crate.gfx" ]] || fail "the 3DS import wrote no cache"
[[ "$(head -c 8 "$work/all.png" | od -An -tx1 | tr -d ' \n')" == "89504e470d0a1a0a" ]] || fail "no PNG written"
# Every model's tile, six to a row of 256 pixels, shows more than its grey
# background (the thinnest, the chain, covers about 1% of its tile).
models="$(grep -Ec '^[^ ]+: [0-9]+ parts?, ' "$work/out.txt")"
[[ "$models" == 23 ]] || fail "$models models listed, not 23"
tile_expect "$work/all.png" 256 6 "$models" 41 43 51 "> 0.005" "a model's tile shows its background alone"

# 2. Chosen models and files, two of them refused.
head -c 60 "$work/res/cube.gfx" > "$work/broken.gfx"
status=0
"$sheet" --resources "$work/res" --tile 128 -o "$work/some.png" ship "$work/broken.gfx" nosuch "$work/res/gem.obj" \
  > "$work/out.txt" 2>&1 || status=$?
[[ "$status" == 1 ]] || fail "refusals should end with status 1, not $status"
grep -q '^ship: 1 part, ' "$work/out.txt" || fail "the named model"
grep -q "^$work/broken.gfx: refused: damaged or not a model file (broken.gfx)\$" "$work/out.txt" || fail "the damaged file"
grep -q '^nosuch: refused: no nosuch.gfx, .3ds or .obj in ' "$work/out.txt" || fail "the missing name"
grep -q "^$work/res/gem.obj: 2 parts, " "$work/out.txt" || fail "the file by its path"
[[ -s "$work/some.png" ]] || fail "no sheet for the chosen models"
# Four tiles in a row: ship and gem drawn; the refused two left as the
# sheet's darker ground, with their labels below.
tile_expect "$work/some.png" 128 4 4 41 43 51 "> 0.005" "a chosen model was not drawn"
python3 "$here/support/tile_shares.py" "$work/sheet.ppm" 128 4 4 32 26 26 31 > "$work/shares.txt"
awk '($1 == 1 || $1 == 2) && $2 > 0 {bad = 1} END {exit bad}' "$work/shares.txt" || fail "a refused tile has a drawing"
echo "PASS"
