// The frame benchmark: the real engine on a real context renders themes for a
// fixed number of frames, fed a fixed synthetic signal, and prints one line
// per theme to compare between two runs.
//
//   bench_frames [--size WxH] [--frames N] [--seed S] [--themes all|none|i,j,...]
//                [--shots DIR] [--no-scenes] [--fill]
//
// Before the themes, one "models" line: 200 lit, textured cubes and one
// sphere2 from the resource folder (built here the same shape when the
// folder has none), drawn by the engine's frame alone, then a "flares" line (64
// occlusion-faded flares with chains on a turning sphere) and a
// "materials" line (cubes through the DOT3 passes, and cubes with a
// lightmap unit and a sphere map). --no-scenes leaves these three out, for
// runs under a profiler that should count the themes alone.
//
// Per theme: the rate the frames came at (event pumping included), the mean
// and 95th percentile of the whole frame (scheduler and theme Update, the
// engine's frame, and glFinish), the part of it spent in our own code, the
// theme-switch time, the cores the process used (the rasteriser's threads
// with the main thread) and the peak resident memory so far.
// Our part is the scheduler and Update (wall time: nothing but our code runs
// there) plus the main thread's CPU time inside the engine's frame (object
// updates and draw submission, with the driver's own front end on this
// thread; the rasteriser's threads and the waits for them are not in it).
// Every theme is built with the same seed (--seed) and the engine's clock
// moves a sixtieth of a second a frame, so the same theme and seed draw the
// same frames on any machine.
// Whatever the machine's load, a run draws the very same frames (the
// animation, emitters, physics and fades all read that clock), so two
// builds' --shots can be compared pixel for pixel, and a slow run does not
// draw heavier frames (more particles per step) than a quick one.
// --fill counts the fragments each frame writes (an occlusion query around
// the whole frame) and adds two columns: the mean frame's fragments in
// screens of the window's size, and the frame time that fill alone takes at
// the rate the "fill" scene measured first (full-window textured quads added
// over one another, the commonest layer of a theme). A theme whose fill time
// is near its frame time is bound by the pixels the rasteriser fills; the
// time beyond it goes to vertices, copies, waits and our own code. Copies
// (glCopyTexSubImage2D) and clears are not fragments and are not counted.
// Run it under Xvfb; the figures are for comparing runs, not for asserting.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/ThemeRegistry.h"
#include "bench/BenchEngine.h"
#include "bench/BenchSignal.h"
#include "bench/BenchStats.h"
#include "engine/Engine.h"
#include "engine/ScreenPasses.h"
#include "engine/VectorSet.h"
#include "input/AudioFeed.h"
#include "platform/AppLoop.h"

namespace {

using namespace bench;

struct Options : RunOptions {
  std::vector<int> themes;
  // Where each theme's last frame is saved as theme<index>.png; none when empty.
  std::string shots;
  bool scenes = true;
  bool fill = false;
};

bool ParseOptions(int argc, char** argv, Options* o) {
  bool all = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    int taken = value ? ParseRunOption(arg, value, o) : 0;
    if (taken < 0) return false;
    if (taken > 0) {
      ++i;
    } else if (arg == "--no-scenes") {
      o->scenes = false;
    } else if (arg == "--fill") {
      o->fill = true;
    } else if (arg == "--shots" && value) {
      o->shots = value;
      ++i;
    } else if (arg == "--themes" && value) {
      ++i;
      if (strcmp(value, "all") == 0) continue;
      all = false;
      if (strcmp(value, "none") == 0) continue;
      for (const char* p = value; *p;) {
        char* end = nullptr;
        long index = strtol(p, &end, 10);
        if (end == p || !IsThemeIndex((int)index)) return false;
        o->themes.push_back((int)index);
        p = *end == ',' ? end + 1 : end;
        if (*end && *end != ',') return false;
      }
    } else {
      return false;
    }
  }
  if (all) {
    for (int i = 0; i < kThemeCount; ++i) o->themes.push_back(i);
  }
  return true;
}

