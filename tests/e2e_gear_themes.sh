#!/usr/bin/env bash
# End to end: the real program started on each of the model themes of
# GearThemes.cpp in turn (SoundHammer, SoundGear, PaintedCombo, ChainedSoul,
# PowerSurge, Laserlayer and LaserlayerSimple), silent and then with sound;
# every sound frame must be lit and differ from the silent one.
#
# Usage: e2e_gear_themes.sh <bin folder> [folder to keep the screenshots in]
set -euo pipefail
bin="$(cd "${1:?usage: e2e_gear_themes.sh <bin folder> [screenshot folder]}" && pwd)"
keep=${2:-}
e2e_theme_run_name=gears
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/support/e2e_themes.sh"
visit_themes "${GEAR_THEMES:-15 16 17 23 40 62 63}" ""
