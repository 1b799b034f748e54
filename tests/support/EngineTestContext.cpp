#include "support/EngineTestContext.h"

#include <cstdlib>

#include "support/GLTestContext.h"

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
  e->readClock = FakeClock::Read;
  e->sleepFor = FakeClock::Sleep;
  e->Init(platform::GetGLContext(window), LUMIVEX_BIN_DIR);
  e->SetClearColor(0, 0, 0, 0);
  e->InitGLState();
  e->ResizeViewport(width, height, 0);
  e->SetReady();
  return e;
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
  StopTestEngine(e);
  e = nullptr;
  if (window) CloseGLTestWindow(window);
  window = nullptr;
}

}  // namespace testing_support
