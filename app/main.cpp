// The program's entry: opens the main window with its GL context, creates the
// engine on it and renders one engine frame per tick until the window is
// closed.
#include <cstdlib>

#include "engine/Engine.h"
#include "platform/AppLoop.h"
#include "platform/Bundle.h"
#include "platform/Window.h"

namespace {

platform::Window* mainWindow = nullptr;

void OnFrameTick(void*) {
  if (engine) engine->RenderFrame();
}

void OnResized(void*, int width, int height) {
  if (engine) engine->ResizeViewport(width, height, 0);
}

void OnCloseRequested(void*) { platform::RequestQuit(); }

}  // namespace

int main(int, char**) {
  if (!platform::InitApplication("Lumivex")) return 1;
  platform::WindowSpec spec;
  spec.title = "Lumivex";
  spec.width = 800;
  spec.height = 600;
  mainWindow = platform::CreateGLWindow(spec);
  if (!mainWindow) return 1;
  platform::GLContext* context = platform::GetGLContext(mainWindow);

  Engine* created = (Engine*)calloc(1, sizeof(Engine));
  if (!created) return 1;
  created->Init(context, platform::GetBundlePath().c_str());
  engine = created;
  engine->SetClearColor(0, 0, 0, 0);
  engine->InitGLState();
  engine->SetVerticalSync(true);
  int width = 0, height = 0;
  platform::GetDrawableSize(mainWindow, &width, &height);
  engine->ResizeViewport(width, height, 0);
  engine->SetReady();

  platform::WindowCallbacks callbacks;
  callbacks.resized = OnResized;
  callbacks.closeRequested = OnCloseRequested;
  platform::SetWindowCallbacks(mainWindow, callbacks);
  platform::AddRepeatingTick(0.00001, OnFrameTick, nullptr);
  int status = platform::RunApplication();

  engine->Shutdown();
  engine = nullptr;
  free(created);
  platform::DestroyWindow(mainWindow);
  platform::ShutdownApplication();
  return status;
}
