// What every theme shares: the drift values the Updates feed to the camera
// orbit, the random draws, the named reductions of the audio arrays and the
// per-file colour and vector tables.
//
// A theme is a pair of plain functions, Init<Family> and Update<Family>. Init
// builds a scene out of engine objects right after the scene was cleared, so
// its objects land in fixed pool slots in creation order; Update addresses
// them by those numbers on every tick and changes their parameters from
// `waveform`, `spectrum`, the MIDI control values and the change tick
// `mediaRefresh`. Themes own no object and draw nothing themselves.
//
// The camera orbit (Engine::OrbitCamera, Engine::SetCameraOrbit) is declared
// with the engine and defined in CameraOrbit.cpp.
#pragma once
#include <cstdint>

// Three floats drawn by an Init or a change tick; most Updates orbit the
// camera by the first two every tick. Zero at start-up, never reset at a
// switch.
extern float themeDrift[3];

// rand() as a float, reduced modulo m with the floating-point remainder:
// a value in [0, m).
float RandomBelow(float m);
// (rand() % 201 - 100) / divisor: with the usual 200 a value in [-0.5, 0.5]
// in steps of 0.005, with 100 in [-1, 1] in steps of 0.01.
float DrawDrift(float divisor = 200.0f);
// rand() % 361 - 180 degrees.
float DrawAngle();

// The audio arrays hold 1,024 entries: the left channel in 0..511, the right
// in 512..1023; the waveform is 128 in silence.
enum { kAudioEntries = 1024, kChannelEntries = 512, kWaveformRest = 128 };

// Left-first reads the bands as stored; right-first lets the first half of
// the bands read the right channel and the second half the left.
enum BandOrder { kLeftFirst = 0, kRightFirst = 1 };

// v - 128 for a waveform entry v.
float CentredSample(int32_t v);
// |v - 128|.
float SampleDeviation(int32_t v);
// (v - 128) * 0.03125 * 0.9 + 0.1.
float SampleLevel(int32_t v);
// Sum of the centred samples of the n consecutive entries of band g
// (g = 0 .. 1024 / n - 1), accumulated in float one entry at a time. A band
// outside the array, or a size that does not divide it, sums to 0.
float BandSum(const int32_t waveform[kAudioEntries], int g, int n, BandOrder order);
// B * 0.03125 * 0.03125, the level of a 32-entry band sum.
float BandLevel(float bandSum);
// The square of the band level.
float BandPower(float bandSum);
// Sum of the 32 spectrum entries of band i (0..7) of one channel (0 left,
// 1 right).
float SpectrumBandSum(const int32_t spectrum[kAudioEntries], int channel, int i);

// The per-file tables: each theme source file that needs them declares its
// own, sized as its families need, and fills them once at static
// initialisation; a switch never resets them, so families of one file see
// each other's values.
enum { kThemeVectorCount = 128 };
// Every entry := (1, 1, 1, 1). Returns true, for use as a static initialiser.
bool FillThemeColors(float table[][4], int entries);
// Every entry := (0, 0, 0).
bool ClearThemeVectors(float table[][3], int entries);
