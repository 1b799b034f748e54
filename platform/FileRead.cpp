/*
 * Reads a whole regular file into a byte vector or a string, up to a size the caller sets. Both
 * overloads share one template, which checks the type and size of the opened file and then reads
 * to its end. On any outcome but kFileRead the container is left empty.
 */
#include "platform/FileRead.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

template <typename Bytes>
FileReadOutcome ReadInto(const char* path, size_t largestBytes, Bytes* bytes) {
  bytes->clear();
  if (!path || !*path) return kFileMissing;
  // Non-blocking, so a named pipe opens at once and is refused by its type;
  // a link is followed, so a link to a real file still reads.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? kFileMissing : kFileUnreadable;
  // Asking the descriptor, not the path, judges the same file that is read, even if the path is
  // replaced meanwhile.
  struct stat st;
  FileReadOutcome outcome = kFileRead;
  if (fstat(fd, &st) != 0) outcome = kFileUnreadable;
  else if (!S_ISREG(st.st_mode)) outcome = kFileNotRegular;
  else if ((unsigned long long)st.st_size > largestBytes) outcome = kFileTooLarge;
  if (outcome == kFileRead) bytes->reserve((size_t)st.st_size);
  char buffer[65536];
  while (outcome == kFileRead) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) outcome = kFileUnreadable;
    if (n <= 0) break;
    // The file may have grown since fstat, so the limit is checked again before each chunk is
    // added; exactly largestBytes still passes.
    if (bytes->size() + (size_t)n > largestBytes) outcome = kFileTooLarge;
    else bytes->insert(bytes->end(), buffer, buffer + n);
  }
  close(fd);
  // Swapping with a temporary also releases the reserved memory, which clear() would keep.
  if (outcome != kFileRead) Bytes().swap(*bytes);
  return outcome;
}

}  // namespace

FileReadOutcome ReadRegularFile(const char* path, size_t largestBytes, std::vector<uint8_t>* bytes) {
  return ReadInto(path, largestBytes, bytes);
}

FileReadOutcome ReadRegularFile(const char* path, size_t largestBytes, std::string* text) {
  return ReadInto(path, largestBytes, text);
}

const char* DescribeFileReadOutcome(FileReadOutcome outcome) {
  switch (outcome) {
    case kFileRead: return "it was read";
    case kFileMissing: return "there is no such file";
    case kFileNotRegular: return "it is not a regular file";
    case kFileTooLarge: return "it is larger than such a file may be";
    default: return "it cannot be read";
  }
}

}  // namespace platform
