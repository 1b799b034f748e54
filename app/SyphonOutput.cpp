/*
 * Runs one optional frame stream, kept in syphonServer, beside the syphonEnabled flag that the
 * menu reads. SetSyphonOutput opens or releases it, CheckSyphonOutput drops it after a failure,
 * and PublishSyphonFrame fills it from the back buffer. The release paths share ReleaseServer, so
 * the pointer returns to null and a later request can open a new stream.
 */
#include "app/SyphonOutput.h"

#include <string>

#include "app/Notices.h"
#include "app/RemoteControls.h"
#include "engine/Engine.h"
#include "platform/FrameStream.h"

uint8_t syphonEnabled = 0;
SyphonServer* syphonServer = nullptr;

namespace {

// The node's name, as consumers list it.
constexpr const char* kServerName = "Lumivex";
constexpr const char* kOffTitle = "Frame sharing is off";

// Does nothing without a server, so repeated stops are harmless. The stream is closed before the
// record holding its pointer goes.
void ReleaseServer() {
  if (!syphonServer) return;
  platform::CloseFrameStream(syphonServer->stream);
  delete syphonServer;
  syphonServer = nullptr;
}

}  // namespace

int32_t SetSyphonOutput(int32_t on) {
  if (on == -1) return syphonEnabled;
  syphonEnabled = on != 0;
  // A repeated request to turn on keeps the running server.
  if (syphonEnabled && !syphonServer) {
    int width = engine ? engine->viewportWidth : 0;
    int height = engine ? engine->viewportHeight : 0;
    std::string why;
    platform::FrameStream* stream = platform::OpenFrameStream(kServerName, width, height, &why);
    if (!stream) {
      // A flag that reads on while nothing is published would tell the
      // user, and the menu's check mark, a lie.
      PostNotice(kOffTitle, why.c_str());
      syphonEnabled = 0;
      return 0;
    }
    syphonServer = new SyphonServer{stream};
  } else if (!syphonEnabled) {
    ReleaseServer();
  }
  return syphonEnabled;
}

void CheckSyphonOutput() {
  std::string why;
  if (!syphonServer || !platform::HasFrameStreamFailed(syphonServer->stream, &why)) return;
  // The reason is already in the local string, so it outlives the stream released here.
  ReleaseServer();
  syphonEnabled = 0;
  remoteControls.SyphonMenu.state = 0;
  PostNotice(kOffTitle, why.c_str());
}

void StopSyphonOutput() {
  ReleaseServer();
  syphonEnabled = 0;
}

void PublishSyphonFrame(Engine* e) {
  if (!syphonServer || !e) return;
  platform::FrameStream* stream = syphonServer->stream;
  int width = e->viewportWidth, height = e->viewportHeight;
  // Resized before the buffer is requested, so the frame begins at the current viewport size.
  platform::ResizeFrameStream(stream, width, height);
  int stride = 0;
  uint8_t* pixels = platform::BeginStreamFrame(stream, &stride);
  // No consumer wants a frame: nothing is read back.
  if (!pixels) return;
  // A begun frame is finished even when the read-back fails; the flag carries the result.
  platform::FinishStreamFrame(stream, e->ReadBackBufferBgrx(pixels, width, height) == 1);
}
