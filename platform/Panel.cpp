// The panel host on Dear ImGui's SDL2 and OpenGL2 back ends (Debian's
// libimgui-dev). The SDL back end takes the keys, the text and the window's
// size and clock; the mouse, the wheel and Ctrl, Shift and Alt come from the
// panel's own events through its input queue instead (PanelInput.h): the
// back end reads the pointer's global button state, which would let a press
// in another window count as a press on the panel, and it takes buttons and
// modifiers as they stand when the events are read, so at a few frames a
// second a Ctrl+click would lose its Ctrl and two clicks would merge.
#include "platform/Panel.h"

#include <FreeImage.h>
#include <GL/gl.h>
#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/AppLoop.h"
#include "platform/DesktopScale.h"
#include "platform/PanelInput.h"
#include "platform/SdlEvents.h"
#include "platform/Window.h"
#include "platform/WindowModes.h"

namespace platform {

struct Panel {
  Window* window = nullptr;
  SDL_GLContext glContext = nullptr;
  ImGuiContext* imgui = nullptr;
  PanelDrawFn draw = nullptr;
  PanelDrawFn afterFrame = nullptr;
  void* user = nullptr;
  float scale = 1;  // pixels per point
  long frames = 0;
  long presents = 0;
  // What the last presented picture was drawn from (see HashDrawData), and
  // the ticks still to present whatever it was: a window just made, shown,
  // uncovered or resized may have lost its picture, and the X server maps and
  // resizes a window after the request, so a present made before may be cut
  // to the old size or dropped; a third of a second of presents covers that.
  uint64_t shownHash = 0;
  int presentTicks = 0;
  int shownWidth = -1, shownHeight = -1;
  PanelInput input = {};
};

namespace {

constexpr int kMaxPanels = 4;
constexpr float kFontPoints = 15.0f;
// ImGui's own font, where DejaVu Sans is missing, is drawn for 13 pixels.
constexpr float kDefaultFontPoints = 13.0f;
const char kFontPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Panel* panels[kMaxPanels];
int redrawTick = -1;
// Moves every redraw; a frame that hashes it never equals the one before.
uint64_t redrawSerial = 0;
// Ticks of presents after a window may have lost its picture.
constexpr int kSettleTicks = 10;

// While something else keeps the loop turning (the animation drawing its
// frames), the widgets run on every tick. Otherwise a shown panel is lively
// for a short while after anything reaches the program (an input or window
// event of any window, a posted callback: a key in the animation's window
// can change what a panel shows), while input waits in a panel's queue,
// while it settles after being shown or while one of its fields takes text;
// the rest of the time its widgets run once a second, and the loop waits in
// between instead of turning thirty times a second for a picture that does
// not change. With no panel shown there is nothing to redraw and the loop
// waits too. An idle tick still fires on the loop's turns, so the event that
// ends a wait is answered on the turn it brings.
constexpr double kLivelySeconds = 0.5;
constexpr uint64_t kRestingRedrawMs = 1000;
uint64_t lastRedrawMs = 0;

bool IsPanelLively(Panel* panel) {
  return panel->input.count > 0 || panel->presentTicks > 0 || IsPanelTakingText(panel);
}

enum RedrawPace { kNoPanelShown, kPanelsResting, kPanelsLively };

RedrawPace GetRedrawPace() {
  bool shown = false, lively = HasFasterBusyTick(redrawTick) || GetSecondsSinceActivity() < kLivelySeconds;
  for (Panel* panel : panels) {
    if (!panel || !IsWindowVisible(panel->window)) continue;
    shown = true;
    lively = lively || IsPanelLively(panel);
  }
  return !shown ? kNoPanelShown : lively ? kPanelsLively : kPanelsResting;
}

void OnRedrawTick(void*) {
  uint64_t now = SDL_GetTicks64();
  if (GetRedrawPace() == kPanelsResting && now - lastRedrawMs < kRestingRedrawMs) {
    SetTickIdle(redrawTick, true);
    return;
  }
  lastRedrawMs = now;
  DrawPanels();
  SetTickIdle(redrawTick, GetRedrawPace() != kPanelsLively);
}

int ScaleToPixels(float points, float scale) { return (int)std::lround(points * scale); }

// Whatever context was current when a panel took over, given back after.
struct CurrentContext {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_GLContext context = SDL_GL_GetCurrentContext();
  ImGuiContext* imgui = ImGui::GetCurrentContext();
  void Restore() const {
    SDL_GL_MakeCurrent(window, context);
    ImGui::SetCurrentContext(imgui);
  }
};

void MakePanelCurrent(Panel* panel) {
  SDL_GL_MakeCurrent(GetSdlWindow(panel->window), panel->glContext);
  ImGui::SetCurrentContext(panel->imgui);
}

void OnPanelEvent(void* user, const SDL_Event& event) {
  Panel* panel = (Panel*)user;
  QueuePanelInput(&panel->input, event);
  switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SHOWN || event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_RESIZED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_MAXIMIZED)
        panel->presentTicks = kSettleTicks;
      // The back end would only tell the widgets of a focus change, to let
      // go of the keys at the next frame; the queue lets go of them itself,
      // in their order, where the back end's would also drop a press the
      // queue hands that frame.
      return;
    default:
      break;
  }
  CurrentContext before;
  ImGui::SetCurrentContext(panel->imgui);
  ImGui_ImplSDL2_ProcessEvent(&event);
  ImGui::SetCurrentContext(before.imgui);
}

