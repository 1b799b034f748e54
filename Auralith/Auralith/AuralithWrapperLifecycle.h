// What the input and the output wrapper share in their life: the set-up run
// by init, and starting and stopping the device. start does nothing when the
// device runs, stop when it does not, and a wrapper without a device cannot
// start. A failure prints the error line with the caller's source line,
// method name and file.
#pragma once
#include "Auralith/Auralith/AuralithStatus.h"

namespace platform {
struct AudioDevice;
}

// Runs the wrapper's createAUHAL; the wrapper, or null (after the error line
// and the wrapper deleted) when the set-up failed. A null wrapper gives null.
template <typename Wrapper>
Wrapper* SetUpAuralithWrapper(Wrapper* wrapper, int line, const char* method, const char* file) {
  if (!wrapper) return nullptr;
  int status = wrapper->createAUHAL();
  if (status != 0) {
    PrintAuralithError(status, line, method, file);
    delete wrapper;
    return nullptr;
  }
  return wrapper;
}

bool IsAuralithDeviceRunning(const platform::AudioDevice* device);
// 0, or missingStatus (after the error line) when there is no device.
int StartAuralithDevice(platform::AudioDevice* device, int missingStatus, int line, const char* method,
                        const char* file);
int StopAuralithDevice(platform::AudioDevice* device);
