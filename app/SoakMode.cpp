#include "app/SoakMode.h"

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "app/Settings.h"
#include "app/ThemeRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "input/MidiState.h"
#include "platform/ProcessStats.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The frames a theme draws before the automatic change may leave it.
constexpr int kFramesBeforeChange = 3;

// A lost context answers every glGetError with an error; a bound keeps the
// drain from spinning on it.
constexpr int kMaxErrorsPerDrain = 16;

struct SoakState {
  bool on = false;
  bool midi = false;
  int theme = -1;
  bool nanReported = false;
  int framesDrawn = 0;
  int switches = -1;  // the start-up's build is not a switch
  double wallStart = 0;
  double cpuStart = 0;
};
SoakState soak;

// The thread standing in for the MIDI thread.
struct SoakMidi {
  std::thread* thread = nullptr;
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
};
SoakMidi soakMidi;

bool IsSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0;
}

void DrainGLErrors(const char* when) {
  for (int i = 0; i < kMaxErrorsPerDrain; i++) {
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return;
    LogMessage("GL error: 0x%04x theme %d after %s", (unsigned)error, soak.theme, when);
    // Whatever follows may end the process; the line must be out first.
    std::fflush(stdout);
  }
}

bool Finite3(const float v[3]) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Where a non-finite position was found: its kind and its slot.
struct NonFinite {
  const char* kind;
  char slot[32];
};

// The first object of a pool whose position is not finite, -1 when none.
template <typename Kind>
int FirstNonFinite(const Engine* e, int count, Kind* (Engine::*get)(int) const) {
  for (int i = 0; i < count; i++) {
    const Kind* object = (e->*get)(i);
    if (object && !Finite3(object->position)) return i;
  }
  return -1;
}

// The first non-finite position of the scene; false when every one is
// finite.
bool FindNonFinitePosition(const Engine* e, NonFinite* found) {
  struct Pool {
    const char* kind;
    int index;
  };
  const Pool pools[] = {
      {"model", FirstNonFinite(e, e->objectCounts[kModelCount], &Engine::GetModel)},
      {"particle-system", FirstNonFinite(e, e->objectCounts[kParticleSystemCount], &Engine::GetParticleSystem)},
      {"flare", FirstNonFinite(e, e->objectCounts[kLensFlareCount], &Engine::GetLensFlare)},
      {"light", FirstNonFinite(e, e->objectCounts[kLightCount], &Engine::GetLight)},
  };
  for (const Pool& pool : pools) {
    if (pool.index < 0) continue;
    found->kind = pool.kind;
    std::snprintf(found->slot, sizeof found->slot, "%d", pool.index);
    return true;
  }
  for (int i = 0; i < e->objectCounts[kParticleSystemCount]; i++) {
    const ParticleSystem* s = e->GetParticleSystem(i);
    if (!s || !s->particles) continue;
    int live = s->liveCount < s->count ? s->liveCount : s->count;
    for (int k = 0; k < live; k++) {
      if (Finite3(s->particles[k].position)) continue;
      found->kind = "particle";
      std::snprintf(found->slot, sizeof found->slot, "%d.%d", i, k);
      return true;
    }
  }
  const char* camera = !Finite3(e->cameraPosition) ? "position" : !Finite3(e->cameraRotation) ? "rotation" : nullptr;
  if (!camera) return false;
  found->kind = "camera";
  std::snprintf(found->slot, sizeof found->slot, "%s", camera);
  return true;
}

void PrintLap(int lap) {
  // What the program holds, not what it once touched or keeps for later: a
  // leak grows the first. The images kept decoded are whichever the last
  // themes loaded, and the allocator keeps freed pages resident.
  engine->ForgetDecodedImages();
  platform::ReturnFreedMemory();
  HeldGLNames held = engine->CountHeldGLNames();
  LogMessage("Lap: %d rss %lld peak %lld textures %d lists %d buffers %d", lap,
             (long long)platform::ResidentKb(), (long long)platform::PeakResidentKb(), held.textures, held.lists,
             held.buffers);
}