// Escape closes the pop-up or menu on top, as the widgets' keyboard
// navigation would; that navigation stays off, so Space and the arrows keep
// reaching the animation's keys rather than the panel's buttons. A modal
// pop-up waits for its own answer.
void CloseTopPopupOnEscape() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.OpenPopupStack.Size == 0 || !ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) return;
  ImGuiWindow* top = g.OpenPopupStack.back().Window;
  if (top && (top->Flags & ImGuiWindowFlags_Modal)) return;
  ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
}

// Words of a draw list folded into a running hash, eight bytes a step.
uint64_t HashBytes(uint64_t hash, const void* data, size_t size) {
  const uint8_t* bytes = (const uint8_t*)data;
  for (; size >= 8; bytes += 8, size -= 8) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = (hash ^ word) * 0x100000001b3ull;
    hash ^= hash >> 29;
  }
  for (; size > 0; ++bytes, --size) hash = (hash ^ *bytes) * 0x100000001b3ull;
  return hash;
}

// Everything the picture is drawn from: the drawable's size, and each draw
// list's vertices, indices and commands (clip rectangles, textures, ranges).
// A picture is a function of these, so an equal hash means an equal picture.
uint64_t HashDrawData(const ImDrawData* data, int width, int height) {
  uint64_t hash = 0xcbf29ce484222325ull;
  int size[2] = {width, height};
  hash = HashBytes(hash, size, sizeof size);
  hash = HashBytes(hash, &data->DisplayPos, sizeof data->DisplayPos);
  hash = HashBytes(hash, &data->DisplaySize, sizeof data->DisplaySize);
  for (int i = 0; i < data->CmdListsCount; i++) {
    const ImDrawList* list = data->CmdLists[i];
    hash = HashBytes(hash, list->VtxBuffer.Data, (size_t)list->VtxBuffer.Size * sizeof(ImDrawVert));
    hash = HashBytes(hash, list->IdxBuffer.Data, (size_t)list->IdxBuffer.Size * sizeof(ImDrawIdx));
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      hash = HashBytes(hash, &cmd.ClipRect, sizeof cmd.ClipRect);
      hash = HashBytes(hash, &cmd.TextureId, sizeof cmd.TextureId);
      uint32_t range[3] = {cmd.VtxOffset, cmd.IdxOffset, cmd.ElemCount};
      hash = HashBytes(hash, range, sizeof range);
      // A callback draws what the hash cannot see: such a frame always shows.
      if (cmd.UserCallback) hash = HashBytes(hash, &redrawSerial, sizeof redrawSerial);
    }
  }
  return hash;
}

