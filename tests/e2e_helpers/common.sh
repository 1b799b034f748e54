# Shared steps of the end-to-end scripts (sourced, not run): waiting for what
# the program prints, ending it, and judging how it ended. Every wait has a
# generous deadline and returns as soon as its condition holds, so a loaded
# machine only makes a run slower, never wrong.

# Fails the run when a tool it needs is missing: a check that cannot run
# must not pass.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: missing $tool"; exit 1; }
  done
}

# The waits below poll many times a second for minutes on end, beside the
# whole suite; a process started for each look (a sleep, a grep) costs
# several milliseconds of processor time, which polling at that rate turned
# into a fifth of a core for every script. So they look and pause with the
# shell's own means.
#
# nap <seconds>: a pause that starts no process: a read, timed out, from a
# pipe this shell holds both ends of and never writes to.
[[ -n "${nap_fd:-}" ]] || exec {nap_fd}<> <(:)
nap() { read -r -t "$1" -u "$nap_fd" _ || true; }

# count_matching <file> <regex>: how many lines of the file match the
# extended regular expression (0 for a file not yet there).
count_matching() {
  local line n=0
  if [[ -f "$1" ]]; then
    while IFS= read -r line || [[ -n "$line" ]]; do
      [[ $line =~ $2 ]] && n=$((n + 1))
    done < "$1"
  fi
  echo "$n"
}

# has_matching <file> <regex>: whether a line of the file matches.
has_matching() {
  local line
  [[ -f "$1" ]] || return 1
  while IFS= read -r line || [[ -n "$line" ]]; do
    [[ $line =~ $2 ]] && return 0
  done < "$1"
  return 1
}

# wait_for_line <file> <regex> <seconds> [pid]: 0 once a line of the file
# matches; 1 when the time is up or the process has ended without it.
wait_for_line() {
  local file="$1" pattern="$2" seconds="$3" pid="${4:-}"
  local deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    has_matching "$file" "$pattern" && return 0
    if [[ -n "$pid" ]] && ! kill -0 "$pid" 2>/dev/null; then
      has_matching "$file" "$pattern"
      return
    fi
    nap 0.1
  done
  return 1
}

# wait_for_exit <pid> <seconds>: 0 once the process has ended.
wait_for_exit() {
  local pid="$1" deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    kill -0 "$pid" 2>/dev/null || return 0
    nap 0.1
  done
  return 1
}

# sanitizer_report <log>: 0 (and the report printed) when the program's
# output holds a sanitizer's report.
sanitizer_report() {
  grep -qE '^==[0-9]+==(ERROR|WARNING): |^SUMMARY: (Address|Leak|UndefinedBehavior|Thread)Sanitizer|runtime error: ' "$1" ||
    return 1
  echo "the program's output holds a sanitizer report"
  return 0
}

# print_stacks <pid>: where every thread of a running program stands, so a
# hang can be told from a slow step.
# Each thread's kernel wait comes first: it is read at once, where gdb on a
# loaded machine can take its whole minute loading symbols.
print_stacks() {
  local task
  for task in /proc/"$1"/task/*; do
    echo "task ${task##*/} $(cat "$task/comm" 2>/dev/null) wchan $(cat "$task/wchan" 2>/dev/null) syscall $(cut -d' ' -f1 "$task/syscall" 2>/dev/null)"
  done
  command -v gdb >/dev/null || return 0
  timeout 60 gdb -p "$1" -batch -ex 'thread apply all bt' 2>&1 | grep -E '^(Thread|#)' | head -300
}

# finish_program <pid> <log> <what>: waits for a program asked to end,
# then requires exit status 0 and no sanitizer report. 1 with a reason printed
# otherwise.
finish_program() {
  local pid="$1" log="$2" what="$3" status=0
  if ! wait_for_exit "$pid" 120; then
    echo "the program did not end ($what)"
    print_stacks "$pid"
    kill -KILL "$pid" 2>/dev/null || true
    return 1
  fi
  wait "$pid" || status=$?
  if [[ "$status" != 0 ]]; then
    echo "exit status $status ($what)"
    return 1
  fi
  sanitizer_report "$log" && return 1
  return 0
}

# stop_program <pid> <log>: the close path a session manager takes (SIGTERM).
stop_program() {
  kill -TERM "$1" 2>/dev/null || true
  finish_program "$1" "$2" SIGTERM
}

# sanitizer_preload <bin folder>: what LD_PRELOAD must hold for the program
# in a sanitizer build, empty otherwise. SDL and the GL driver unload their
# libraries when the window goes, and the leak check at exit could then name
# no module for their leftovers; the preloaded library keeps every module
# loaded until exit. The sanitizer's runtime must come first in the list.
sanitizer_preload() {
  local runtime
  runtime="$(ldd "$1/lumivex" 2>/dev/null | awk '$1 ~ /^libasan/ { print $3; exit }')"
  [[ -n "$runtime" && -f "$1/libkeep_modules_loaded.so" ]] || return 0
  echo "$runtime:$1/libkeep_modules_loaded.so"
}

# start_display [WIDTHxHEIGHT]: an X server of the script's own; sets
# xvfb_pid and exports DISPLAY. -displayfd picks a free display number and
# tells it once the server is ready. -noreset: the scripts start one program
# after another, and a server that resets when the last client leaves can
# tear down the next program's windows as it connects. -ardelay: a key that
# a loaded machine keeps down past the usual 660 ms between xdotool's press
# and release repeats, and the program takes two keys for one (the menu run
# once went four rows down for three Downs).
start_display() {
  exec 3< <(Xvfb -displayfd 1 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset -ardelay 30000 +extension GLX 2>/dev/null & echo "pid $!"; wait)
  read -r _ xvfb_pid <&3
  read -r display_number <&3
  export DISPLAY=":$display_number"
}

# remote_panel <pid>: the id of the program's remote panel ("Lumivex
# Remote"), empty while it has none.
remote_panel() {
  xdotool search --all --pid "$1" --name '^Lumivex Remote$' 2>/dev/null | head -1 || true
}

is_mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# close_remote_panel <pid> <bin folder>: the remote panel shows beside the
# animation at launch, and while it is shown it locks the on-screen menu
# (Space does nothing) and covers part of the screen. A script that drives the
# animation with keys or judges the screen closes it first with its close
# button, as a user would; the program runs on without it. 1 with a reason
# printed when the panel never showed or did not go.
close_remote_panel() {
  local pid="$1" bin="$2" panel="" deadline=$((SECONDS + 120))
  while ((SECONDS < deadline)); do
    panel="$(remote_panel "$pid")"
    [[ -n "$panel" ]] && is_mapped "$panel" && break
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before its remote panel showed"; return 1; }
    nap 0.05
  done
  [[ -n "$panel" ]] && is_mapped "$panel" || { echo "the remote panel never showed"; return 1; }
  "$bin/close_window" "$panel" || { echo "could not close the remote panel"; return 1; }
  while ((SECONDS < deadline)); do
    is_mapped "$panel" || return 0
    nap 0.05
  done
  echo "the remote panel's close button did not hide it"
  return 1
}