// Fills a model that loaded nothing with one part of vertexCount vertices
// and triangleCount triangles from the builder; false when it cannot.
template <typename Build>
bool BuildStandIn(Model* model, int vertexCount, int triangleCount, Build build) {
  if (model->partCount > 0) return true;
  if (!Model::CreateProceduralPart(model, vertexCount, triangleCount)) return false;
  build(model->parts[0].vertices, model->parts[0].texCoords, model->parts[0].groups[0].indices);
  model->ComputeNormals();
  model->ComputeBounds();
  model->UpdateTransform();
  return true;
}

// Side 100, four vertices and two triangles per face.
void BuildCube(float* v, float* uv, uint16_t* index) {
  for (int face = 0; face < 6; ++face) {
    const int axis = face / 2;
    const float sign = face % 2 ? -1.0f : 1.0f;
    const int u = (axis + 1) % 3, w = (axis + 2) % 3;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
      float* p = &v[(face * 4 + k) * 3];
      p[axis] = 50 * sign;
      p[u] = 50 * corners[k][0];
      p[w] = 50 * corners[k][1] * sign;
      uv[(face * 4 + k) * 2] = (corners[k][0] + 1) / 2;
      uv[(face * 4 + k) * 2 + 1] = (corners[k][1] + 1) / 2;
    }
    const uint16_t base = (uint16_t)(face * 4);
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k) index[face * 6 + k] = (uint16_t)(base + quad[k]);
  }
}

// Radius 40, 32 rings of 16 vertices from the north pole side.
constexpr int kRings = 32, kSegments = 16;
void BuildSphere(float* v, float* uv, uint16_t* index) {
  for (int r = 0; r < kRings; ++r) {
    const double theta = M_PI * (r + 0.5) / kRings;
    for (int s = 0; s < kSegments; ++s) {
      const double phi = 2 * M_PI * s / kSegments;
      float* p = &v[(r * kSegments + s) * 3];
      p[0] = (float)(40 * std::sin(theta) * std::cos(phi));
      p[1] = (float)(40 * std::cos(theta));
      p[2] = (float)(-40 * std::sin(theta) * std::sin(phi));
      uv[(r * kSegments + s) * 2] = (float)s / kSegments;
      uv[(r * kSegments + s) * 2 + 1] = (float)r / (kRings - 1);
    }
  }
  int t = 0;
  for (int r = 0; r + 1 < kRings; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      const uint16_t a = (uint16_t)(r * kSegments + s), b = (uint16_t)(r * kSegments + (s + 1) % kSegments);
      const uint16_t c = (uint16_t)(a + kSegments), d = (uint16_t)(b + kSegments);
      const uint16_t tris[6] = {a, c, d, a, d, b};
      for (int k = 0; k < 6; ++k) index[t * 3 + k] = tris[k];
      t += 2;
    }
  }
}

// The scenes' light: white, above and behind the camera.
void AddSceneLight(Engine* e) {
  Light* light = e->GetLight(e->AddLight());
  if (!light) return;
  light->SetPosition(0, 500, -500, 1);
  light->SetEnabled(1);
}

// Renders the scene already built for the given number of frames and prints
// its line: the whole frame, the main thread's CPU in the engine's frame,
// the triangles of the last frame and a note.
void PrintSceneLine(Engine* e, int frames, const char* name, const char* note) {
  std::vector<double> frame, ours;
  int triangles = 0;
  double run0 = WallMs();
  double cpu0 = ProcessCpuMs();
  for (int f = 0; f < frames; ++f) {
    platform::PumpApplication();
    double w0 = WallMs(), c0 = ThreadCpuMs();
    AdvanceBenchClock();
    e->RenderFrame();
    double c1 = ThreadCpuMs();
    glFinish();
    frame.push_back(WallMs() - w0);
    ours.push_back(c1 - c0);
    triangles = e->trianglesDrawn;
  }
  double runMs = WallMs() - run0;
  printf("%-4s %-26s %8.1f %8.3f %8.3f %8.3f %8.3f %8s %6.2f %9.1f  %d triangles, %s\n", "-", name,
         frames * 1000.0 / runMs, Mean(frame), Percentile95(frame), Mean(ours), Percentile95(ours), "-",
         (ProcessCpuMs() - cpu0) / runMs, PeakResidentMb(), triangles, note);
  fflush(stdout);
}

