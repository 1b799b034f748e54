// Files written whole or not at all. The bytes go to a temporary file in the
// target's folder, every write checked, are flushed to the disk, and only
// then is the file renamed to its name: a full disk, a quota or a file-size
// limit met half-way leaves no cut file under the name, and a reader never
// sees half of one. A failed write removes the temporary file again.
//
// Any thread. Depends on nothing else of ours.
#pragma once
#include <cstddef>

namespace platform {

// Writes size bytes to path, a file made with the given permissions less the
// umask's (0666 for a user's document). true when every byte is on the disk
// under the name; false with *error the errno of the step that failed.
bool WriteFileWhole(const char* path, const void* bytes, size_t size, int mode, int* error);

}  // namespace platform
