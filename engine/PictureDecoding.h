// What the picture decoder's process runs (decoder/main.cpp; the image
// fuzzer calls it too): the picture its arguments name decoded through the
// picture-file boundary and reduced to what its caller needs, and the
// answer written on a file descriptor (platform/PictureDecoderProcess.h).
//
//   <program> media <largest side> <path>      as LoadImageFile gives it
//   <program> panel <width> <height> fit|fill <path>   as DecodePanelPicture
//
// Returns the process's exit code: 0 once answered, kDecoderExitNeedsMemory
// when the decode failed for want of memory, kDecoderExitMisused for other
// arguments.
#pragma once

int RunPictureDecoder(int argc, const char* const* argv, int answerFd);