// A w x h RGB texture from a function of the texel's place in 0..1.
template <typename Texel>
int MakeTexture(Engine* e, int side, Texel texel) {
  std::vector<uint8_t> pixels((size_t)side * side * 3);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) texel((float)x / (side - 1), (float)y / (side - 1), &pixels[(y * side + x) * 3]);
  }
  return e->CreateMemoryTexture(pixels.data(), side, side, 3, GL_REPEAT);
}

void ResetCamera(Engine* e) {
  e->ClearScene();
  Set3(e->worldScale, 1, 1, 1);
  Set3(e->cameraPosition, 0, 0, 0);
  Set3(e->cameraRotation, 0, 0, 0);
  e->InvalidateAllModels();
}

// The flares line: a turning sphere carrying 64 occlusion-faded flares with
// chains, so that each draw reads back 64 depths and half the flares fade.
void BenchFlares(Engine* e, int frames) {
  ResetCamera(e);
  const int glow = MakeTexture(e, 64, [](float u, float v, uint8_t* out) {
    float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2;
    uint8_t c = (uint8_t)(255 * std::fmax(0.0f, 1 - r) * std::fmax(0.0f, 1 - r));
    out[0] = out[1] = out[2] = c;
  });
  const int model = e->AddModel("sphere2", false);
  Model* sphere = e->GetModel(model);
  if (!sphere || !BuildStandIn(sphere, kRings * kSegments, (kRings - 1) * kSegments * 2, BuildSphere)) {
    printf("flares: the scene could not be built\n");
    return;
  }
  sphere->SetPosition(0, 0, 200);
  sphere->SetEnabled(1);
  Animator* spin = e->GetAnimator(e->AddAnimatorFor(model));
  spin->SetSpin(0, 0.5f, 0);
  spin->SetEnabled(1);
  const int vertices = sphere->parts[0].vertexCount;
  for (int i = 0; i < 64; ++i) {
    LensFlare* flare = e->GetLensFlare(e->AddLensFlareFor(model));
    flare->AddTextureFrame(glow);
    flare->AddAttachment(model, 0, (i * vertices / 64 + i) % vertices, 0, 0, 0);
    flare->SetSize(6);
    flare->SetColor(1, 0.8f, 0.5f, 1);
    flare->SetStyle(i % 6);
    flare->SetChain(12, i % 2, 0.05f, 0);
    flare->SetDepthMode(2);
    flare->SetEnabled(1);
  }
  PrintSceneLine(e, frames, "flares", e->flareOcclusion ? "64 flares, occlusion tested" : "64 flares, no occlusion");
  e->ClearScene();
}

