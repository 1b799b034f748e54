// Status codes of the audio capture classes and their error line.
//
// Every method that returns an int returns one of these: 0 for success, -1 for
// a failure of the classes' own bookkeeping (missing buffer, allocation
// failure, frame-count mismatch), the named codes for what the audio back end
// refused. A logged failure is one line on standard output:
//   "Auralith error: <status text> (<status>), at line <line>, <method>, <file>"
#pragma once

enum AuralithStatus {
  kAuralithNoErr = 0,
  kAuralithFailure = -1,
  kAuralithNoAudioDriver = -20001,
  kAuralithNoInputDevice = -20002,
  kAuralithDeviceNameUnreadable = -20003,
  kAuralithNoDevice = -20004,
  kAuralithNoOutputDevice = -20005,
  kAuralithNoOpenOutput = -20006,
};

const char* GetAuralithStatusText(int status);

void PrintAuralithError(int status, int line, const char* method, const char* file);
