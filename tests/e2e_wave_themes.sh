#!/usr/bin/env bash
# End to end: the real program stepping through each wave mesh theme in turn
# (TheWave, TheRing, MorphoTube, MorphoChaos, Radial and Radial3D), silent
# and then with sound; every sound frame must be lit and differ from the
# silent one.
#
# Usage: e2e_wave_themes.sh <bin folder> [folder to keep the screenshots in]
set -euo pipefail
bin="$(cd "${1:?usage: e2e_wave_themes.sh <bin folder> [screenshot folder]}" && pwd)"
keep=${2:-}
e2e_theme_run_name=waves
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/support/e2e_themes.sh"
visit_themes "${WAVE_THEMES:-7 8 9 10 41 42}" ""
