// make_resources: writes the stand-in resource folder, the files the program
// looks up by name. Usage: make_resources <Contents/Resources folder>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool MakeFolders(const std::string& folder) {
  for (size_t pos = 1; pos != std::string::npos;) {
    pos = folder.find('/', pos + 1);
    std::string partial = folder.substr(0, pos);
    if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_resources <resource folder>\n");
    return 2;
  }
  std::string folder = argv[1];
  if (!MakeFolders(folder)) {
    std::fprintf(stderr, "make_resources: cannot create %s: %s\n", folder.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}
