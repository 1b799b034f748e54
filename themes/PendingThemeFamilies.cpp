// Empty stand-ins for the theme families whose own code has not landed: their
// themes can be selected and show a cleared scene. One block per family; a
// family's source file takes its block's place.
#include "themes/ThemeFramework.h"

// EventHorizon
float InitEventHorizon(int) { return 0; }
float UpdateEventHorizon(int) { return 0; }

// StroboSphere
float InitStroboSphere(int) { return 0; }
float UpdateStroboSphere(int) { return 0; }

// Lumivex
float InitLumivex(int) { return 0; }
float UpdateLumivex(int) { return 0; }

// RayTrance
float InitRayTrance(int) { return 0; }
float UpdateRayTrance(int) { return 0; }

// GBalls
float InitGBalls(int) { return 0; }
float UpdateGBalls(int) { return 0; }

