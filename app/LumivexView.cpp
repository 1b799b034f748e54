// The view on the platform window. The frame tick runs as often as the run
// loop turns; whether a frame is drawn is the engine's frame governor's call,
// so the tick itself never waits.
#include "app/LumivexView.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/MediaSource.h"
#include "app/MenuBar.h"
#include "app/Notices.h"
#include "app/OnScreenMenu.h"
#include "app/Screenshot.h"
#include "app/SoakMode.h"
#include "app/StartController.h"
#include "app/SyphonOutput.h"
#include "app/ThemeRegistry.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "input/AudioFeed.h"
#include "input/AudioInputWatch.h"
#include "input/MidiInput.h"
#include "input/MidiState.h"
#include "input/VideoCapture.h"
#include "platform/AppLoop.h"
#include "platform/Bundle.h"
#include "platform/KeyCodes.h"
#include "platform/Panel.h"
#include "platform/Window.h"
#include "platform/WindowModes.h"

uint8_t paused = 0;
uint8_t escapePressed = 0;

namespace {

// The frame tick asks for "as often as possible"; the loop fires a tick this
// short on every turn.
constexpr double kFrameTickSeconds = 0.00001;

// With LUMIVEX_LOG_THEMES set, every change of the current theme prints one
// line, so a run driven from outside can follow the switches.
void ReportCurrentTheme() {
  static const bool wanted = std::getenv("LUMIVEX_LOG_THEMES") != nullptr;
  static int reported = -3;
  if (!wanted || currentTheme == reported) return;
  reported = currentTheme;
  char name[kThemeNameSize];
  GetCurrentThemeName(name);
  LogMessage("Theme: %d %s", currentTheme, name);
  // Whoever follows the lines reads them while the program runs.
  std::fflush(stdout);
}

// With LUMIVEX_LOG_AUDIO set, the program prints "Audio: sound" when the
// waveform the themes read starts to move and "Audio: silence" when it goes
// flat again, so a run fed a known signal can tell that the sound reached
// the themes and when.
void ReportAudioState() {
  static const bool wanted = std::getenv("LUMIVEX_LOG_AUDIO") != nullptr;
  static int reported = -1;
  if (!wanted) return;
  int32_t low = waveform[0], high = waveform[0];
  for (int32_t v : waveform) {
    if (v < low) low = v;
    if (v > high) high = v;
  }
  // A step or two of rounding is not sound.
  int sounding = high - low > 2 ? 1 : 0;
  if (sounding == reported) return;
  reported = sounding;
  LogMessage(sounding ? "Audio: sound" : "Audio: silence");
  std::fflush(stdout);
}

// The sound input going away and coming back is told on screen: otherwise
// the animation only falls still, with no word of why.
void TellSoundInputChanges() {
  std::string detail;
  AudioInputChange change = WatchAudioInput(audioFeed, GetTimeMs(), &detail);
  if (change == kAudioInputLost) {
    PostNotice("No sound input", detail.c_str());
  } else if (change == kAudioInputBack) {
    PostNotice("Sound input back", detail.c_str());
  }
}

double ClockMs(clockid_t clock) {
  struct timespec ts;
  clock_gettime(clock, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// With LUMIVEX_LOG_SCENE set, once a second "Scene: particles <live>
// height <mean |y|> alpha <lowest> <highest>" over the live particles of
// every active system, so a run fed a known signal can tell from the
// theme's own objects that it heard it: a picture alone cannot, when the
// camera's drift changes it as much as the sound does.
void ReportSceneState() {
  static const bool wanted = std::getenv("LUMIVEX_LOG_SCENE") != nullptr;
  static double lastMs = -1;
  if (!wanted) return;
  double now = ClockMs(CLOCK_MONOTONIC);
  if (lastMs >= 0 && now - lastMs < 1000) return;
  lastMs = now;
  int live = 0;
  double height = 0;
  float lowAlpha = 0, highAlpha = 0;
  for (int k = 0; k < engine->objectCounts[kParticleSystemCount]; ++k) {
    const ParticleSystem* system = engine->GetParticleSystem(k);
    if (!system || !system->active || !system->particles) continue;
    int count = system->liveCount < system->count ? system->liveCount : system->count;
    for (int i = 0; i < count; ++i) {
      const Particle& p = system->particles[i];
      height += std::fabs(p.position[1]);
      if (live == 0 || p.color[3] < lowAlpha) lowAlpha = p.color[3];
      if (live == 0 || p.color[3] > highAlpha) highAlpha = p.color[3];
      ++live;
    }
  }
  LogMessage("Scene: particles %d height %.3f alpha %.3f %.3f", live, live ? height / live : 0.0, lowAlpha,
             highAlpha);
  std::fflush(stdout);
}

// With LUMIVEX_LOG_MENU set, the on-screen menu's state prints one line each
// time it changes: hidden, sliding in, or shown with its selected row and
// that row's choice, so a run driven by keys can wait for the menu to be in.
void ReportMenuState() {
  static const bool wanted = std::getenv("LUMIVEX_LOG_MENU") != nullptr;
  static std::string reported;
  if (!wanted) return;
  char line[64];
  if (!menuVisible) {
    std::snprintf(line, sizeof line, "Menu: hidden");
  } else if (overlaySlide < 200) {
    std::snprintf(line, sizeof line, "Menu: sliding in");
  } else {
    int row = menuRow >= 0 && menuRow < kMenuRowCount ? menuRow : 0;
    std::snprintf(line, sizeof line, "Menu: shown, row %d, choice %d", menuRow, onScreenMenu[row].current);
  }
  if (reported == line) return;
  reported = line;
  LogMessage("%s", line);
  std::fflush(stdout);
}

// Frames the main window presented since the last rate line.
int presentedFrames = 0;

// With LUMIVEX_LOG_FPS set, once a second "FPS: <frames the main window
// presented in that second> <main-thread CPU ms per frame>", so the rate of
// the program as users start it can be read from outside. A driver's on-screen
// counter cannot tell: every window's context (the panels') counts its own
// presents into it. The CPU figure is all the main thread did in the second
// (the panels' drawing too) over the frames presented.
void ReportFrameRate() {
  static const bool wanted = std::getenv("LUMIVEX_LOG_FPS") != nullptr;
  static double startMs = -1, startCpuMs = 0;
  if (!wanted) return;
  double now = ClockMs(CLOCK_MONOTONIC);
  double cpu = ClockMs(CLOCK_THREAD_CPUTIME_ID);
  if (startMs < 0 || now < startMs) {
    startMs = now;
    startCpuMs = cpu;
    presentedFrames = 0;
    return;
  }
  if (now - startMs < 1000) return;
  double perFrame = presentedFrames > 0 ? (cpu - startCpuMs) / presentedFrames : 0;
  LogMessage("FPS: %d %.2f", presentedFrames, perFrame);
  std::fflush(stdout);
  // The next second starts where this one was due to end, so a late line
  // does not shift every later one.
  startMs = now - startMs < 2000 ? startMs + 1000 : now;
  startCpuMs = cpu;
  presentedFrames = 0;
}

// The finished frame, just before it is shown: the screenshot and the
// shared frames are read from it, so both are what the user sees.
void OnFramePresenting(Engine* e) {
  CountSoakFrame();
  TakeRequestedScreenshot(e);
  PublishSyphonFrame(e);
  ++presentedFrames;
}

void OnFrameTick(void* user) { RenderTimer((LumivexView*)user); }

void OnResized(void* user, int width, int height) { ResizeView((LumivexView*)user, (float)width, (float)height); }

void OnKeyDown(void* user, int keyCode, int modifiers, bool repeat) {
  HandleKeyDown((LumivexView*)user, keyCode, modifiers, repeat);
}

// Closing the main window ends the program; the loop's quit handler then
// runs the close path, the same one every other ending takes.
void OnCloseRequested(void*) { platform::RequestQuit(); }

}  // namespace

LumivexView* CreateLumivexView(int width, int height) {
  platform::WindowSpec spec;
  spec.title = "Lumivex";
  spec.width = width;
  spec.height = height;
  // Shown by the launch, once, at its saved frame: a window shown first and
  // moved after would jump, and be framed twice by the window manager.
  spec.flags = platform::kWindowResizable | platform::kWindowHidden;
  platform::Window* window = platform::CreateGLWindow(spec);
  if (!window) return nullptr;
  // Its frame is saved and restored; the window manager must not move it.
  platform::KeepContentInPlace(window);
  LumivexView* view = (LumivexView*)calloc(1, sizeof(LumivexView));
  if (!view) {
    platform::DestroyWindow(window);
    return nullptr;
  }
  view->window = window;
  view->timer = -1;
  engine = nullptr;
  InitOpenGL(view);
  return view;
}

void InitOpenGL(LumivexView* view) {
  platform::RaiseWindow(view->window);
  view->glContext = platform::GetGLContext(view->window);
  platform::MakeContextCurrent(view->glContext);
  std::string bundlePath = platform::GetBundlePath();
  Engine* created = (Engine*)calloc(1, sizeof(Engine));
  if (!created) return;
  created->Init(view->glContext, bundlePath.c_str());
  engine = created;
  engine->overlayHook = DrawOverlay;
  engine->presentHook = OnFramePresenting;
  engine->videoCapture = CameraVideoHooks();
  engine->SetClearColor(0, 0, 0, 0);
  engine->InitGLState();
  // The platform reports sizes only when they change; the first one is taken
  // here, before any theme builds its projection.
  int width = 0, height = 0;
  platform::GetDrawableSize(view->window, &width, &height);
  ResizeView(view, (float)width, (float)height);
  StartController();
  engine->SetReady();
  ReportCurrentTheme();

  platform::WindowCallbacks callbacks;
  callbacks.resized = OnResized;
  callbacks.keyDown = OnKeyDown;
  callbacks.closeRequested = OnCloseRequested;
  callbacks.user = view;
  platform::SetWindowCallbacks(view->window, callbacks);
  view->timer = platform::AddRepeatingTick(kFrameTickSeconds, OnFrameTick, view);
}

void ResizeView(LumivexView* view, float width, float height) {
  platform::MakeContextCurrent(view->glContext);
  if (engine) engine->ResizeViewport((int)width, (int)height, 0);
}

void HandleKeyDown(LumivexView*, int keyCode, int modifiers, bool repeat) {
  using namespace platform;
  // Ctrl-keys are the menus' shortcuts only; they never reach the plain keys.
  // A held shortcut acts once: repeating a mode switch would flip the window
  // back and forth.
  if (modifiers & kModifierControl) {
    if (!repeat) DispatchMenuShortcut(keyCode);
    return;
  }
  switch (keyCode) {
    case kKeyS:
    case kKeyG:
      GrabScene();
      break;
    case kKeyP:
    case kKeyKeypad4:
    case kKeyLeftArrow:
      if (!HandleMenuKey(0, -1)) NextTheme(-1);
      ReportCurrentTheme();
      break;
    case kKeyN:
    case kKeyKeypad6:
    case kKeyRightArrow:
      if (!HandleMenuKey(0, +1)) NextTheme(+1);
      ReportCurrentTheme();
      break;
    case kKeyReturn:
    case kKeyKeypadEnter:
      HandleMenuKey(kMenuApply, kMenuApply);
      break;
    case kKeyKeypad2:
    case kKeyDownArrow:
      HandleMenuKey(+1, 0);
      break;
    case kKeyKeypad8:
    case kKeyUpArrow:
      HandleMenuKey(-1, 0);
      break;
    case kKeySpace:
      ToggleOnScreenMenu();
      break;
    case kKeyEscape:
      escapePressed = 1;
      break;
    default:
      // No other key has a meaning here; the window takes no further action.
      break;
  }
}

void HandlePanelKeyDown(platform::Panel* panel, int keyCode, int modifiers, bool repeat) {
  if ((modifiers & platform::kModifierControl) || !platform::IsPanelTakingText(panel))
    HandleKeyDown(nullptr, keyCode, modifiers, repeat);
}

namespace {

// Whether a tick has a frame to draw: not while paused or before the engine
// is ready, nor while the window is not shown (minimised or hidden), unless
// the frames are shared.
bool HasFrameToDraw(LumivexView* view) {
  if (!engine || !engine->ready || paused) return false;
  return syphonServer || platform::IsWindowShown(view->window);
}

}  // namespace

void RenderTimer(LumivexView* view) {
  // Before the pause test, so a paused program still reports its 0 frames.
  ReportFrameRate();
  // Before the pause test too, so the menu's check mark never reads on for
  // sharing that has ended.
  CheckSyphonOutput();
  platform::MakeContextCurrent(view->glContext);
  bool drawing = HasFrameToDraw(view);
  // Idle, the tick lets the loop wait for the next event or timer; it would
  // otherwise turn for nothing, a core's worth while paused.
  platform::SetTickIdle(view->timer, !drawing);
  if (!drawing) return;
  if (useMidi.load(std::memory_order_relaxed)) TakeMidiProgramChange();
  TellSoundInputChanges();
  ShowPendingNotice();
  UpdateController();
  ReportCurrentTheme();
  ReportAudioState();
  if (engine->useSBS) {
    engine->RenderStereoFrame();
  } else {
    engine->RenderFrame();
  }
  ReportSceneState();
  CheckSoakTick();
  ReportMenuState();
}

void DestroyLumivexView(LumivexView* view) {
  if (!view) return;
  if (view->timer >= 0) platform::RemoveRepeatingTick(view->timer);
  StopSoakMidi();
  CloseMidiInput();
  // A look for the sound input under way must end before SDL's audio does.
  StopWatchingAudioInput(audioFeed);
  if (engine) {
    platform::MakeContextCurrent(view->glContext);
    // The picture and camera threads end before the engine they feed.
    ShutdownMediaSource();
    engine->Shutdown();
    free(engine);
    engine = nullptr;
  }
  platform::DestroyWindow(view->window);
  free(view);
}
