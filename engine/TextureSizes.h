// The power-of-two texture sizes, 64 to 4096, that uploads are fitted to.
#pragma once

// The largest size of 64..4096 (powers of two) not above n; 64 below 64.
int FloorTextureSize(int n);
// *n := min(smallest size of 64..4096 not below *n, GL maximum); returns
// whether that size fits the maximum. Above 4096: false, *n unchanged.
bool FitTextureSize(int* n);
// The same rule against a given maximum, for callers that know it.
bool FitTextureSizeTo(int* n, int maxTextureSize);
