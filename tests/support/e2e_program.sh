# Shared by the end-to-end scripts: a display of their own, the real program
# started with HOME and XDG_CONFIG_HOME in the script's temporary folder, and
# its end awaited. The script sets bin (the built programs) and work (its
# temporary folder) and defines fail; these set xvfb_pid, DISPLAY, app_pid
# and window.

# A 1280 x 1024 X server; -displayfd picks a free display number and tells it
# once the server is ready.
start_display() {
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp +extension GLX 2>/dev/null & echo "pid $!"; wait)
  read -r _ xvfb_pid <&3
  read -r display_number <&3
  export DISPLAY=":$display_number"
}

# start_program [NAME=value ...]: the program with these added to its
# environment, its output in $work/out.txt; waits for its window.
start_program() {
  : > "$work/out.txt"
  # In a sanitizer build, leaks are the unit tests' business: at the end of a
  # whole run the GL driver is already unloaded and its leftovers cannot be
  # told apart from ours.
  env ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0" HOME="$work/home" \
    XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy LUMIVEX_HEADLESS_ALERTS=1 LIBGL_ALWAYS_SOFTWARE=1 "$@" \
    "$bin/lumivex" > "$work/out.txt" 2>&1 &
  app_pid=$!
  window=""
  for _ in $(seq 1 400); do
    # By the program's own process: a window manager's frame may carry its title.
    window="$(xdotool search --pid "$app_pid" --name '^Lumivex$' 2>/dev/null | head -1 || true)"
    [[ -n "$window" ]] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start-up"
    sleep 0.05
  done
  [[ -n "$window" ]] || fail "no window appeared"
}

# wait_exit <what>: the program ends by itself, with status 0.
wait_exit() {
  local status=0
  for _ in $(seq 1 400); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$app_pid" 2>/dev/null && fail "the program did not end ($1)"
  wait "$app_pid" || status=$?
  app_pid=""
  [[ "$status" == 0 ]] || fail "exit status $status ($1)"
}
