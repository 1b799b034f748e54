#!/usr/bin/env bash
# End to end: the real program stepping through each op-art tunnel theme in turn
# (Spiral, Rainbow, Geometric, Hypno, Optical and Woodstock), silent and then
# with sound; every sound frame must be lit and differ from the silent one.
#
# Usage: e2e_spiral_themes.sh <bin folder> [folder to keep the screenshots in]
set -euo pipefail
bin="$(cd "${1:?usage: e2e_spiral_themes.sh <bin folder> [screenshot folder]}" && pwd)"
keep=${2:-}
e2e_theme_run_name=spirals
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/support/e2e_themes.sh"
visit_themes "${SPIRAL_THEMES:-81 82 83 84 85 86}" ""
