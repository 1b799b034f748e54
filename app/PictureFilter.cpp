/*
 * Builds the chooser's filter argument, one pattern per extension, with letters bracketed in both
 * cases.
 */
#include "app/PictureFilter.h"

#include <cctype>

std::string MakePictureFilter(const char* const* extensions, int count) {
  std::string filter = "--file-filter=Pictures |";
  for (int i = 0; i < count; i++) {
    filter += " *.";
    for (const char* c = extensions[i]; *c; c++) {
      // isalpha is undefined for negative values other than EOF, which a plain char can hold.
      unsigned char letter = (unsigned char)*c;
      if (std::isalpha(letter)) {
        filter += '[';
        filter += (char)std::tolower(letter);
        filter += (char)std::toupper(letter);
        filter += ']';
      } else {
        filter += *c;
      }
    }
  }
  return filter;
}
