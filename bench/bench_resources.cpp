// The resource path: generating the whole stand-in folder, decoding a font
// atlas, reading a font file's blocks and laying out a menu line.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Font.h"
#include "engine/Texture.h"
#include "platform/Bundle.h"

extern char** environ;

namespace {

std::string Resources() { return platform::GetExecutableFolder() + "/Contents/Resources/"; }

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
