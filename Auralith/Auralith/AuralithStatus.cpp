/*
 * Turns status codes into fixed texts and prints the error line the audio classes share.
 */
#include "Auralith/Auralith/AuralithStatus.h"

#include <cstdio>

const char* GetAuralithStatusText(int status) {
  switch (status) {
    case kAuralithNoErr: return "No error";
    case kAuralithFailure: return "The operation could not be completed";
    case kAuralithNoAudioDriver: return "No audio back end could be started";
    case kAuralithNoInputDevice: return "No audio input device could be opened";
    case kAuralithDeviceNameUnreadable: return "The input device's name cannot be read";
    case kAuralithNoDevice: return "No input device is open";
    case kAuralithNoOutputDevice: return "No audio output device could be opened";
    case kAuralithNoOpenOutput: return "No output device is open";
    // Codes outside the enum still get a text, so the %s in PrintAuralithError always has a
    // string.
    default: return "Unknown status";
  }
}

void PrintAuralithError(int status, int line, const char* method, const char* file) {
  std::printf("Auralith error: %s (%d), at line %d, %s, %s\n", GetAuralithStatusText(status), status, line,
              method, file);
  // Flushed at once, so the line is not left in the buffer if the process ends abruptly.
  std::fflush(stdout);
}
