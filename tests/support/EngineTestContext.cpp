/*
 * Builds and tears down the engine that the fixtures run on. EngineTest::SetUp resets the clock,
 * opens the window and starts the engine on its context, and ScratchResourcesTest adds a resource
 * folder on top. FakeClock's state is static, shared by every engine in the process, so it has to
 * be reset for each test.
 */
#include "support/EngineTestContext.h"

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>

#include "support/GLTestContext.h"
#include "support/ImageFixtures.h"

namespace testing_support {

int64_t FakeClock::now = 0;
int FakeClock::reads = 0;
int FakeClock::sleeps = 0;
int FakeClock::sleptMs = 0;

int64_t FakeClock::Read() {
  ++reads;
  return now;
}

void FakeClock::Sleep(int ms) {
  ++sleeps;
  sleptMs += ms;
}

void FakeClock::Reset(int64_t start) {
  now = start;
  reads = 0;
  sleeps = 0;
  sleptMs = 0;
}

Engine* StartTestEngine(platform::Window* window, int width, int height) {
  if (!window) return nullptr;
  Engine* e = (Engine*)calloc(1, sizeof(Engine));
  if (!e) return nullptr;
  // Set before Init, so that time read during start-up already comes from the fake clock.
  e->readClock = FakeClock::Read;
  e->sleepFor = FakeClock::Sleep;
  e->Init(platform::GetGLContext(window), LUMIVEX_BIN_DIR);
  e->SetClearColor(0, 0, 0, 0);
  e->InitGLState();
  e->ResizeViewport(width, height, 0);
  e->SetReady();
  return e;
}

std::vector<int> ReadTexel(const Engine* e, int slot, int x, int y) {
  const TextureSlot& t = e->textures[slot];
  std::vector<uint8_t> all((size_t)t.width * t.height * 4);
  glBindTexture(GL_TEXTURE_2D, t.glName);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, all.data());
  // Rows are t.width texels of 4 bytes: in a slot 128 wide, texel (3, 2) starts at byte (2 * 128 +
  // 3) * 4 = 1036.
  const uint8_t* p = &all[((size_t)y * t.width + x) * 4];
  return {p[0], p[1], p[2]};
}

void StopTestEngine(Engine* e) {
  if (!e) return;
  e->Shutdown();
  free(e);
}

void EngineTest::SetUp() {
  FakeClock::Reset(100000);
  window = OpenGLTestWindow(width, height);
  ASSERT_NE(window, nullptr) << "no display: the tests run under Xvfb";
  e = StartTestEngine(window, width, height);
  ASSERT_NE(e, nullptr);
  engine = e;
}

void EngineTest::TearDown() {
  engine = nullptr;
  // The engine shuts down while the window and its GL context still exist.
  StopTestEngine(e);
  e = nullptr;
  if (window) CloseGLTestWindow(window);
  window = nullptr;
}

void ScratchResourcesTest::SetUp() {
  EngineTest::SetUp();
  // A failed ASSERT only leaves the base SetUp, so the failure has to be checked for here.
  if (HasFatalFailure()) return;
  bundle = MakeScratchFolder();
  resources = bundle + "Contents/Resources/";
  std::filesystem::create_directories(resources);
  // The engine gets the bundle path without its trailing '/'.
  ASSERT_EQ(e->SetResourcePaths(bundle.substr(0, bundle.size() - 1).c_str()), 1);
}

void ScratchResourcesTest::TearDown() {
  if (!bundle.empty()) RemoveFolder(bundle);
  EngineTest::TearDown();
}

}  // namespace testing_support
