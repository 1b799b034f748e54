// model_sheet: renders models into one contact-sheet PNG, to look at them.
//
//   model_sheet [--resources FOLDER] [-o SHEET.png] [--tile PIXELS] [NAME | FILE ...]
//
// Each NAME is a model of the resource folder (looked up as the program
// does: NAME.gfx, then .3ds, then .obj); each FILE (a path with a folder or
// an extension) is loaded from its own folder the same way. Without
// arguments every model file of the resource folder is drawn. Every model is
// loaded through the engine's own Model::Load, lit by one light and textured
// (with its own texture, else the picture its theme puts on it when the
// folder has it, else a UV test card), and drawn from a three-quarter view
// into its tile. One line per model tells its parts, vertices and triangles,
// or why it was refused. The exit status is 1 when any model was refused.
//
// Like the program, loading a 3DS or OBJ file writes its cache file beside
// it, and a cache file beside an imported file is what the next load reads.
#include <FreeImage.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Model.h"
#include "platform/Alert.h"
#include "platform/AppLoop.h"
#include "platform/Window.h"

namespace {

struct Entry {
  std::string label;   // what the line and the tile are called
  std::string folder;  // with a trailing '/'
  std::string name;    // the model name inside the folder
};

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string DefaultResourceFolder() {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "Contents/Resources/";
  exe[n] = '\0';
  std::filesystem::path tools = std::filesystem::path(exe).parent_path();
  return (tools.parent_path() / "bin" / "Contents" / "Resources").string() + "/";
}

// An argument with a folder or a model extension names a file; anything
// else a model of the resource folder.
Entry EntryFor(const std::string& argument, const std::string& resources) {
  std::filesystem::path p(argument);
  std::string ext = p.extension().string();
  bool isFile = argument.find('/') != std::string::npos || ext == ".gfx" || ext == ".3ds" || ext == ".obj";
  if (!isFile) return {argument, resources, argument};
  std::string folder = p.has_parent_path() ? p.parent_path().string() + "/" : "./";
  return {argument, folder, p.stem().string()};
}

std::vector<Entry> LibraryEntries(const std::string& resources) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& f : std::filesystem::directory_iterator(resources, error)) {
    std::string ext = f.path().extension().string();
    if (ext != ".gfx" && ext != ".3ds" && ext != ".obj") continue;
    std::string stem = f.path().stem().string();
    if (std::find(names.begin(), names.end(), stem) == names.end()) names.push_back(stem);
  }
  std::sort(names.begin(), names.end());
  std::vector<Entry> entries;
  for (const std::string& n : names) entries.push_back({n, resources, n});
  return entries;
}

// The picture a theme puts on each library model, where the theme gives it
// one that shows the shape (the black, environment-mapped ones get the test
// card instead).
const char* ThemeTexture(const std::string& name) {
  static const char* const table[][2] = {
      {"cube", "cdcover"},  {"plane", "rgb"},      {"plane2", "cdcover"},  {"grid", "cdcover"},
      {"tube", "optical1"}, {"sphere", "rgb"},     {"sphere2", "planet"},  {"cursor", "rgb"},
      {"hammer", "sala2"},  {"torus", "sala2"},    {"cdtop", "cdcover"},   {"cddisk", "cdtex"},
      {"ast1", "terrain1"}, {"skydome", "skytex"}, {"hexa", "hexapicture"},
  };
  for (const auto& row : table) {
    if (name == row[0]) return row[1];
  }
  return nullptr;
}

bool HasTextureFile(const std::string& folder, const char* name) {
  for (const char* suffix : {"", ".jpg", ".png"}) {
    if (Exists(folder + name + suffix)) return true;
  }
  return false;
}

// A UV test card: a checker of eight by eight cells, red growing with u and
// green with v, and a white corner marking u = v = 0.
int MakeTestCard(Engine* e) {
  const int side = 256;
  std::vector<uint8_t> pixels(side * side * 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      bool dark = ((x / 32) + (y / 32)) % 2 == 1;
      float k = dark ? 0.45f : 1.0f;
      uint8_t* p = &pixels[(y * side + x) * 3];
      bool marker = x < 32 && y < 32;
      p[0] = marker ? 255 : (uint8_t)(k * (60 + 195 * x / (side - 1)));
      p[1] = marker ? 255 : (uint8_t)(k * (60 + 195 * y / (side - 1)));
      p[2] = marker ? 255 : (uint8_t)(k * 150);
    }
  }
  // Rows go in bottom first, as the engine's decoded images do.
  return e->CreateMemoryTexture(pixels.data(), side, side, 3, GL_REPEAT);
}

