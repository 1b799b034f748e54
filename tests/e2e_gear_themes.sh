#!/usr/bin/env bash
# End to end: the real program stepping through each of the model themes of
# GearThemes.cpp in turn (SoundHammer, SoundGear, PaintedCombo, ChainedSoul,
# PowerSurge, Laserlayer and LaserlayerSimple), silent and then with sound;
# every sound frame must be lit and tell the sound from the theme's own
# motion. LaserlayerSimple is a disc player that acts on its change ticks
# only and reads no audio, so it only has to run.
#
# Usage: e2e_gear_themes.sh <bin folder> [folder to keep the screenshots in]
set -euo pipefail
bin="$(cd "${1:?usage: e2e_gear_themes.sh <bin folder> [screenshot folder]}" && pwd)"
keep=${2:-}
e2e_theme_run_name=gears
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/support/e2e_themes.sh"
visit_themes "${GEAR_THEMES:-15 16 17 23 40 62 63}" "63"
