#!/usr/bin/env bash
# End to end: the real program stepping through each cube theme in turn
# (ZeltoInferno, ZeltoInferno:Painted, DanceFloor, CubesInChaos and
# CubesInChaos:Painted), silent and then with sound; every sound frame must be
# lit and differ from the silent one.
#
# Usage: e2e_cube_themes.sh <bin folder> [folder to keep the screenshots in]
set -euo pipefail
bin="$(cd "${1:?usage: e2e_cube_themes.sh <bin folder> [screenshot folder]}" && pwd)"
keep=${2:-}
e2e_theme_run_name=cubes
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/support/e2e_themes.sh"
visit_themes "${CUBE_THEMES:-37 38 39 46 47}"
