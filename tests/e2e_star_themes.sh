#!/usr/bin/env bash
# End to end: the real program stepping through each star and stream theme in turn
# (OrbitalMess, EnergyStreams and ForceField, the four fountain themes,
# 64KStars, StarDust, EyeSpace, XGalaxy and XVortex), silent and then with
# sound; every sound frame must be lit and differ from the silent one.
#
# Usage: e2e_star_themes.sh <bin folder> [folder to keep the screenshots in]
set -euo pipefail
bin="$(cd "${1:?usage: e2e_star_themes.sh <bin folder> [screenshot folder]}" && pwd)"
keep=${2:-}
e2e_theme_run_name=stars
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/support/e2e_themes.sh"
visit_themes "${STAR_THEMES:-25 31 32 33 34 35 36 78 75 76 79 80}" ""
