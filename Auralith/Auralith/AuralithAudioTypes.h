// The records the audio capture classes hand around: a stream format, a list
// of sample buffers (one per channel), a split-complex pair, the per-channel
// FFT results and the form of a render callback. The audio feed's copy-out
// rules are stated over exactly these fields (a format's channel count, one
// buffer per channel, the split halves), so the records keep them as they are.
#pragma once
#include <cstdint>

enum : uint32_t {
  kAuralithFormatLinearPCM = 0x6C70636D,  // 'lpcm'
  kAuralithFormatFlagIsFloat = 1,
  kAuralithFormatFlagIsPacked = 8,
  kAuralithFormatFlagIsNonInterleaved = 32,
};

struct AuralithStreamFormat {
  double mSampleRate;
  uint32_t mFormatID;
  uint32_t mFormatFlags;
  uint32_t mBytesPerPacket;
  uint32_t mFramesPerPacket;
  uint32_t mBytesPerFrame;
  uint32_t mChannelsPerFrame;
  uint32_t mBitsPerChannel;
  uint32_t mReserved;
};

struct AuralithBuffer {
  uint32_t mNumberChannels;
  uint32_t mDataByteSize;
  void* mData;
};

// Allocated with room for mNumberBuffers descriptors (AllocateAudioBufferList).
struct AuralithBufferList {
  uint32_t mNumberBuffers;
  AuralithBuffer mBuffers[1];
};

struct AuralithSplitComplex {
  float* realp;
  float* imagp;
};

struct AuralithFFTData {
  uint32_t count;              // one pair per client channel
  AuralithSplitComplex* data;  // each half holds the wrapper's _eltsNum floats
};

// A render callback: fills frames of the wrapper's client format into
// samples on the audio thread and returns a status.
typedef int (*AuralithRenderCallback)(void* ref, float* samples, uint32_t frames);

// Room for n zeroed descriptors and no sample memory; mNumberBuffers is left
// for the caller to set. Null when memory is exhausted.
AuralithBufferList* AllocateAudioBufferList(uint32_t n);

// Frees every buffer's sample memory, then the list. Null is ignored.
void FreeAudioBufferList(AuralithBufferList* list);
