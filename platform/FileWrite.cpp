#include "platform/FileWrite.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace platform {
namespace {

std::atomic<unsigned> temporaryCount{0};

// The folder part of a path, with its trailing '/', or "" for a bare name.
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A new temporary file beside path, opened for writing; -1 with errno set
// when none can be made. Its name starts with a dot, so a desktop or a file
// manager showing the folder does not flash an icon for it. It is created
// with the mode, so the umask has its say as for any file the user's
// programs make.
int CreateTemporary(const std::string& path, int mode, std::string* temporary) {
  std::string folder = FolderOf(path);
  std::string name = path.substr(folder.size());
  for (int attempt = 0; attempt < 100; attempt++) {
    *temporary = folder + "." + name + "." + std::to_string((long)getpid()) + "." +
                 std::to_string(temporaryCount.fetch_add(1));
    int fd = open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (mode_t)mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  size_t written = 0;
  while (written < size) {
    ssize_t n = write(fd, bytes + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A write that takes nothing would loop for ever.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    written += (size_t)n;
  }
  return true;
}

// The rename lasts once the folder that holds the name is synced; the file
// is whole by then, so a failure here is not reported as the file's.
void SyncFolder(const std::string& path) {
  std::string folder = FolderOf(path);
  int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  fsync(dir);
  close(dir);
}

bool WriteWhole(const char* path, const void* bytes, size_t size, int mode, bool replace, int* error) {
  int failure = 0;
  std::string temporary;
  int fd = -1;
  if (!path || (!bytes && size > 0)) {
    failure = EINVAL;
  } else if ((fd = CreateTemporary(path, mode, &temporary)) < 0) {
    failure = errno;
  } else {
    if (!WriteAll(fd, (const uint8_t*)bytes, size) || fsync(fd) != 0) failure = errno;
    if (close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0) {
      bool placed = replace ? rename(temporary.c_str(), path) == 0 : RenameWithoutReplacing(temporary.c_str(), path);
      if (!placed) failure = errno;
    }
    if (failure != 0) unlink(temporary.c_str());
  }
  if (error) *error = failure;
  if (failure != 0) return false;
  SyncFolder(path);
  return true;
}

}  // namespace

bool WriteFileWhole(const char* path, const void* bytes, size_t size, int mode, int* error) {
  return WriteWhole(path, bytes, size, mode, true, error);
}

bool WriteNewFileWhole(const char* path, const void* bytes, size_t size, int mode, int* error) {
  return WriteWhole(path, bytes, size, mode, false, error);
}

bool RenameWithoutReplacing(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(from, to) != 0) return false;
  unlink(from);
  return true;
}

}  // namespace platform
