// Empty stand-ins for the theme families whose own code has not landed: their
// themes can be selected and show a cleared scene. One block per family; a
// family's source file takes its block's place.
#include "themes/ThemeFramework.h"

// TripToCentauri
float InitTripToCentauri(int) { return 0; }
float UpdateTripToCentauri(int) { return 0; }

// SolarWinds
float InitSolarWinds(int) { return 0; }
float UpdateSolarWinds(int) { return 0; }

// RocknRoll
float InitRocknRoll(int) { return 0; }
float UpdateRocknRoll(int) { return 0; }

// MessierAlbum
float InitMessierAlbum(int) { return 0; }
float UpdateMessierAlbum(int) { return 0; }
