/*
 * Starts and stops a wrapper's audio device. Whether it runs is asked of the platform each time
 * instead of being kept here, so a repeated start or stop returns 0 without touching the device.
 */
#include "Auralith/Auralith/AuralithWrapperLifecycle.h"

#include "Auralith/Auralith/AuralithStatus.h"
#include "platform/AudioDevice.h"

bool IsAuralithDeviceRunning(const platform::AudioDevice* device) {
  return device && platform::IsAudioDeviceRunning(device);
}

int StartAuralithDevice(platform::AudioDevice* device, int missingStatus, int line, const char* method,
                        const char* file) {
  if (IsAuralithDeviceRunning(device)) return 0;
  // A null device counts as not running, so it gets past the test above and is caught here.
  if (!device) {
    PrintAuralithError(missingStatus, line, method, file);
    return missingStatus;
  }
  platform::StartAudioDevice(device);
  return 0;
}

int StopAuralithDevice(platform::AudioDevice* device) {
  // A null device ends here too: stopping without one returns 0, while starting without one is an
  // error.
  if (!IsAuralithDeviceRunning(device)) return 0;
  platform::StopAudioDevice(device);
  return 0;
}