// The materials line: 100 cubes drawn by the DOT3 passes (normal, specular
// and diffuse maps) and 100 with a lightmap unit and a sphere map.
void BenchMaterials(Engine* e, int frames) {
  ResetCamera(e);
  AddSceneLight(e);
  const int diffuse = MakeTexture(e, 64, [](float u, float v, uint8_t* out) {
    out[0] = (uint8_t)(90 + 140 * u);
    out[1] = (uint8_t)(90 + 140 * v);
    out[2] = 160;
  });
  const int normals = MakeTexture(e, 64, [](float u, float v, uint8_t* out) {
    float nx = 0.4f * std::sin(u * 12.566f), ny = 0.4f * std::sin(v * 12.566f);
    float nz = std::sqrt(std::fmax(0.0f, 1 - nx * nx - ny * ny));
    out[0] = (uint8_t)(127.5f + 127.5f * nx);
    out[1] = (uint8_t)(127.5f + 127.5f * ny);
    out[2] = (uint8_t)(127.5f + 127.5f * nz);
  });
  const int lightmap = MakeTexture(e, 64, [](float u, float v, uint8_t* out) {
    float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
    out[0] = out[1] = out[2] = (uint8_t)(255 * std::fmax(0.2f, 1 - r * 1.6f));
  });
  int dot3 = 0;
  for (int i = 0; i < 200; ++i) {
    Model* cube = e->GetModel(e->AddModel("cube", false));
    if (!cube || !BuildStandIn(cube, 24, 12, BuildCube)) {
      printf("materials: the scene could not be built\n");
      return;
    }
    cube->ScaleVerticesUniform(0.8f);
    cube->SetPosition(-1425 + 150 * (i % 20), -675 + 150 * (i / 20), 2000);
    cube->SetRotation(i * 7.0f, i * 13.0f, 0);
    cube->SetLighting(1);
    cube->SetTexture(diffuse);
    if (i % 2 == 0) {
      cube->SetTextureChannel(normals, kNormalChannel);
      cube->SetTextureChannel(normals, kSpecularChannel);
      cube->ComputeTangentSpace(true);
      dot3 += e->useDot3 != 0;
    } else {
      cube->SetTextureChannel(lightmap, kLightmapChannel);
      cube->SetTextureChannel(lightmap, kEnvironmentChannel);
    }
    cube->SetEnabled(1);
  }
  char note[96];
  snprintf(note, sizeof note, "%d cubes through DOT3, 100 lightmapped and sphere-mapped", dot3);
  PrintSceneLine(e, frames, "materials", note);
  e->ClearScene();
}

// The models line: the scene built once, then only the engine's frame.
void BenchModels(Engine* e, int frames) {
  ResetCamera(e);
  uint8_t checker[64 * 64 * 3];
  for (int i = 0; i < 64 * 64; ++i) {
    const uint8_t c = ((i % 64) / 8 + (i / 64) / 8) % 2 ? 230 : 90;
    checker[i * 3] = c;
    checker[i * 3 + 1] = (uint8_t)(c / 2 + 40);
    checker[i * 3 + 2] = (uint8_t)(255 - c);
  }
  const int texture = e->CreateMemoryTexture(checker, 64, 64, 3, GL_REPEAT);
  AddSceneLight(e);
  bool built = true;
  int fromFiles = 0;
  for (int i = 0; i < 200; ++i) {
    Model* cube = e->GetModel(e->AddModel("cube", false));
    fromFiles += cube && cube->partCount > 0;
    if (!cube || !BuildStandIn(cube, 24, 12, BuildCube)) {
      built = false;
      break;
    }
    // A 20 x 10 wall in front of the camera, each cube turned its own way.
    cube->ScaleVerticesUniform(0.8f);
    cube->SetPosition(-1425 + 150 * (i % 20), -675 + 150 * (i / 20), 2000);
    cube->SetRotation(i * 7.0f, i * 13.0f, 0);
    cube->SetLighting(1);
    cube->SetTexture(texture);
    cube->SetEnabled(1);
  }
  Model* sphere = e->GetModel(e->AddModel("sphere2", false));
  fromFiles += sphere && sphere->partCount > 0;
  if (!built || !sphere || !BuildStandIn(sphere, kRings * kSegments, (kRings - 1) * kSegments * 2, BuildSphere)) {
    printf("models: the scene could not be built\n");
    return;
  }
  sphere->SetPosition(0, 0, 600);
  sphere->SetLighting(1);
  sphere->SetTexture(texture);
  sphere->SetEnabled(1);

  PrintSceneLine(e, frames, "models",
                 fromFiles == 201 ? "models from the resource folder" : "stand-ins built here");
  e->ClearScene();
}

