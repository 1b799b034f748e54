// Small free functions the engine and the application share: the millisecond
// clock and the sleep that pace every frame, a file test, the log line, byte
// swaps for the model cache, power-of-two texture sizes, in-place pixel-row
// operations for uploads and screenshots, a path operation and a wire box for
// debugging. None of them keeps state.
#pragma once
#include <cstdint>

// Milliseconds since the machine started; monotonic, whole milliseconds.
int64_t GetTimeMs();
// Blocks the calling thread for ms milliseconds (until up-time + ms).
void SleepMs(int ms);

bool FileExists(const char* path);
// dst := src cut right after its last '/' at index 1 or later; whole otherwise.
// dst must hold strlen(src) + 1 bytes.
void GetDirectory(char* dst, const char* src);

// One line of at most 2046 characters, with a newline, on standard output.
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

void SwapBytes32(void* p);
void SwapBytes16(void* p);

// The largest size of 64..4096 (powers of two) not above n; 64 below 64.
int FloorTextureSize(int n);
// *n := min(smallest size of 64..4096 not below *n, GL maximum); returns
// whether that size fits the maximum. Above 4096: false, *n unchanged.
bool FitTextureSize(int* n);
// The same rule against a given maximum, for callers that know it.
bool FitTextureSizeTo(int* n, int maxTextureSize);

void SwapRedBlue(uint8_t pixels[], int byteCount, int bytesPerPixel);
void FlipRows(uint8_t pixels[], int width, int rows, int bytesPerPixel);
void MirrorRows(uint8_t pixels[], int width, int rows, int bytesPerPixel);

void DrawWireBox(const float corners[8][3]);

// Records keep their vectors and colours as plain float arrays.
inline void Set3(float v[3], float x, float y, float z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

inline void Set4(float v[4], float r, float g, float b, float a) {
  v[0] = r;
  v[1] = g;
  v[2] = b;
  v[3] = a;
}
