#!/usr/bin/env bash
# Two termination signals on a busy machine: the real program and its X
# server pinned to two cores that busy loops at the same priority keep
# loaded, then SIGTERM and SIGTERM again a gap later, as a user pressing
# Ctrl+C twice would send them. Every run must end with status 0 and the
# settings written, however long the loaded close takes. Not part of the
# suite: it loads two cores for minutes.
#
#   two_signals_under_load.sh <bin folder> [--runs N] [--loops N] [--cores A,B]
#                             [--gaps "0 0.05 0.5"] [--at SECONDS] [--load-from start|window]
#
# --loops: busy processes on the two cores (default 64), started before the
# program (--load-from start, the default) or once its window shows
# (window); --at: the first signal this long after the program started, or
# after its window showed (default 8).
# Prints one line a run and a summary a gap; the exit status is 1 when any
# run lost the settings or did not end.
set -uo pipefail
bin="$(cd "${1:?usage: two_signals_under_load.sh <bin folder> [options]}" && pwd)"
shift
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../e2e_helpers/common.sh"
require_tools Xvfb xdotool taskset
runs=20 loops=64 cores=0,1 gaps="0 0.05 0.5" at=8 load_from=start
while (($#)); do
  case "$1" in
    --runs) runs="$2" ;;
    --loops) loops="$2" ;;
    --cores) cores="$2" ;;
    --gaps) gaps="$2" ;;
    --at) at="$2" ;;
    --load-from) load_from="$2" ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done

work="$(mktemp -d /tmp/lumivex-two-signals-XXXXXX)"
config="$work/config/lumivex/settings.json"
app_pid="" xvfb_pid="" busy=()
stop_busy() {
  local pid
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null; done
  busy=()
}
cleanup() {
  stop_busy
  [[ -n "$app_pid" ]] && kill -KILL "$app_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_display 1280x1024
taskset -a -p -c "$cores" "$xvfb_pid" >/dev/null

start_busy() {
  local i
  for ((i = 0; i < loops; i++)); do
    taskset -c "$cores" sh -c 'while :; do :; done' &
    busy+=($!)
  done
}

# One run; sets outcome to "saved <seconds>", "lost <status> <seconds>"
# (the seconds from the second signal to the end), "early <seconds>" (the
# signal came before the program had set its handlers) or "hung".
run_once() {
  local gap="$1" status second ended start
  mkdir -p "$(dirname "$config")"
  echo '{"first_time": true, "wantedFPS": 60, "midiPortNumber": -1, "transition": 1}' >"$config"
  [[ "$load_from" == start ]] && start_busy
  start=$SECONDS
  env ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:intercept_tls_get_addr=0}:detect_leaks=0" HOME="$work/home" \
    XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy LUMIVEX_HEADLESS_ALERTS=1 LIBGL_ALWAYS_SOFTWARE=1 \
    taskset -c "$cores" "$bin/lumivex" >"$work/out.txt" 2>&1 &
  app_pid=$!
  if [[ "$load_from" == window ]]; then
    local window="" deadline=$((SECONDS + 120))
    while [[ -z "$window" ]] && ((SECONDS < deadline)) && kill -0 "$app_pid" 2>/dev/null; do
      window="$(xdotool search --all --pid "$app_pid" --name '^Lumivex$' 2>/dev/null | head -1)"
      [[ -n "$window" ]] || nap 0.1
    done
    start_busy
    nap "$at"
  else
    nap "$at"
  fi
  # Whether the program had set its handler for the first signal (bit 15
  # of the caught signals' mask), to tell an ending by the signal's default
  # action before it did from one after.
  local caught mask
  mask="$(awk '/^SigCgt:/ { print $2 }' "/proc/$app_pid/status" 2>/dev/null)"
  caught=$(( (16#${mask:-0} >> 14) & 1 ))
  kill -TERM "$app_pid" 2>/dev/null
  [[ "$gap" == 0 ]] || nap "$gap"
  kill -TERM "$app_pid" 2>/dev/null
  second=$EPOCHREALTIME
  if ! wait_for_exit "$app_pid" 300; then
    stop_busy
    kill -KILL "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=""
    outcome=hung
    return
  fi
  ended=$EPOCHREALTIME
  stop_busy
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  local took
  took="$(awk -v a="$second" -v b="$ended" 'BEGIN { printf "%.1f", b - a }')"
  if ((status == 0)) && grep -q '"skin"' "$config"; then
    outcome="saved $took"
  elif ((status == 128 + 15 && !caught)); then
    # Ended by the signal's default action: it came before the program had
    # set its handlers, with nothing loaded yet that it could have saved.
    outcome="early $took"
  else
    outcome="lost $status $took"
  fi
}

failed=0
for gap in $gaps; do
  lost=0 saved=0 early=0 other=0 times=()
  for ((run = 1; run <= runs; run++)); do
    run_once "$gap"
    echo "gap $gap s, run $run: $outcome"
    case "$outcome" in
      saved*) saved=$((saved + 1)); times+=("${outcome#saved }") ;;
      lost*) lost=$((lost + 1)) ;;
      early*) early=$((early + 1)) ;;
      *) other=$((other + 1)) ;;
    esac
  done
  range="$(printf '%s\n' "${times[@]}" | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { if (NR) printf "%s-%s s", lo, hi }')"
  echo "== gap $gap s, $loops loops on cores $cores from the $load_from: $runs runs, $lost lost, $other not ended, $early signalled before the handlers were set, saved in ${range:-none}"
  ((lost + other == 0)) || failed=1
done
exit $failed
