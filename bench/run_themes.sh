#!/usr/bin/env bash
# Runs the frame benchmark once per theme, each theme in its own process (so
# one theme's memory and driver state do not carry into the next), on the
# script's own X server, and keeps every theme's line and last frame:
#
#   bench/run_themes.sh --out DIR [--bin DIR] [--themes "0 1 2"|all]
#                       [--frames N] [--size WxH]
#
# DIR/lines.txt gets bench_frames' line of each theme, DIR/theme<index>.png
# its last frame. bench/compare_shots.sh compares two such folders. The rates
# are only comparable within one machine state: the header line gives the
# load average at the start and the end.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bin=build/bin
out=""
themes=all
frames=300
size=1280x720
while (($#)); do
  case "$1" in
    --bin) bin=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --themes) themes=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    *) echo "usage: $0 --out DIR [--bin DIR] [--themes \"0 1 2\"|all] [--frames N] [--size WxH]" >&2
       exit 2 ;;
  esac
done
[[ -n "$out" ]] || { echo "$0: --out DIR is needed" >&2; exit 2; }
[[ -x "$bin/bench_frames" ]] || { echo "no $bin/bench_frames: build the benchmarks first" >&2; exit 1; }
if [[ "$themes" == all ]]; then
  themes=$(seq 0 91)
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

xvfb_pid=""
cleanup() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1200x24 -nolisten tcp +extension GLX 2>/dev/null & echo "pid $!"; wait)
read -r _ xvfb_pid <&3
read -r display_number <&3
export DISPLAY=":$display_number"
export LIBGL_ALWAYS_SOFTWARE=1 LUMIVEX_HEADLESS_ALERTS=1 SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

lines="$out/lines.txt"
echo "# $size, $frames frames per theme, one process each; load average $(cut -d' ' -f1-3 /proc/loadavg) at the start" >"$lines"
for theme in $themes; do
  if ! "$bin/bench_frames" --no-scenes --themes "$theme" --frames "$frames" --size "$size" --shots "$out" \
      2>/dev/null | grep -v '^#' | grep -v '^idx' >>"$lines"; then
    echo "$theme - failed" >>"$lines"
  fi
done
echo "# load average $(cut -d' ' -f1-3 /proc/loadavg) at the end" >>"$lines"
