#!/usr/bin/env bash
# End to end: the real program stepping through each laser theme in turn
# (LaserShow, LightSabers, WaveRibbons, PsyEchoes, NeonTubes and
# PulpComputer), silent and then with sound; every sound frame must be lit
# and differ from the silent one, though all of them are dark in silence.
#
# Usage: e2e_laser_themes.sh <bin folder> [folder to keep the screenshots in]
set -euo pipefail
bin="$(cd "${1:?usage: e2e_laser_themes.sh <bin folder> [screenshot folder]}" && pwd)"
keep=${2:-}
e2e_theme_run_name=lasers
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/support/e2e_themes.sh"
visit_themes "${LASER_THEMES:-1 2 3 18 48 49}"
