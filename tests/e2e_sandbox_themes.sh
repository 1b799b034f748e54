#!/usr/bin/env bash
# End to end: the real program stepping through Mountains, Protoform, Sandbox and
# Sandbox w/pict in turn, silent and then with sound; every sound frame must
# be lit and differ from the silent one. Sandbox w/pict kicks each cube by
# its own spectrum pair, without a threshold, so a signal of four tones
# throws only the few cubes of those bins, and the room keeps them: the
# shots of a few seconds can miss their flight, so it only has to run here,
# and its kicks are judged from the cubes by test_sandbox_themes.
#
# Usage: e2e_sandbox_themes.sh <bin folder> [folder to keep the screenshots in]
set -euo pipefail
bin="$(cd "${1:?usage: e2e_sandbox_themes.sh <bin folder> [screenshot folder]}" && pwd)"
keep=${2:-}
e2e_theme_run_name=sandbox
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/support/e2e_themes.sh"
visit_themes "${SANDBOX_THEMES:-4 45 90 91}" "91"
