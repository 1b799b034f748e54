// Whole files read from a path a user or the environment chose. The path may
// name anything: a named pipe, whose open would wait for a writer that never
// comes, a device that never ends (/dev/zero), a folder, or a file far larger
// than what it claims to be. So it is opened without blocking, checked to be
// a regular file within the caller's bound, and read only then; a file that
// grows while it is read is cut off at the bound, never read on. A link is
// followed.
//
// Any thread. Depends on POSIX only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum FileReadOutcome { kFileRead, kFileMissing, kFileUnreadable, kFileNotRegular, kFileTooLarge };

// The file's bytes into *bytes (emptied first). kFileRead when it was read
// whole; any other outcome leaves *bytes empty.
FileReadOutcome ReadRegularFile(const char* path, size_t largestBytes, std::vector<uint8_t>* bytes);
// The same for a text file.
FileReadOutcome ReadRegularFile(const char* path, size_t largestBytes, std::string* text);
// A few words for a line saying why a file was not read ("it is not a
// regular file").
const char* DescribeFileReadOutcome(FileReadOutcome outcome);

}  // namespace platform
