#!/usr/bin/env bash
# Counts each theme's flashes with music: bench_jumps for every theme at
# each level, each run in a process of its own from the same seed (nothing a
# theme leaves behind reaches another's figures), --jobs of them at once,
# each on an X server of its own. Prints the benchmark's table, one line per
# theme and level in the order of the levels and themes, and writes it to
# OUT/jumps.tsv, with each frame's mean in OUT/<level>/theme<index>.tsv.
#
#   bench/look_jumps.sh [--bin DIR] [--out DIR] [--size WxH] [--start S]
#                       [--frames N] [--jump J] [--seed S]
#                       [--themes all|i,j,...] [--levels dB,...] [--jobs N]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bin=build/bin
out=jumps
options=()
themes=all
levels=-14
jobs=1
usage="usage: $0 [--bin DIR] [--out DIR] [--size WxH] [--start S] [--frames N] [--jump J] [--seed S] [--themes all|i,j,...] [--levels dB,...] [--jobs N]"
while (($#)); do
  [[ $# -ge 2 ]] || { echo "$usage" >&2; exit 2; }
  case "$1" in
    --bin) bin=$2 ;;
    --out) out=$2 ;;
    --size | --start | --frames | --jump | --seed) options+=("$1" "$2") ;;
    --themes) themes=$2 ;;
    --levels) levels=$2 ;;
    --jobs) jobs=$2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift 2
done
[[ -x "$bin/bench_jumps" ]] || { echo "no $bin/bench_jumps: build the benchmarks first" >&2; exit 1; }
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing" >&2; exit 1; }
bin=$(cd "$bin" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
[[ "$themes" == all ]] && themes=$(seq -s, 0 91)
IFS=, read -r -a theme_list <<<"$themes"
IFS=, read -r -a level_list <<<"$levels"

source bench/look_workers.sh

# One theme at one level: its table line and each frame's mean.
count_jumps() {
  local level=$1 theme=$2
  "$bin/bench_jumps" "${options[@]}" --themes "$theme" --levels "$level" --series "$out" \
    >"$runs/$level.$theme.tsv" 2>"$runs/$level.$theme.log" ||
    { echo "theme $theme at $level dB failed:" >&2; cat "$runs/$level.$theme.log" >&2; }
}
run_look_workers count_jumps

first=1
for level in "${level_list[@]}"; do
  for theme in "${theme_list[@]}"; do
    file="$runs/$level.$theme.tsv"
    [[ -s "$file" ]] || continue
    if ((first)); then
      grep '^#' "$file" || true
      grep '^level' "$file"
      first=0
    fi
    grep -v '^#\|^level' "$file"
  done
done | tee "$out/jumps.tsv"
