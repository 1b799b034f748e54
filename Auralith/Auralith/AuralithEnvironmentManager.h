// The environment manager: creates the one input wrapper and starts it.
//
// A wrapper that could not be set up leaves the manager without one
// (inputAudioUnit answers null) and the manager still stands; a wrapper that
// set up but would not start makes the manager fail. Either way the callers
// get no audio and keep their silent arrays.
#pragma once
#include <cstdint>

#include "Auralith/Auralith/AuralithAudioTypes.h"

struct AuralithAUHALFromInputWrapper;

struct AuralithEnvironmentManager {
  AuralithBufferList _buf = {};  // one buffer; nothing in the program reads it
  uint8_t _src = 0;
  AuralithAUHALFromInputWrapper* _auIn = nullptr;  // owned

  // The started manager, or null when the wrapper would not start.
  static AuralithEnvironmentManager* init();
  // Stops and releases the wrapper.
  ~AuralithEnvironmentManager();

  AuralithAUHALFromInputWrapper* inputAudioUnit() const { return _auIn; }
  AuralithBufferList* buffer() { return &_buf; }
  void setBuffer(const AuralithBufferList& buffer) { _buf = buffer; }
  uint8_t source() const { return _src; }
  void setSource(uint8_t source) { _src = source; }
};
