// Files written whole or not at all. The bytes go to a temporary file in the
// target's folder, every write checked, are flushed to the disk, and only
// then is the file renamed to its name: a full disk, a quota or a file-size
// limit met half-way leaves no cut file under the name, and a reader never
// sees half of one. A failed write removes the temporary file again. A new
// file (WriteNewFileWhole) takes its name only when nothing is there: a
// file of the user's under the name is never replaced.
//
// Any thread. Depends on nothing else of ours.
#pragma once
#include <cstddef>

namespace platform {

// Writes size bytes to path, a file made with the given permissions less the
// umask's (0666 for a user's document). true when every byte is on the disk
// under the name; false with *error the errno of the step that failed.
bool WriteFileWhole(const char* path, const void* bytes, size_t size, int mode, int* error);
// The same for a file that must not replace anything: false with *error
// EEXIST when something (a file, a link, a pipe) has the name, or takes it
// meanwhile.
bool WriteNewFileWhole(const char* path, const void* bytes, size_t size, int mode, int* error);

// Renames from to to unless something is at to: false with errno EEXIST when
// it is, or the rename's own errno. A file system without the no-replace
// rename gets a link and an unlink, which refuse a taken name just the same
// (a link is linked itself, not what it points at).
bool RenameWithoutReplacing(const char* from, const char* to);

}  // namespace platform