// The rate the rasteriser fills full-window layers at, in fragments per
// millisecond: kLayers quads over the whole window, each textured with a
// mip-mapped sprite and added over the ones before, as most theme layers are.
double MeasureFillRate(Engine* e, int width, int height) {
  constexpr int kLayers = 24, kFrames = 20;
  const int16_t sprite = e->LoadTexture("particle", GL_CLAMP, false);
  glViewport(0, 0, width, height);
  PushScreenMatrices();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, e->textures[sprite].glName);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glColor4f(0.05f, 0.05f, 0.05f, 1);
  std::vector<double> frame;
  for (int f = 0; f < kFrames; ++f) {
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    double w0 = WallMs();
    for (int k = 0; k < kLayers; ++k) DrawScreenQuad(0, 0, 1, 1);
    glFinish();
    frame.push_back(WallMs() - w0);
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  PopScreenMatrices();
  std::sort(frame.begin(), frame.end());
  // The median frame: the first ones pay for the texture's upload.
  double ms = frame[frame.size() / 2];
  double rate = kLayers * (double)width * height / ms;
  printf("# fill: %d full-window sprite layers in %.3f ms, %.0f M fragments a second\n", kLayers, ms,
         rate / 1000);
  return rate;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    fprintf(stderr, "usage: %s [--size WxH] [--frames N] [--seed S] [--themes all|none|i,j,...] [--shots DIR] "
                    "[--no-scenes] [--fill]\n",
            argv[0]);
    return 2;
  }
  BenchEngine bench;
  if (!StartBenchEngine("Lumivex frame benchmark", options.width, options.height, &bench)) return 1;
  Engine* e = bench.engine;
  const int width = bench.width, height = bench.height;

  printf("# %dx%d, %d frames per theme; times in ms; ours = scheduler + Update + engine frame on "
         "the main thread's CPU\n",
         width, height, options.frames);
  const double fillRate = options.fill ? MeasureFillRate(e, width, height) : 0;
  printf("%-4s %-26s %8s %8s %8s %8s %8s %8s %6s %9s%s\n", "idx", "theme", "fps", "mean", "p95", "ours",
         "ours95", "switch", "cores", "peakMB", options.fill ? "  screens   fillms" : "");
  GLuint fillQuery = 0;
  if (options.fill) glGenQueries(1, &fillQuery);
  // First, so that the last line is still the last theme's.
  if (options.scenes) {
    BenchModels(e, options.frames);
    BenchFlares(e, options.frames);
    BenchMaterials(e, options.frames);
  }
  for (int index : options.themes) {
    // Each theme starts from the same signal, so one theme's line does not
    // depend on the themes run before it.
    int tick = 0;
    FeedSignal(tick);
    glFinish();
    srand(options.seed);
    double s0 = WallMs();
    SelectTheme(index);
    glFinish();
    double switchMs = WallMs() - s0;

    std::vector<double> frame, ours;
    frame.reserve(options.frames);
    ours.reserve(options.frames);
    double run0 = WallMs();
    double cpu0 = ProcessCpuMs();
    double fragments = 0;
    for (int f = 0; f < options.frames; ++f, ++tick) {
      double frameMs, oursMs;
      if (options.fill) glBeginQuery(GL_SAMPLES_PASSED, fillQuery);
      MeasureFrame(e, tick, &frameMs, &oursMs);
      if (options.fill) {
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint64 passed = 0;
        glGetQueryObjectui64v(fillQuery, GL_QUERY_RESULT, &passed);
        fragments += (double)passed;
      }
      frame.push_back(frameMs);
      ours.push_back(oursMs);
    }
    double runMs = WallMs() - run0;
    // The back buffer still holds the last frame: nothing presents it.
    if (!options.shots.empty()) {
      std::string path = options.shots + "/theme" + std::to_string(index) + ".png";
      if (!e->SaveScreenshot(path.c_str())) fprintf(stderr, "could not save %s\n", path.c_str());
    }
    double cores = (ProcessCpuMs() - cpu0) / runMs;
    printf("%-4d %-26s %8.1f %8.3f %8.3f %8.3f %8.3f %8.2f %6.2f %9.1f", index, themeTable[index].name,
           options.frames * 1000.0 / runMs, Mean(frame), Percentile95(frame), Mean(ours), Percentile95(ours),
           switchMs, cores, PeakResidentMb());
    if (options.fill) {
      double perFrame = fragments / options.frames;
      printf(" %8.2f %8.3f", perFrame / ((double)width * height), perFrame / fillRate);
    }
    printf("\n");
    fflush(stdout);
  }

  if (fillQuery) glDeleteQueries(1, &fillQuery);
  StopBenchEngine(&bench);
  return 0;
}