// The widgets run every tick, so input is taken and actions chosen at the
// tick's rate; the picture is drawn and presented only when it would differ
// from the one shown. On the software renderer the drawing and the present
// are nearly all of a redraw's cost, and they share the animation's thread.
void DrawPanel(Panel* panel) {
  MakePanelCurrent(panel);
  ImGui_ImplOpenGL2_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  FeedPanelInput(&panel->input, &ImGui::GetIO());
  ImGui::NewFrame();
  CloseTopPopupOnEscape();
  if (panel->draw) panel->draw(panel, panel->user);
  ImGui::Render();
  panel->frames++;
  int width = 0, height = 0;
  GetDrawableSize(panel->window, &width, &height);
  ++redrawSerial;
  uint64_t hash = HashDrawData(ImGui::GetDrawData(), width, height);
  if (width != panel->shownWidth || height != panel->shownHeight) panel->presentTicks = kSettleTicks;
  if (panel->presentTicks <= 0 && hash == panel->shownHash) return;
  if (panel->presentTicks > 0) panel->presentTicks--;
  glViewport(0, 0, width, height);
  glClearColor(0.05f, 0.05f, 0.06f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  SDL_GL_SwapWindow(GetSdlWindow(panel->window));
  panel->shownHash = hash;
  panel->shownWidth = width;
  panel->shownHeight = height;
  panel->presents++;
}

// Uploads the rows (top first) into a new texture; 0 when the context
// refuses it. A picture stretched to its box is drawn pixel for pixel, so it
// is sampled at its nearest texel: on a software renderer that is the
// cheaper half of a redraw.
unsigned UploadPixels(const PanelPixels& pixels, ImageFit fit) {
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint filter = fit == kImageFill ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  GLenum layout = FI_RGBA_RED == 2 ? GL_BGRA : GL_RGBA;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixels.width, pixels.height, 0, layout, GL_UNSIGNED_BYTE,
               pixels.rows.data());
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &texture);
    texture = 0;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

}  // namespace

Panel* CreatePanel(const PanelSpec& spec) {
  int slot = -1;
  for (int i = 0; i < kMaxPanels; i++)
    if (!panels[i]) {
      slot = i;
      break;
    }
  if (slot < 0) {
    std::fprintf(stderr, "Lumivex: too many panels\n");
    return nullptr;
  }
  CurrentContext before;
  WindowSpec windowSpec = spec.window;
  windowSpec.flags = kWindowHidden;
  Window* window = CreateGLWindow(windowSpec);
  if (!window) {
    before.Restore();
    return nullptr;
  }
  // The scale is that of the server the window is on, so it is known only
  // now; the window has never been shown, so no one sees it grow.
  float scale = GetDesktopScale(window);
  if (scale != 1)
    SDL_SetWindowSize(GetSdlWindow(window), ScaleToPixels((float)spec.window.width, scale),
                      ScaleToPixels((float)spec.window.height, scale));
  // Its origin is saved and restored; the window manager must not move it.
  KeepContentInPlace(window);
  Panel* panel = new Panel;
  panel->window = window;
  panel->scale = scale;
  panel->glContext = SDL_GL_GetCurrentContext();
  panel->draw = spec.draw;
  panel->afterFrame = spec.afterFrame;
  panel->user = spec.user;
  // A panel's redraw must never wait for the display: the animation's tick
  // runs on the same thread.
  SDL_GL_SetSwapInterval(0);

  IMGUI_CHECKVERSION();
  panel->imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(panel->imgui);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // The cursor is the whole program's, not the panel's.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  if (access(kFontPath, R_OK) == 0) io.Fonts->AddFontFromFileTTF(kFontPath, kFontPoints * scale);
  if (io.Fonts->Fonts.Size == 0) {
    ImFontConfig config;
    config.SizePixels = kDefaultFontPoints * scale;
    io.Fonts->AddFontDefault(&config);
  }
  ImGui::StyleColorsDark();
  ImGui::GetStyle().ScaleAllSizes(scale);
  ImGui_ImplSDL2_InitForOpenGL(GetSdlWindow(window), panel->glContext);
  ImGui_ImplOpenGL2_Init();
  SetWindowEventHook(window, OnPanelEvent, panel);
  panels[slot] = panel;
  if (redrawTick < 0) redrawTick = AddRepeatingTick(kPanelTickSeconds, OnRedrawTick, nullptr);
  before.Restore();
  return panel;
}

