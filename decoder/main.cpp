// lumivex-picture-decoder: decodes one of the user's pictures for the
// program, in a process the image library's readers can end or fill without
// harm to it (platform/PictureDecoderProcess.h; engine/PictureDecoding.h).
#include <unistd.h>

#include <new>

#include "engine/PictureDecoding.h"
#include "decoder/SanitizerBounds.h"
#include "platform/PictureDecoderProcess.h"

int main(int argc, char** argv) {
  platform::LimitPictureDecoder();
  // An allocation of ours beyond the limit is the same want of memory as
  // one of the readers'.
  std::set_new_handler([] { _exit(platform::kDecoderExitNeedsMemory); });
  // Ended at once: the process's memory goes with it, and nothing else is
  // left to do.
  _exit(RunPictureDecoder(argc, argv, platform::kDecoderAnswerFd));
}
