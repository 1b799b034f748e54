#include "platform/MidiSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

const char kSequencerPath[] = "/dev/snd/seq";

const char* GetSequencerPath() {
  const char* path = std::getenv("LUMIVEX_MIDI_SEQUENCER");
  return path && *path ? path : kSequencerPath;
}

// The errors that say the device is not there or not ours to use.
bool MeansNoDevice(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENODEV:
    case ENXIO:
    case EACCES:
    case EPERM:
    case EROFS:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool HasMidiSystem(char* reason, int size) {
  const char* path = GetSequencerPath();
  // Read-only is enough to learn whether it opens; the probe's sequencer
  // client lives only as long as the descriptor.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  int error = errno;
  if (!MeansNoDevice(error)) return true;
  if (reason && size > 0) std::snprintf(reason, (size_t)size, "%s: %s", path, std::strerror(error));
  return false;
}

}  // namespace platform
