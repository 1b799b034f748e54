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

runs=$(mktemp -d)
worker_pids=()
cleanup() {
  for pid in "${worker_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$runs"
}
trap cleanup EXIT

# One worker: an X server of its own and every jobs-th run from the list.
run_worker() {
  local worker=$1 xvfb_pid display_number n=0 level theme
  exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1200x24 -nolisten tcp +extension GLX 2>/dev/null & echo "pid $!"; wait)
  read -r _ xvfb_pid <&3
  read -r display_number <&3
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  trap 'exit 1' TERM INT
  for level in "${level_list[@]}"; do
    for theme in "${theme_list[@]}"; do
      if ((n++ % jobs == worker)); then
        DISPLAY=":$display_number" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy LUMIVEX_HEADLESS_ALERTS=1 \
          "$bin/bench_jumps" "${options[@]}" --themes "$theme" --levels "$level" --series "$out" \
          >"$runs/$level.$theme.tsv" 2>"$runs/$level.$theme.log" ||
          { echo "theme $theme at $level dB failed:" >&2; cat "$runs/$level.$theme.log" >&2; }
      fi
    done
  done
}

for ((w = 0; w < jobs; w++)); do
  run_worker "$w" &
  worker_pids+=("$!")
done
for pid in "${worker_pids[@]}"; do wait "$pid"; done
worker_pids=()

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
