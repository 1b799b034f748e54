#include "platform/ChosenFiles.h"

#include <limits.h>
#include <sys/stat.h>

namespace platform {

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A path whose folder is missing names no file, and neither does any path
// that starts with it: its folder is a folder of theirs too. So a join that
// fails this can stop growing, and a list of files that all exist costs a
// few look-ups a piece.
bool HasFolder(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == 0 || slash == std::string::npos) return true;
  struct stat st;
  return stat(path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> CutAt(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return pieces;
    start = end + 1;
  }
}

// The best reading of the pieces from one on: the fewest pieces left naming
// nothing, then the most files.
struct Reading {
  size_t unnamed = 0;
  size_t files = 0;
  size_t last = std::string::npos;  // last piece of the file that starts here; npos: this piece names none
};

bool IsBetter(size_t unnamed, size_t files, const Reading& than) {
  return unnamed < than.unnamed || (unnamed == than.unnamed && files > than.files);
}

}  // namespace

std::vector<std::string> ReadChosenFiles(const std::string& answer, char separator,
                                         std::vector<std::string>* unresolved) {
  // The newline ends the answer; one that is part of the last name stays.
  std::string text = answer;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const std::vector<std::string> pieces = CutAt(text, separator);
  const size_t n = pieces.size();

  // From the last piece back, so each piece can rely on the best reading of
  // those after it.
  std::vector<Reading> best(n + 1);
  for (size_t i = n; i-- > 0;) {
    best[i].unnamed = best[i + 1].unnamed + 1;
    best[i].files = best[i + 1].files;
    // The chooser prints absolute paths: a piece that starts no path can
    // only be the rest of a name.
    if (pieces[i].empty() || pieces[i][0] != '/') continue;
    std::string path = pieces[i];
    for (size_t j = i;;) {
      if (path.size() >= PATH_MAX || !HasFolder(path)) break;
      if (IsRegularFile(path) && IsBetter(best[j + 1].unnamed, best[j + 1].files + 1, best[i])) {
        best[i].unnamed = best[j + 1].unnamed;
        best[i].files = best[j + 1].files + 1;
        best[i].last = j;
      }
      if (++j == n) break;
      path += separator;
      path += pieces[j];
    }
  }

  std::vector<std::string> files;
  for (size_t i = 0; i < n;) {
    if (best[i].last == std::string::npos) {
      if (unresolved && !pieces[i].empty()) unresolved->push_back(pieces[i]);
      i++;
      continue;
    }
    std::string path = pieces[i];
    for (size_t k = i + 1; k <= best[i].last; k++) path += separator + pieces[k];
    files.push_back(path);
    i = best[i].last + 1;
  }
  return files;
}

}  // namespace platform
