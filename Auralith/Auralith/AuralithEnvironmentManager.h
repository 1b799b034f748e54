// The environment manager: creates the one input wrapper and starts it, then
// announces that it is ready.
//
// A wrapper that could not be set up leaves the manager without one
// (inputAudioUnit answers null) and the manager still stands, with nothing to
// start; a wrapper that set up but would not start makes the manager fail.
// Either way the callers get no audio and keep their silent arrays. A manager
// that stands posts AuralithEnvironmentManagerReadyNotification through
// platform/Notifications.h, with itself as the object, before init returns;
// one that failed posts nothing.
#pragma once
#include <cstdint>

#include "Auralith/Auralith/AuralithAudioTypes.h"

struct AuralithAUHALFromInputWrapper;

extern const char* const AuralithEnvironmentManagerReadyNotification;

struct AuralithEnvironmentManager {
  AuralithBufferList _buf = {};  // one buffer; nothing in the program reads it
  uint8_t _src = 0;
  AuralithAUHALFromInputWrapper* _auIn = nullptr;  // owned

  // The started manager, or null when the wrapper would not start.
  static AuralithEnvironmentManager* init();
  // The same around a wrapper already made (null: none), which the manager
  // owns from then on, whether it stands or not.
  static AuralithEnvironmentManager* initWithInputWrapper(AuralithAUHALFromInputWrapper* wrapper);
  // Stops and releases the wrapper.
  ~AuralithEnvironmentManager();

  AuralithAUHALFromInputWrapper* inputAudioUnit() const { return _auIn; }
  AuralithBufferList* buffer() { return &_buf; }
  void setBuffer(const AuralithBufferList& buffer) { _buf = buffer; }
  uint8_t source() const { return _src; }
  void setSource(uint8_t source) { _src = source; }
};
