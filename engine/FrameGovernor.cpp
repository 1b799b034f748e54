// Frame pacing: the one-second frame count, the governor that steers the
// delay between drawn frames towards the wanted rate, and the full-screen
// fade that runs on the drawn frames.
//
// The governor moves its delay by 1 ms per drawn frame: up when the last
// frame came faster than wanted, down (never below 0) when slower. The gate at
// the begin of frame lets a frame draw only once the delay has passed since
// the start of the last drawn frame. From 100 frames per second up the
// governor is off and frames are paced only by the timer and the drawing.
#include <GL/gl.h>

#include "engine/Engine.h"

int64_t NextFrameDelay(int32_t wantedFps, int64_t frameDelay, int64_t elapsedMs) {
  if (wantedFps >= 100) return 0;
  // Two frames in the same millisecond count as too slow: the division is in
  // floating point, so 0 gives infinity, which is no rate at all.
  int32_t rate = 0;
  if (elapsedMs > 0) rate = (int32_t)(1000.0f / (float)elapsedMs);
  bool tooSlow = elapsedMs <= 0 || wantedFps > rate;
  if (tooSlow) return frameDelay > 0 ? frameDelay - 1 : frameDelay;
  if (wantedFps < rate) return frameDelay + 1;
  return frameDelay;
}

void Engine::CountFrame() {
  int32_t counted = frameCount;
  frameCount = counted + 1;
  if (nowMs > lastFpsTime + 1000) {
    // The frame that closes the window is not counted in it.
    fps = counted;
    frameCount = 0;
    lastFpsTime = nowMs;
  }
}

void Engine::StepFrameGovernor() {
  if (wantedFps >= 100) {
    frameDelay = 0;
    return;
  }
  frameDelay = NextFrameDelay(wantedFps, frameDelay, nowMs - lastFrameTime);
  lastFrameTime = nowMs;
}

void Engine::SetWantedFps(int rate) {
  wantedFps = rate;
  fps = 0;
  frameCount = 0;
  frameDelay = 0;
}

void Engine::Fade(float r, float g, float b, float alpha, float step) {
  if (!fadeActive) {
    fadeActive = 1;
    fadeColor[0] = r;
    fadeColor[1] = g;
    fadeColor[2] = b;
    fadeColor[3] = alpha;
    fadeStep = step;
    fadeNextStep = 0;
    return;
  }
  DrawFadeColor();
  if (nowMs > fadeNextStep + 10) {
    fadeNextStep = nowMs + 10;
    fadeColor[3] += fadeStep;
    if (fadeColor[3] <= 0 || fadeColor[3] >= 1) fadeActive = 0;
  }
}

void Engine::DrawFadeColor() {
  Enter2DLayer(viewportWidth, viewportHeight);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The screen passes wind their quads clockwise; the fade leaves that
  // front face, and texturing off, to what follows it.
  glFrontFace(GL_CW);
  glDisable(GL_TEXTURE_2D);
  glColor4fv(fadeColor);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(viewportWidth, 0);
  glVertex2f(viewportWidth, viewportHeight);
  glVertex2f(0, viewportHeight);
  glEnd();
  Leave2DLayer();
  glDisable(GL_BLEND);
}
