# The look benchmarks' runs, sourced by look_sheets.sh and look_jumps.sh:
# every level and theme of level_list and theme_list, each run in a process
# of its own, spread over `jobs` workers that each have an X server of their
# own (a theme's figures never depend on another's run or on the machine).
#
#   run_look_workers RUN_ONE
#
# calls `RUN_ONE level theme` for each run, with DISPLAY set to the worker's
# server; the runs' files go in $runs, a folder removed at the script's end.

runs=$(mktemp -d)
worker_pids=()
cleanup_look_workers() {
  for pid in "${worker_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$runs"
}
trap cleanup_look_workers EXIT

# One worker: an X server of its own and every jobs-th run from the list.
run_look_worker() {
  local worker=$1 run_one=$2 xvfb_pid display_number n=0 level theme
  exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1200x24 -nolisten tcp +extension GLX 2>/dev/null & echo "pid $!"; wait)
  read -r _ xvfb_pid <&3
  read -r display_number <&3
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  trap 'exit 1' TERM INT
  export DISPLAY=":$display_number" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy LUMIVEX_HEADLESS_ALERTS=1
  for level in "${level_list[@]}"; do
    for theme in "${theme_list[@]}"; do
      if ((n++ % jobs == worker)); then "$run_one" "$level" "$theme"; fi
    done
  done
}

run_look_workers() {
  local w pid
  for ((w = 0; w < jobs; w++)); do
    run_look_worker "$w" "$1" &
    worker_pids+=("$!")
  done
  for pid in "${worker_pids[@]}"; do wait "$pid"; done
  worker_pids=()
}
