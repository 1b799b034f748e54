#include "platform/FileRead.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileReadOutcome ReadRegularFile(const char* path, int64_t maxSize, std::string* text) {
  if (!path || !text) return kFileUnreadable;
  // Non-blocking, so a named pipe opens at once and is refused by its type.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kFileMissing : kFileUnreadable;
  struct stat st;
  FileReadOutcome outcome = kFileRead;
  if (fstat(fd, &st) != 0) outcome = kFileUnreadable;
  else if (!S_ISREG(st.st_mode)) outcome = kFileNotRegular;
  else if (st.st_size > maxSize) outcome = kFileTooLarge;
  size_t start = text->size();
  char buffer[65536];
  while (outcome == kFileRead) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) outcome = kFileUnreadable;
    if (n <= 0) break;
    if (text->size() - start + (size_t)n > (size_t)maxSize) outcome = kFileTooLarge;
    else text->append(buffer, (size_t)n);
  }
  close(fd);
  if (outcome != kFileRead) text->resize(start);
  return outcome;
}

}  // namespace platform
