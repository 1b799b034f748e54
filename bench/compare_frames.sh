#!/usr/bin/env bash
# Runs the program's own loop (bench_loop) and the frame benchmark
# (bench_frames) side by side, for a list of themes, on the whole machine and
# on two cores, and prints one table: the rate users see beside the rate the
# benchmark draws, on the same frames of the same scene.
#
#   bench/compare_frames.sh [--bin DIR] [--themes "0 78"] [--seconds N]
#                           [--repeat R] [--size WxH] [--cores2 LIST]
#
# Each repeat runs the loop for N seconds, then the frame benchmark for as
# many frames as the loop presented, so both cover the same stretch of the
# theme (same seed, same signal, frame for frame); the repeats alternate the
# two, and every column gives the range over the repeats. On two cores both run
# under taskset with LP_NUM_THREADS=2, so the rasteriser has two threads.
# The X server is one of the script's own. The figures are for comparing the
# two columns of one run: on a shared machine the absolute rates move with the
# load, which the header line shows.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bin=build/bin
themes="0"
seconds=10
repeat=3
size=1280x720
cores2="0,1"
while (($#)); do
  case "$1" in
    --bin) bin=$2; shift 2 ;;
    --themes) themes=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --cores2) cores2=$2; shift 2 ;;
    *) echo "usage: $0 [--bin DIR] [--themes \"0 78\"] [--seconds N] [--repeat R] [--size WxH] [--cores2 LIST]" >&2
       exit 2 ;;
  esac
done
for program in bench_loop bench_frames; do
  [[ -x "$bin/$program" ]] || { echo "no $bin/$program: build the benchmarks first" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A screen larger than the window, so the window is never cut.
exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1200x24 -nolisten tcp +extension GLX 2>/dev/null & echo "pid $!"; wait)
read -r _ xvfb_pid <&3
read -r display_number <&3
export DISPLAY=":$display_number"
export LIBGL_ALWAYS_SOFTWARE=1 LUMIVEX_HEADLESS_ALERTS=1
# The loop opens the audio device as the program does; the themes hear the
# benchmark's signal either way.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# Runs one configuration of one theme; appends "loop ..." and "frames ..."
# lines with the figures, read from the end of each program's last line
# (theme names may hold spaces).
run_pair() {
  local theme=$1 label=$2
  shift 2
  local loop frames presented
  loop=$("$@" "$bin/bench_loop" --theme "$theme" --seconds "$seconds" --size "$size" 2>/dev/null | tail -n 1)
  presented=$(awk '{ print $(NF-7) }' <<<"$loop")
  ((presented > 0)) || { echo "bench_loop presented no frame on theme $theme" >&2; exit 1; }
  frames=$("$@" "$bin/bench_frames" --themes "$theme" --frames "$presented" --size "$size" 2>/dev/null | tail -n 1)
  awk '{ $1 = ""; NF -= 8; sub(/^ /, ""); print }' <<<"$loop" >"$work/$theme.name"
  awk -v l="$label" '{ print "loop", l, $(NF-6), $(NF-5), $(NF-4), $(NF-3), $(NF-2), $(NF-1), $NF }' <<<"$loop" \
    >>"$work/$theme.txt"
  awk -v l="$label" '{ print "frames", l, $(NF-7), $(NF-6), $(NF-5), $(NF-4), $(NF-1), $(NF-2), $NF }' <<<"$frames" \
    >>"$work/$theme.txt"
}

echo "# $size, $seconds s per loop run, $repeat repeats; load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
# Rates in frames a second; intervals and times in ms; "main" is the loop's
# main-thread CPU per frame, "ours" the frame benchmark's share of our code.
printf "%-4s %-22s %-5s | %-11s %-11s %-10s | %-11s %-11s %-9s %-9s | %-9s %-9s %-7s\n" \
  idx theme cores "loop fps" "bench fps" loop/bench "loop mean" "loop p95" main "cpu cores" \
  ours switch "peak MB"
for theme in $themes; do
  rm -f "$work/$theme.txt"
  for ((r = 0; r < repeat; r++)); do
    run_pair "$theme" "$(nproc)" env
    run_pair "$theme" 2 env LP_NUM_THREADS=2 taskset -c "$cores2"
  done
  name=$(cat "$work/$theme.name")
  for label in "$(nproc)" 2; do
    awk -v want="$label" -v idx="$theme" -v name="$name" '
      function range(a, b, f) { return sprintf(f "-" f, a, b) }
      function lo(k, v) { if (!(k in min) || v < min[k]) min[k] = v }
      function hi(k, v) { if (!(k in max) || v > max[k]) max[k] = v }
      function keep(k, v) { lo(k, v); hi(k, v) }
      $2 == want && $1 == "loop" { n++; lf[n] = $3; keep("lf", $3); keep("lm", $4); keep("lp", $5);
        keep("main", $6); keep("cores", $7); keep("sw", $8); keep("mb", $9) }
      $2 == want && $1 == "frames" { m++; bf[m] = $3; keep("bf", $3); keep("ours", $6); keep("sw", $8);
        keep("mb", $9) }
      END {
        for (i = 1; i <= n && i <= m; i++) keep("ratio", lf[i] / bf[i])
        printf "%-4s %-22s %-5s | %-11s %-11s %-10s | %-11s %-11s %-9s %-9s | %-9s %-9s %-7s\n",
          idx, name, want, range(min["lf"], max["lf"], "%.1f"), range(min["bf"], max["bf"], "%.1f"),
          range(min["ratio"], max["ratio"], "%.2f"), range(min["lm"], max["lm"], "%.1f"),
          range(min["lp"], max["lp"], "%.1f"), range(min["main"], max["main"], "%.2f"),
          range(min["cores"], max["cores"], "%.1f"), range(min["ours"], max["ours"], "%.2f"),
          range(min["sw"], max["sw"], "%.0f"), range(min["mb"], max["mb"], "%.0f")
      }' "$work/$theme.txt"
  done
done
