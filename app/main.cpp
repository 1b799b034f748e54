// The program's entry: opens the main window with its GL context and runs the
// frame tick until the window is closed.
#include <GL/gl.h>

#include "platform/AppLoop.h"
#include "platform/Window.h"

namespace {

platform::Window* mainWindow = nullptr;

void OnFrameTick(void*) {
  platform::GLContext* context = platform::GetGLContext(mainWindow);
  platform::MakeContextCurrent(context);
  int width = 0, height = 0;
  platform::GetDrawableSize(mainWindow, &width, &height);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  platform::PresentContext(context);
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
  platform::SetSwapInterval(platform::GetGLContext(mainWindow), 1);
  platform::WindowCallbacks callbacks;
  callbacks.closeRequested = OnCloseRequested;
  platform::SetWindowCallbacks(mainWindow, callbacks);
  platform::AddRepeatingTick(0.00001, OnFrameTick, nullptr);
  int status = platform::RunApplication();
  platform::DestroyWindow(mainWindow);
  platform::ShutdownApplication();
  return status;
}
