#!/usr/bin/env bash
# End to end: the real program stepping through each meter theme in turn
# (ElectroGauges and Shangai, the four ZySpectrum themes, Pulse and the three
# nGauge themes), silent and then with sound; every sound frame must be lit
# and differ from the silent one.
#
# Usage: e2e_gauge_themes.sh <bin folder> [folder to keep the screenshots in]
set -euo pipefail
bin="$(cd "${1:?usage: e2e_gauge_themes.sh <bin folder> [screenshot folder]}" && pwd)"
keep=${2:-}
e2e_theme_run_name=gauges
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/support/e2e_themes.sh"
visit_themes "${GAUGE_THEMES:-50 51 52 53 54 55 64 65 66 67}"
