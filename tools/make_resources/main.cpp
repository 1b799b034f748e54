// make_resources: writes the stand-in resource folder, the files the program
// looks up by name, or with --icons the program's icon into an icon theme
// folder. Usage: make_resources <Contents/Resources folder>
//                make_resources --icons <icon theme folder>
//
// Every file is made here from code (fixed seeds, so every build writes the
// same bytes); one writer per kind of resource, in Writers.h.
#include <FreeImage.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/make_resources/Writers.h"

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
  if (argc == 3 && std::strcmp(argv[1], "--icons") == 0) {
    FreeImage_Initialise(FALSE);
    bool written = resources::WriteAppIcons(argv[2]);
    FreeImage_DeInitialise();
    return written ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_resources <resource folder>\n       make_resources --icons <icon theme folder>\n");
    return 2;
  }
  std::string folder = argv[1];
  if (!MakeFolders(folder)) {
    std::fprintf(stderr, "make_resources: cannot create %s: %s\n", folder.c_str(), std::strerror(errno));
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  FreeImage_Initialise(FALSE);
  struct Writer {
    const char* kind;
    bool (*write)(const std::string&);
  };
  const Writer writers[] = {
      {"fonts", resources::WriteFonts},
      {"sprites", resources::WriteSprites},
      {"cut-out sprites", resources::WriteCutoutSprites},
      {"plain textures", resources::WritePlainTextures},
      {"models", resources::WriteModels},
      {"model textures", resources::WriteModelTextures},
      {"import samples", resources::WriteImportSamples},
      {"media pictures", resources::WriteMediaPictures},
      {"galaxy pictures", resources::WriteGalaxyPictures},
      {"op-art pictures", resources::WriteOpticalPictures},
      {"gauge pictures", resources::WriteGaugePictures},
      {"projection pictures", resources::WriteProjectionPictures},
      {"sounds", resources::WriteSounds},
      {"remote-panel skins", resources::WriteRemoteSkins},
  };
  int status = 0;
  for (const Writer& w : writers) {
    if (!w.write(folder)) {
      std::fprintf(stderr, "make_resources: the %s were not all written\n", w.kind);
      status = 1;
    }
  }
  FreeImage_DeInitialise();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("make_resources: wrote %s in %.2f s\n", folder.c_str(), seconds);
  return status;
}
