// The random draws of the themes, all on the standard library's rand(),
// seeded once when the engine starts, so a run is reproducible from its seed.
#include <cmath>
#include <cstdlib>

#include "themes/ThemeFramework.h"

float RandomBelow(float m) {
  // The remainder of two floats is exact, so the result stays below m.
  return (float)std::fmod((double)(float)rand(), (double)m);
}

float DrawDrift(float divisor) { return (float)(rand() % 201 - 100) / divisor; }

float DrawAngle() { return (float)(rand() % 361 - 180); }
