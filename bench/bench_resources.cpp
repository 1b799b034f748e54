// The resource path: generating the whole stand-in folder, decoding a font
// atlas, decoding camera photos as the picture task does, reading a font
// file's blocks and laying out a menu line.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Font.h"
#include "engine/Texture.h"
#include "platform/Bundle.h"

extern char** environ;

namespace {

std::string Resources() { return platform::GetExecutableFolder() + "/Contents/Resources/"; }

// Runs a program to its end; true when it ran and exited 0.
bool RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back((char*)a.c_str());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The resident high-water mark, in MB, since the last ResetPeakResident.
double ReadPeakResidentMb() {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, "VmHWM:", 6) == 0) kb = atof(line + 6);
  }
  fclose(f);
  return kb / 1024;
}
// Hands the heap's free pages back first, so that memory freed earlier does
// not hide the growth that follows.
void ResetPeakResident() {
  malloc_trim(0);
  if (FILE* f = fopen("/proc/self/clear_refs", "w")) {
    fputs("5", f);
    fclose(f);
  }
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return bytes;
  int c;
  while ((c = fgetc(f)) != EOF) bytes.push_back((uint8_t)c);
  fclose(f);
  return bytes;
}

// The generator as the build runs it, into a scratch folder.
void BM_GenerateResourceFolder(benchmark::State& state) {
  std::string tool = platform::GetExecutableFolder() + "/../tools/make_resources";
  char pattern[] = "/tmp/lumivex-bench-XXXXXX";
  std::string folder = mkdtemp(pattern);
  for (auto _ : state) {
    char* argv[] = {(char*)tool.c_str(), (char*)folder.c_str(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("make_resources not found");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("make_resources failed");
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GenerateResourceFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadImageFile(benchmark::State& state) {
  std::string path = Resources() + "fontc.png";
  for (auto _ : state) {
    int w = 0, h = 0, bpp = 0;
    uint8_t* pixels = LoadImageFile(path.c_str(), &w, &h, &bpp, 0);
    if (!pixels) {
      state.SkipWithError("no fontc.png");
      break;
    }
    free(pixels);
  }
}
BENCHMARK(BM_LoadImageFile)->Unit(benchmark::kMillisecond);

// A folder of 24-megapixel camera photos (6000 x 4000 JPEGs of fractal
// plasma, which compresses like a photograph), each decoded in turn as the
// picture task decodes a user's picture: at most 1024 a side. peak_mb is the
// resident growth over the decodes.
void BM_DecodeCameraPhotos(benchmark::State& state) {
  char pattern[] = "/tmp/lumivex-bench-XXXXXX";
  std::string folder = mkdtemp(pattern);
  std::vector<std::string> photos;
  for (int i = 0; i < 4; ++i) {
    std::string path = folder + "/photo" + std::to_string(i) + ".jpg";
    if (!RunProgram({"convert", "-size", "6000x4000", "-seed", std::to_string(i + 1), "plasma:fractal",
                     "-quality", "90", path})) {
      state.SkipWithError("convert could not make the photos");
      std::filesystem::remove_all(folder);
      return;
    }
    photos.push_back(path);
  }
  ResetPeakResident();
  const double before = ReadPeakResidentMb();
  size_t next = 0;
  for (auto _ : state) {
    int w = 0, h = 0, bpp = 0;
    uint8_t* pixels = LoadImageFile(photos[next++ % photos.size()].c_str(), &w, &h, &bpp, 1024);
    if (!pixels) {
      state.SkipWithError("a photo did not decode");
      break;
    }
    free(pixels);
  }
  state.counters["peak_mb"] = ReadPeakResidentMb() - before;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DecodeCameraPhotos)->Unit(benchmark::kMillisecond)->Iterations(12);

void BM_ParseFontBlocks(benchmark::State& state) {
  std::vector<uint8_t> file = ReadFile(Resources() + "fontc.fnt");
  for (auto _ : state) {
    FontGlyph* glyphs = nullptr;
    FontKerningPair* pairs = nullptr;
    int32_t glyphCount = 0, kerningCount = 0;
    benchmark::DoNotOptimize(ParseFontBlocks(file.data(), file.size(), &glyphs, &glyphCount, &pairs, &kerningCount));
    free(glyphs);
    free(pairs);
  }
}
BENCHMARK(BM_ParseFontBlocks);

void BM_LayoutMenuLine(benchmark::State& state) {
  std::vector<uint8_t> file = ReadFile(Resources() + "fontc.fnt");
  FontGlyph* glyphs = nullptr;
  FontKerningPair* pairs = nullptr;
  int32_t glyphCount = 0, kerningCount = 0;
  ParseFontBlocks(file.data(), file.size(), &glyphs, &glyphCount, &pairs, &kerningCount);
  const char* line = "Change scene: random delay, Frame rate: sync";
  for (auto _ : state) {
    benchmark::DoNotOptimize(LayoutText(line, glyphs, glyphCount, pairs, kerningCount, 512, nullptr, nullptr));
  }
  free(glyphs);
  free(pairs);
}
BENCHMARK(BM_LayoutMenuLine);

}  // namespace