struct Counts {
  int parts = 0, vertices = 0, triangles = 0;
};

Counts CountModel(const Model* m) {
  Counts c;
  c.parts = m->partCount;
  for (int p = 0; p < m->partCount; ++p) {
    c.vertices += m->parts[p].vertexCount;
    for (int g = 0; g < m->parts[p].groupCount; ++g) c.triangles += m->parts[p].groups[g].triangleCount;
  }
  return c;
}

void DrawTile(Model* m, int x, int y, int tile) {
  glViewport(x, y, tile, tile);
  glScissor(x, y, tile, tile);
  glEnable(GL_SCISSOR_TEST);
  glClearColor(0.16f, 0.17f, 0.2f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  // The vertices' own bounds: the model box is cut to whole units, which
  // loses a model a few units long.
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (int p = 0; p < m->partCount; ++p) {
    for (int i = 0; i < m->parts[p].vertexCount * 3; ++i) {
      lo[i % 3] = std::min(lo[i % 3], m->parts[p].vertices[i]);
      hi[i % 3] = std::max(hi[i % 3], m->parts[p].vertices[i]);
    }
  }
  if (lo[0] > hi[0]) return;
  float centre[3], radius = 0;
  for (int k = 0; k < 3; ++k) {
    centre[k] = (lo[k] + hi[k]) * 0.5f;
    radius += (hi[k] - lo[k]) * (hi[k] - lo[k]) * 0.25f;
  }
  radius = std::max(std::sqrt(radius), 0.5f);
  const float fov = 30;
  float distance = radius / std::sin(fov * 0.5f * 3.14159265f / 180) * 1.05f;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fov, 1, distance * 0.05, distance * 4);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The light comes from over the viewer's left shoulder.
  const float light[4] = {-0.5f, 0.8f, 0.6f, 0};
  const float white[4] = {1, 1, 1, 1}, ambient[4] = {0.3f, 0.3f, 0.3f, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, light);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glEnable(GL_NORMALIZE);
  glEnable(GL_DEPTH_TEST);
  // The engine's frame pipeline draws models from these client arrays.
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  const float view[3] = {0.55f, 0.5f, 0.67f};
  gluLookAt(centre[0] + view[0] * distance, centre[1] + view[1] * distance, centre[2] + view[2] * distance, centre[0],
            centre[1], centre[2], 0, 1, 0);
  m->Render(0);
  if (m->hasAlpha) m->Render(1);
}

