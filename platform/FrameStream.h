// Frame sharing: a PipeWire video source that other programs (OBS, a
// screen recorder, any PipeWire client) take as a live picture.
//
// The stream is an output node of class Video/Source, BGRx at the size it
// was opened or last resized to. It drives its own graph: the program
// triggers one cycle per frame it hands over, so consumers see frames at the
// rate the program draws them, not at a clock of PipeWire's. The stream's
// protocol work runs on a thread of its own; the program's side (begin,
// finish, resize, close) is one thread's, and holds the stream's lock
// between begin and finish so the buffer cannot be taken away while it is
// filled.
//
// A frame costs nothing while no consumer wants one: begin returns null when
// no buffer is free, and the caller then skips its read-back.
//
// Depends on libpipewire-0.3.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

struct FrameStream;

// Connects to the user's PipeWire daemon and announces the node. Never
// waits: without a daemon it returns null at once, with the reason in error.
FrameStream* OpenFrameStream(const char* nodeName, int width, int height, std::string* error);
// Disconnects and frees; null is ignored.
void CloseFrameStream(FrameStream* stream);
// Announces a new size; consumers renegotiate, and begin hands out no
// buffer until a buffer of the new size exists.
void ResizeFrameStream(FrameStream* stream, int width, int height);

// A buffer to fill with width x height BGRx pixels, top row first, rows of
// *stride bytes; null when no consumer wants a frame now. A non-null result
// must be followed by FinishStreamFrame.
uint8_t* BeginStreamFrame(FrameStream* stream, int* stride);
// Queues the filled buffer and triggers the graph cycle that delivers it;
// a buffer not filled is kept back for the next frame instead.
void FinishStreamFrame(FrameStream* stream, bool filled);

// True once the stream has failed for good: the daemon ended or dropped the
// connection, or the stream itself was refused. Nothing is sent after that;
// the stream only waits to be closed. *why (may be null) says what happened.
bool HasFrameStreamFailed(FrameStream* stream, std::string* why);

// Frames queued since the stream was opened.
uint64_t CountStreamFrames(const FrameStream* stream);

}  // namespace platform