// The value rule gives controls 0 and 1 0.05 .. 1.05 and control 2 0 .. 1;
// each step holds for a quarter of the theme's time, so every theme sees
// several of them, and the ends of the range among them.
void RunSoakMidi(int quarterMs) {
  static const float kSteps[4] = {0.0f, 0.5f, 1.0f, 1.05f};
  static const int kHeldNotes[3] = {36, 60, 84};
  for (int note : kHeldNotes) midiNoteState[note].store(1, std::memory_order_relaxed);
  std::unique_lock<std::mutex> lock(soakMidi.mutex);
  for (int step = 0; !soakMidi.stop; step = (step + 1) % 4) {
    float v = kSteps[step];
    midiControlValue[0].store(v, std::memory_order_relaxed);
    midiControlValue[1].store(v, std::memory_order_relaxed);
    midiControlValue[2].store(v > 1.0f ? 1.0f : v, std::memory_order_relaxed);
    soakMidi.wake.wait_for(lock, std::chrono::milliseconds(quarterMs), [] { return soakMidi.stop; });
  }
}

}  // namespace

void StartSoakMode() {
  soak.on = IsSet("LUMIVEX_SOAK");
  soak.midi = IsSet("LUMIVEX_SOAK_MIDI");
  if (!soak.on) return;
  LogMessage("Soak: sanitizers %s", kSanitized ? "yes" : "no");
  std::fflush(stdout);
}

void ApplySoakDwell() {
  if (!soak.on) return;
  const char* v = std::getenv("LUMIVEX_SOAK_DWELL");
  int dwell = v ? std::atoi(v) : 0;
  if (dwell > 0) changeSceneDelay = dwell;
}

void BeginSoakSwitch() {
  if (!soak.on) return;
  // The frame before is finished first, so that its drawing is not counted.
  glFinish();
  soak.wallStart = platform::WallMs();
  soak.cpuStart = platform::ThreadCpuMs();
}

void EndSoakSwitch(int theme) {
  if (!soak.on || !engine) return;
  soak.theme = theme;
  DrainGLErrors("init");
  glFinish();
  double wall = platform::WallMs() - soak.wallStart;
  double cpu = platform::ThreadCpuMs() - soak.cpuStart;
  LogMessage("Switch: %d %.1f %.1f %d", theme, wall, cpu, soak.framesDrawn);
  soak.framesDrawn = 0;
  soak.nanReported = false;
  soak.switches++;
  if (soak.switches > 0 && soak.switches % kThemeCount == 0) PrintLap(soak.switches / kThemeCount);
  std::fflush(stdout);
}

void CheckSoakTick() {
  if (!soak.on || !engine) return;
  DrainGLErrors("frame");
  // The automatic change counts its delay from before the Init, so a theme
  // whose Init and first frames take longer than the delay (under the
  // sanitizers, on a loaded machine) would be left after one frame, its
  // Update barely run. The change waits for the theme's first frames.
  if (soak.framesDrawn < kFramesBeforeChange && engine->nowMs - changeSceneDelay > lastSceneChange)
    lastSceneChange = engine->nowMs - changeSceneDelay;
  if (soak.nanReported) return;
  NonFinite found;
  if (!FindNonFinitePosition(engine, &found)) return;
  soak.nanReported = true;
  LogMessage("NaN: theme %d %s %s", soak.theme, found.kind, found.slot);
  std::fflush(stdout);
}

void CountSoakFrame() {
  if (soak.on) soak.framesDrawn++;
}

void StartSoakMidi(int currentTheme) {
  if (!soak.midi || soakMidi.thread) return;
  // As an opened port leaves it: on, and no program change asked for.
  useMidi.store(1, std::memory_order_relaxed);
  midiProgramRequest.store(currentTheme);
  int quarter = changeSceneDelay / 4 > 1 ? changeSceneDelay / 4 : 1;
  soakMidi.stop = false;
  soakMidi.thread = new std::thread(RunSoakMidi, quarter);
}

void StopSoakMidi() {
  if (!soakMidi.thread) return;
  {
    std::lock_guard<std::mutex> lock(soakMidi.mutex);
    soakMidi.stop = true;
  }
  soakMidi.wake.notify_all();
  soakMidi.thread->join();
  delete soakMidi.thread;
  soakMidi.thread = nullptr;
}
