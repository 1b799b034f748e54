#!/usr/bin/env bash
# End to end: the real program stepping through each trail and sprite theme in turn
# (Hyperspace, Carnival, the three SaturnV rows, Slipstream, Stargate,
# TechnoBubbles, Sonar, BlackHole and Comets), silent and then with sound;
# every sound frame must be lit and differ from the silent one (Comets is
# dark in silence).
#
# Usage: e2e_trail_themes.sh <bin folder> [folder to keep the screenshots in]
set -euo pipefail
bin="$(cd "${1:?usage: e2e_trail_themes.sh <bin folder> [screenshot folder]}" && pwd)"
keep=${2:-}
e2e_theme_run_name=trails
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/support/e2e_themes.sh"
visit_themes "${TRAIL_THEMES:-26 29 56 57 58 59 60 61 72 73 74}"