void DestroyPanel(Panel* panel) {
  if (!panel) return;
  CurrentContext before;
  bool wasCurrent = before.context == panel->glContext;
  MakePanelCurrent(panel);
  ImGui_ImplOpenGL2_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(panel->imgui);
  if (before.imgui == panel->imgui) before.imgui = nullptr;
  SetWindowEventHook(panel->window, nullptr, nullptr);
  DestroyWindow(panel->window);
  bool any = false;
  for (Panel*& p : panels) {
    if (p == panel) p = nullptr;
    any = any || p;
  }
  delete panel;
  if (!any && redrawTick >= 0) {
    RemoveRepeatingTick(redrawTick);
    redrawTick = -1;
  }
  if (wasCurrent) {
    ImGui::SetCurrentContext(before.imgui);
  } else {
    before.Restore();
  }
}

Window* GetPanelWindow(Panel* panel) { return panel ? panel->window : nullptr; }

float GetPanelScale(Panel* panel) { return panel ? panel->scale : 1; }

int GetPanelPixels(Panel* panel, float points) { return ScaleToPixels(points, GetPanelScale(panel)); }

void DrawPanels() {
  CurrentContext before;
  for (int i = 0; i < kMaxPanels; i++) {
    Panel* panel = panels[i];
    if (!panel) continue;
    if (!IsWindowVisible(panel->window)) {
      // Shown again, it starts from no picture, and from no pointer: what
      // was queued belonged to the panel as it was.
      panel->presentTicks = kSettleTicks;
      ResetPanelInput(&panel->input);
      continue;
    }
    DrawPanel(panel);
    before.Restore();
    // It may hide or resize the panel, but never destroy it.
    if (panel->afterFrame) panel->afterFrame(panel, panel->user);
  }
}

bool IsPanelTakingText(Panel* panel) {
  if (!panel) return false;
  ImGuiContext* before = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(panel->imgui);
  bool taking = ImGui::GetIO().WantTextInput;
  ImGui::SetCurrentContext(before);
  return taking;
}

long CountPanelFrames(Panel* panel) { return panel ? panel->frames : 0; }
long CountPanelPresents(Panel* panel) { return panel ? panel->presents : 0; }

int LoadPanelImage(Panel* panel, const char* path, int boxWidth, int boxHeight, ImageFit fit, PanelImage* image) {
  if (!panel || !path || !image || boxWidth < 1 || boxHeight < 1) return 0;
  PanelPixels pixels;
  if (!DecodePanelPicture(path, boxWidth, boxHeight, fit, &pixels)) return 0;
  return ShowPanelPixels(panel, pixels, fit, image);
}

int ShowPanelPixels(Panel* panel, const PanelPixels& pixels, ImageFit fit, PanelImage* image) {
  if (!panel || !image || pixels.width < 1 || pixels.height < 1 ||
      pixels.rows.size() != (size_t)pixels.width * pixels.height * 4)
    return 0;
  CurrentContext before;
  MakePanelCurrent(panel);
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  unsigned texture = pixels.width <= maxSize && pixels.height <= maxSize ? UploadPixels(pixels, fit) : 0;
  if (texture) {
    if (image->texture) glDeleteTextures(1, &image->texture);
    image->texture = texture;
    image->width = pixels.width;
    image->height = pixels.height;
  }
  before.Restore();
  return texture ? 1 : 0;
}

void ClearPanelImage(Panel* panel, PanelImage* image) {
  if (!image) return;
  if (panel && image->texture) {
    CurrentContext before;
    MakePanelCurrent(panel);
    glDeleteTextures(1, &image->texture);
    before.Restore();
  }
  *image = PanelImage();
}

}  // namespace platform
