// Files read whole from paths the user or the environment names. Such a path
// may point anywhere: at a pipe, whose open would wait for a writer, at a
// device that never ends (/dev/zero), at a folder, or at a file far larger
// than anything of the kind. So the path is opened without blocking and is
// read only when it is a regular file no larger than the caller's bound,
// checked again while it is read (it may grow meanwhile). A link is followed.
//
// Any thread. Depends on nothing else of ours.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

enum FileReadOutcome { kFileMissing, kFileRead, kFileUnreadable, kFileNotRegular, kFileTooLarge };

// Reads the file at path into *text (appended) when it is a regular file of
// at most maxSize bytes. kFileMissing when nothing is at the path.
FileReadOutcome ReadRegularFile(const char* path, int64_t maxSize, std::string* text);

}  // namespace platform
