#include "app/SyphonOutput.h"

uint8_t syphonEnabled = 0;
SyphonServer* syphonServer = nullptr;

int32_t SetSyphonOutput(int32_t on) {
  if (on == -1) return syphonEnabled;
  syphonEnabled = on != 0;
  return syphonEnabled;
}

void StopSyphonOutput() { syphonServer = nullptr; }
