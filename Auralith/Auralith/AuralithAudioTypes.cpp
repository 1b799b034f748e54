/*
 * Allocates and frees buffer lists whose descriptors share one block with the count.
 */
#include "Auralith/Auralith/AuralithAudioTypes.h"

#include <cstddef>
#include <cstdlib>

AuralithBufferList* AllocateAudioBufferList(uint32_t n) {
  // Measured from mBuffers because the struct already includes one descriptor.
  size_t size = offsetof(AuralithBufferList, mBuffers) + sizeof(AuralithBuffer) * (n > 0 ? n : 1);
  return (AuralithBufferList*)std::calloc(1, size);
}

void FreeAudioBufferList(AuralithBufferList* list) {
  if (!list) return;
  for (uint32_t i = 0; i < list->mNumberBuffers; i++) std::free(list->mBuffers[i].mData);
  std::free(list);
}
