// The frame-sharing benchmark: what publishing a frame costs the animation.
// The real engine on a real context draws frames of the given size (a
// cleared frame with a test picture, so the drawing itself is small and the
// read-back stands out) and prints, in ms per frame:
//   - the frame with nothing read back;
//   - the read-back alone (after glFinish, so the drawing is not in it):
//     glReadPixels of BGRA from the back buffer and the rows flipped;
//   - the frame with the read-back done in the present hook, as a consumer
//     that always wants a buffer makes it;
//   - with a PipeWire daemon at hand (XDG_RUNTIME_DIR), the frame with the
//     stream open and no consumer, when the hook asks for a buffer and gets
//     none.
//
//   bench_frame_sharing [--size WxH] [--frames N]
//
// Run it under Xvfb; the figures are for comparing runs, not for asserting.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/SyphonOutput.h"
#include "bench/BenchStats.h"
#include "engine/Engine.h"
#include "platform/AppLoop.h"
#include "platform/Bundle.h"
#include "platform/FrameStream.h"
#include "platform/Window.h"

namespace {

using namespace bench;

std::vector<uint8_t> pixels;

void ReadBack(Engine* e) { e->ReadBackBufferBgrx(pixels.data(), e->viewportWidth, e->viewportHeight); }

void DrawPicture(Engine* e) {
  glScissor(0, 0, e->viewportWidth / 2, e->viewportHeight);
  glEnable(GL_SCISSOR_TEST);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

// Mean wall time of a frame, glFinish included, so the rasteriser's work is
// counted where it is done.
double TimeFrames(Engine* e, int frames) {
  std::vector<double> times;
  for (int i = 0; i < frames; i++) {
    double start = WallMs();
    e->RenderFrame();
    glFinish();
    times.push_back(WallMs() - start);
    platform::PumpApplication();
  }
  return Mean(times);
}

}  // namespace

int main(int argc, char** argv) {
  int width = 1280, height = 720, frames = 300;
  for (int i = 1; i < argc; i++) {
    if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return 2;
    } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--size WxH] [--frames N]\n", argv[0]);
      return 2;
    }
  }
  if (!platform::InitApplication("Lumivex frame-sharing benchmark")) return 1;
  platform::WindowSpec spec;
  spec.title = "Lumivex frame-sharing benchmark";
  spec.width = width;
  spec.height = height;
  spec.flags = 0;
  platform::Window* window = platform::CreateGLWindow(spec);
  if (!window) {
    std::fprintf(stderr, "no GL window (run under Xvfb)\n");
    return 1;
  }
  platform::PumpApplication();
  platform::GLContext* context = platform::GetGLContext(window);
  platform::MakeContextCurrent(context);
  Engine* e = (Engine*)calloc(1, sizeof(Engine));
  std::string bundle = platform::GetBundlePath();
  e->Init(context, bundle.c_str());
  engine = e;
  e->InitGLState();
  platform::GetDrawableSize(window, &width, &height);
  e->ResizeViewport(width, height, 0);
  e->SetVerticalSync(false);
  e->SetWantedFps(1000);
  e->SetReady();
  e->overlayHook = DrawPicture;
  pixels.resize((size_t)width * height * 4);

  std::printf("# %dx%d, %d frames; ms per frame\n", width, height, frames);
  TimeFrames(e, 30);
  double plain = TimeFrames(e, frames);
  std::printf("frame, nothing read back      %8.3f\n", plain);

  std::vector<double> readBack;
  for (int i = 0; i < frames; i++) {
    e->RenderFrame();
    glFinish();
    double start = WallMs();
    ReadBack(e);
    readBack.push_back(WallMs() - start);
  }
  std::printf("read-back and flip alone      %8.3f (p95 %.3f)\n", Mean(readBack), Percentile95(readBack));

  e->presentHook = ReadBack;
  std::printf("frame, read back every frame  %8.3f\n", TimeFrames(e, frames));

  e->presentHook = PublishSyphonFrame;
  if (SetSyphonOutput(1) == 1) {
    std::printf("frame, stream without consumer %7.3f\n", TimeFrames(e, frames));
    StopSyphonOutput();
  } else {
    std::printf("frame, stream without consumer      - (no PipeWire daemon)\n");
  }

  e->presentHook = nullptr;
  engine = nullptr;
  e->Shutdown();
  free(e);
  platform::DestroyWindow(window);
  platform::ShutdownApplication();
  return 0;
}
