#!/usr/bin/env bash
# Runs a test program on an X server of its own: for the tests that read what
# another client could change on a shared display (stacking, covering, focus,
# the pointer, a window found by its title, pixels read from the screen; the
# list and the rule are in tests/CMakeLists.txt), so they can run beside the
# rest of the suite instead of alone. -displayfd picks a free display number
# and tells it once the server is ready.
#
# Usage: own_display.sh [--screen WIDTHxHEIGHTxDEPTH] PROGRAM [ARGUMENTS...]
# (the screen is 1280x1024x24 unless given)
set -uo pipefail
screen=1280x1024x24
if [[ "${1:-}" == --screen ]]; then
  screen=$2
  shift 2
fi
exec 3< <(Xvfb -displayfd 1 -screen 0 "$screen" -nolisten tcp -noreset +extension GLX 2>/dev/null & echo "pid $!"; wait)
read -r _ xvfb_pid <&3
read -r display_number <&3
[[ -n "${display_number:-}" ]] || { echo "own_display.sh: no X server could be started" >&2; exit 1; }
DISPLAY=":$display_number" "$@"
status=$?
kill "$xvfb_pid" 2>/dev/null
exit $status
