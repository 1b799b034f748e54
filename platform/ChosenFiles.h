// The answer of a file chooser that lists several files on one line: the
// chosen paths joined by a separator, then a newline (zenity prints that).
//
// A Linux file name may hold any byte but NUL and '/', so whatever byte
// separates the paths may also stand inside one, and no split of the text
// alone is safe. The answer is read against the file system instead: it is
// cut at every separator, and the pieces are joined back into the paths of
// regular files that exist, the way that leaves the fewest pieces naming
// nothing (among equal ways, the one with more files). Those pieces (a file
// deleted since it was chosen, a name the chooser could not print) are
// given back apart.
//
// Depends on POSIX only.
#pragma once
#include <string>
#include <vector>

namespace platform {

// The regular files the answer names, in its order. Pieces that name none
// go to unresolved when it is not null; empty ones are left out.
std::vector<std::string> ReadChosenFiles(const std::string& answer, char separator,
                                         std::vector<std::string>* unresolved);

}  // namespace platform
