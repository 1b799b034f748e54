// Frame sharing: the program's frames published to other applications as a
// live video source.
//
// The server record holds the platform's frame stream. Frames are published
// from the engine's present hook, so each drawn frame is read back once, as
// shown, and only while a consumer has a buffer to fill; the frame timer
// renders nothing extra for it. The stream takes the viewport's size and is
// announced again when the viewport changes.
//
// Main thread only. Depends on platform/FrameStream, the engine, the notices
// and the remote panel's controls.
#pragma once
#include <cstdint>

struct Engine;

namespace platform {
struct FrameStream;
}

struct SyphonServer {
  platform::FrameStream* stream;
};

extern uint8_t syphonEnabled;        // output requested; never saved
extern SyphonServer* syphonServer;   // null while output is off

// 1 on, 0 off, -1 query; returns syphonEnabled. A server that cannot be
// created leaves output off (0 returned) and tells the user why.
int32_t SetSyphonOutput(int32_t on);
// Once per tick: a server whose stream failed (the PipeWire daemon ended,
// the stream was refused) is released and output turns off, with the menu
// item's check mark and a notice saying why; the next request starts anew.
void CheckSyphonOutput();
// Stops and releases the server, for good, when the main window closes.
void StopSyphonOutput();
// The present hook's part: the finished frame to the server's consumers.
void PublishSyphonFrame(Engine* engine);
