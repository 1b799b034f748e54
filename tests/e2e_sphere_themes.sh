#!/usr/bin/env bash
# End to end: the real program stepping through each of the themes built around a
# central object in turn (GBalls and Photons, both StroboSpheres, RayTrance
# and HAL, the three EventHorizons, Lumivex and ZeltoLive), silent and then
# with sound; every sound frame must be lit and differ from the silent one.
#
# Usage: e2e_sphere_themes.sh <bin folder> [folder to keep the screenshots in]
set -euo pipefail
bin="$(cd "${1:?usage: e2e_sphere_themes.sh <bin folder> [screenshot folder]}" && pwd)"
keep=${2:-}
e2e_theme_run_name=spheres
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/support/e2e_themes.sh"
visit_themes "${SPHERE_THEMES:-5 6 11 12 13 14 20 21 22 24 77}" ""