void DrawLabels(Engine* e, const std::vector<std::string>& labels, int columns, int rows, int tile) {
  glViewport(0, 0, columns * tile, rows * tile);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, columns * tile, 0, rows * tile, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  for (size_t i = 0; i < labels.size(); ++i) {
    int col = (int)i % columns, row = (int)i / columns;
    float x = col * tile + 8.0f, y = (rows - 1 - row) * tile + 10.0f;
    // Glyphs are laid out downwards, as on the program's screen.
    e->DrawText(labels[i].c_str(), x, y + 14, 0, 0.45f, -0.45f, 1, 1, 0.85f, 1);
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

bool SaveSheet(const char* path, int width, int height) {
  std::vector<uint8_t> pixels((size_t)width * height * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
  FIBITMAP* b = FreeImage_ConvertFromRawBits(pixels.data(), width, height, width * 3, 24, FI_RGBA_RED_MASK,
                                             FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
  if (!b) return false;
  bool ok = FreeImage_Save(FIF_PNG, b, path, 0);
  FreeImage_Unload(b);
  return ok;
}

int Usage() {
  std::fprintf(stderr, "usage: model_sheet [--resources FOLDER] [-o SHEET.png] [--tile PIXELS] [NAME | FILE ...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string resources = DefaultResourceFolder(), output = "model_sheet.png";
  int tile = 256;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--resources" || a == "-o" || a == "--tile") && i + 1 < argc) {
      std::string value = argv[++i];
      if (a == "--resources") resources = value.back() == '/' ? value : value + "/";
      if (a == "-o") output = value;
      if (a == "--tile") tile = std::max(64, std::min(1024, std::atoi(value.c_str())));
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else {
      arguments.push_back(a);
    }
  }
  std::vector<Entry> entries;
  for (const std::string& a : arguments) entries.push_back(EntryFor(a, resources));
  if (arguments.empty()) entries = LibraryEntries(resources);
  if (entries.empty()) {
    std::fprintf(stderr, "model_sheet: no models in %s\n", resources.c_str());
    return 1;
  }

  platform::SetAlertsHeadless(true);
  if (!platform::InitApplication("Lumivex model sheet")) return 1;
  platform::WindowSpec spec;
  spec.title = "Lumivex model sheet";
  spec.width = 64;
  spec.height = 64;
  spec.flags = 0;
  platform::Window* window = platform::CreateGLWindow(spec);
  if (!window) {
    std::fprintf(stderr, "model_sheet: no GL window (run it under X or Xvfb)\n");
    platform::ShutdownApplication();
    return 1;
  }
  Engine* e = (Engine*)calloc(1, sizeof(Engine));
  engine = e;
  std::string bundle = std::filesystem::path(resources).parent_path().parent_path().parent_path().string();
  e->Init(platform::GetGLContext(window), bundle.c_str());
  snprintf(e->resourceFolder, sizeof e->resourceFolder, "%s", resources.c_str());
  e->InitGLState();
  e->LoadFont("font");

  int columns = std::min(6, (int)entries.size());
  int rows = ((int)entries.size() + columns - 1) / columns;
  int width = columns * tile, height = rows * tile;
  // The sheet is drawn off screen, so it may be larger than the display.
  GLuint fbo = 0, colour = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    std::fprintf(stderr, "model_sheet: no off-screen buffer of %d x %d\n", width, height);
    return 1;
  }
  glClearColor(0.1f, 0.1f, 0.12f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  int testCard = MakeTestCard(e);
  int refused = 0;
  std::vector<std::string> labels;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    labels.push_back(entry.label);
    // The files the load will try, in its order.
    std::vector<std::string> present;
    for (const char* ext : {".gfx", ".3ds", ".obj"}) {
      if (Exists(entry.folder + entry.name + ext)) present.push_back(entry.name + ext);
    }
    if (present.empty()) {
      std::printf("%s: refused: no %s.gfx, .3ds or .obj in %s\n", entry.label.c_str(), entry.name.c_str(),
                  entry.folder.c_str());
      ++refused;
      continue;
    }
    snprintf(e->resourceFolder, sizeof e->resourceFolder, "%s", entry.folder.c_str());
    int index = e->AddModel(entry.name.c_str(), false);
    Model* m = index >= 0 ? e->GetModel(index) : nullptr;
    std::string tried;
    for (const std::string& f : present) tried += (tried.empty() ? "" : ", ") + f;
    if (!m || m->partCount == 0) {
      std::printf("%s: refused: damaged or not a model file (%s)\n", entry.label.c_str(), tried.c_str());
      ++refused;
      continue;
    }
    Counts c = CountModel(m);
    std::printf("%s: %d part%s, %d vertices, %d triangles (%s)\n", entry.label.c_str(), c.parts, c.parts == 1 ? "" : "s",
                c.vertices, c.triangles, tried.c_str());
    // As the themes show them: white, lit, line models as lines.
    m->SetEnabled(1);
    m->SetColor(1, 1, 1);
    m->SetLighting(1);
    m->SetFrustumCulling(0);
    if (entry.name == "grid") m->SetSolid(false);
    bool ownTexture = false;
    for (int p = 0; p < m->partCount; ++p) {
      for (int g = 0; g < m->parts[p].groupCount; ++g) ownTexture = ownTexture || m->parts[p].groups[g].diffuseTexture;
    }
    if (!ownTexture) {
      const char* themed = entry.folder == resources ? ThemeTexture(entry.name) : nullptr;
      int slot = themed && HasTextureFile(resources, themed) ? e->LoadTexture(themed, GL_REPEAT, false) : 0;
      m->SetTexture(slot ? slot : testCard);
    }
    int col = (int)i % columns, row = (int)i / columns;
    DrawTile(m, col * tile, (rows - 1 - row) * tile, tile);
    m->SetEnabled(0);
  }
  DrawLabels(e, labels, columns, rows, tile);
  bool saved = SaveSheet(output.c_str(), width, height);
  if (saved) {
    std::printf("model_sheet: wrote %s (%d x %d)\n", output.c_str(), width, height);
  } else {
    std::fprintf(stderr, "model_sheet: cannot write %s\n", output.c_str());
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &depth);
  glDeleteRenderbuffers(1, &colour);
  glDeleteFramebuffers(1, &fbo);
  e->Shutdown();
  engine = nullptr;
  free(e);
  platform::DestroyWindow(window);
  platform::ShutdownApplication();
  return saved && refused == 0 ? 0 : 1;
}
