#!/usr/bin/env bash
# End to end: the real program stepping through each voyage theme in turn
# (TripToCentauri, SolarWinds and TheVortex, RocknRoll, MessierAlbum and
# RockStars), silent and then with sound; every sound frame must be lit and
# differ from the silent one.
#
# Usage: e2e_space_trip_themes.sh <bin folder> [folder to keep the screenshots in]
set -euo pipefail
bin="$(cd "${1:?usage: e2e_space_trip_themes.sh <bin folder> [screenshot folder]}" && pwd)"
keep=${2:-}
e2e_theme_run_name=voyages
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/support/e2e_themes.sh"
visit_themes "${VOYAGE_THEMES:-19 68 69 30 70 71}" ""
