// The decoder's memory bound in an AddressSanitizer build, included by the
// decoder's main and by the test programs that stand in for it. There the
// sanitizer's shadow is reserved address space far beyond any limit on it
// (platform/PictureDecoderProcess.h), so the sanitizer's allocator is
// bounded instead: an allocation of more than half the decoder's memory
// gives null, as the address-space limit makes a larger one give in a
// normal build (where the decode's other blocks share the gigabyte), and a
// decoder whose resident memory passes twice the gigabyte is ended.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define DECODER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DECODER_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef DECODER_ADDRESS_SANITIZER
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=512:hard_rss_limit_mb=2048";
}
#endif
