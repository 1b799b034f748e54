# Shared by the end-to-end scripts: a display of their own, the real program
# started with HOME and XDG_CONFIG_HOME in the script's temporary folder, and
# its end awaited. The script sets bin (the built programs) and work (its
# temporary folder) and defines fail; these set xvfb_pid, DISPLAY, app_pid
# and window. The waits and the judging of an ending are the common steps'.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_helpers/common.sh"

# e2e_begin <name>: the script's temporary folder ($work, with the settings
# file at $config) and its ending, which kills what is left of the program
# and the display and removes the folder. A script with more to end keeps its
# own trap and fail.
e2e_begin() {
  work="$(mktemp -d "/tmp/lumivex-e2e-$1-XXXXXX")"
  config="$work/config/lumivex/settings.json"
  xvfb_pid=""
  app_pid=""
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  [[ -n "$app_pid" ]] && kill -KILL "$app_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}

declare -F fail >/dev/null || fail() {
  echo "FAIL: $*"
  [[ -f "$work/out.txt" ]] && { echo "--- program output"; cat "$work/out.txt"; }
  exit 1
}

# start_program [NAME=value ...]: the program ($e2e_program, by default
# $bin/lumivex) with these added to its environment, its output in
# $work/out.txt; waits for its window (the animation's, never the remote
# panel). Unless e2e_keep_remote is set, the
# remote panel that shows at launch is then closed, so Space opens the
# on-screen menu and the panel covers nothing.
start_program() {
  : > "$work/out.txt"
  # With e2e_leak_check set, the leak check runs at exit in a sanitizer build
  # (with the suppressions test.sh names), the preloaded library keeping the
  # modules it must name; otherwise leaks are left to the unit tests.
  local preload="" leaks="detect_leaks=0"
  if [[ -n "${e2e_leak_check:-}" ]]; then
    preload="$(sanitizer_preload "$bin")"
    leaks="detect_leaks=1"
  fi
  env LD_PRELOAD="$preload" ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}$leaks" HOME="$work/home" \
    XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy LUMIVEX_HEADLESS_ALERTS=1 LIBGL_ALWAYS_SOFTWARE=1 "$@" \
    "${e2e_program:-$bin/lumivex}" > "$work/out.txt" 2>&1 &
  app_pid=$!
  window=""
  local deadline=$((SECONDS + 120))
  while ((SECONDS < deadline)); do
    # By the program's own process: a window manager's frame may carry its title.
    window="$(xdotool search --all --pid "$app_pid" --name '^Lumivex$' 2>/dev/null | head -1 || true)"
    [[ -n "$window" ]] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start-up"
    nap 0.05
  done
  if [[ -z "$window" ]]; then
    # What the display holds and where the program stands, to tell a program
    # stuck before its window from a window the search does not find.
    echo "windows of the display:"
    xwininfo -root -tree 2>&1 | head -40
    xprop -root _NET_CLIENT_LIST 2>&1 | head -5
    print_stacks "$app_pid"
    fail "no window appeared"
  fi
  if [[ -z "${e2e_keep_remote:-}" ]]; then
    close_remote_panel "$app_pid" "$bin" || fail "the remote panel could not be closed"
    # The panel, shown last, had the keyboard; with no window manager to hand
    # it on, it goes back to the animation as a user's click would give it.
    xdotool windowfocus "$window" 2>/dev/null || true
  fi
}

# wait_exit <what>: the program ends by itself, with status 0 and no
# sanitizer report.
wait_exit() {
  finish_program "$app_pid" "$work/out.txt" "$1" || fail "the program did not end cleanly ($1)"
  app_pid=""
}

# The program's processor time in clock ticks, user and system (the 14th and
# 15th fields of its stat line; its name, the 2nd, holds no space).
cpu_ticks() {
  local fields=()
  read -r -a fields < "/proc/$app_pid/stat" 2>/dev/null || { echo 0; return; }
  echo $((fields[13] + fields[14]))
}

# wait_drawing <ticks>: waits until the program has spent another `ticks`
# clock ticks of processor time, which it only does while it draws frames.
wait_drawing() {
  local ticks="$1" start deadline=$((SECONDS + 120))
  start="$(cpu_ticks)"
  while ((SECONDS < deadline)); do
    (( $(cpu_ticks) - start >= ticks )) && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended while drawing"
    nap 0.05
  done
  fail "the program drew no frames"
}

# frame_of <window>: its content's place on the screen and its size, as the
# server has them ("x y width height").
frame_of() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}'
}

# wait_until <what> <command...>: until the command succeeds; fails the run
# with <what> when a minute passes first or the program (app_pid, when set)
# ends meanwhile.
wait_until() {
  local what="$1" deadline=$((SECONDS + 60))
  shift
  while ((SECONDS < deadline)); do
    "$@" && return 0
    [[ -z "$app_pid" ]] || kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting: $what"
    nap 0.05
  done
  fail "$what"
}

# write_partial_settings <key: value pairs>: a store written by an earlier
# run that holds only these (a missing key reads as 0), 60 frames per second
# unless they say otherwise, and no MIDI port.
write_partial_settings() {
  mkdir -p "$(dirname "$config")"
  echo "{\"first_time\": true, \"wantedFPS\": 60, \"midiPortNumber\": -1, $1}" >"$config"
}

# saved <key>: its value in the settings file (one key a line as the program
# writes it), None when it has none. Read by the shell: a process started for
# each look costs seconds on a loaded machine.
saved() {
  local line
  while IFS= read -r line; do
    [[ $line =~ ^\ \ \"$1\":\ ([^,]*),?$ ]] && { echo "${BASH_REMATCH[1]}"; return; }
  done <"$config"
  echo None
}
