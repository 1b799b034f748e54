// The tables the space families share between SpaceThemes.cpp, which
// defines and fills them, and SpaceTripThemes.cpp: 128 colours that no space
// family reads, and 128 vectors in which SolarWinds and XGalaxy keep their
// spins. A switch never resets them; each family's Init writes the entries
// its Update reads.
#pragma once
#include "themes/ThemeFramework.h"

extern float spaceThemeColors[128][4];
extern float spaceThemeVectors[kThemeVectorCount][3];
