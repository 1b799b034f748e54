// The engine's clock and sleep, which pace every frame.
#pragma once
#include <cstdint>

// Milliseconds since the machine started, not counting time suspended;
// monotonic, whole milliseconds.
int64_t GetTimeMs();
// Blocks the calling thread for ms milliseconds (until up-time + ms).
void SleepMs(int ms);
