// The picture task: a thread of its own that decodes the user's pictures,
// so the main thread never waits for a decoder. It exists only while the
// media source is the user's pictures.
//
// The hand-off has one producer each way. The main thread writes the path
// and then raises the request; the task reads the path only while the
// request is up, publishes the decoded pixels and their size, and then
// lowers the request. The main thread takes the pixels only while the
// request is down. Both flags are atomic, stored with release order and read
// with acquire order. A request is never made while one is pending, so the
// path never changes under the task.
#pragma once
#include <cstdint>

enum { kPicturePathSize = 256 };

// Starts the task (true when it runs, also when it already did).
bool StartPictureTask();
// Ends the task: a decode in progress is abandoned (its decoder process
// ended, its result dropped), the thread is joined and a picture still
// waiting is freed. Returns at once. A second stop does nothing.
void StopPictureTask();
bool IsPictureTaskRunning();
// True from the moment a stop is asked for until the task has ended; a
// decoder may look at it to give up early at a safe point.
bool IsPictureTaskStopping();

// Main thread. Asks for the file at path to be decoded; false (nothing
// changes) while a request is pending, without a task, or for a path that
// does not fit.
bool RequestPicture(const char* path);
bool IsPictureRequestPending();
// The decoded picture (bottom row first, malloc'd; the caller frees it)
// once the request is served; null while it is pending or when none waits.
uint8_t* TakeDecodedPicture(int* width, int* height, int* bytesPerPixel);

// The decoder the task uses: the picture decoder's process
// (platform/PictureDecoderProcess.h), which gives LoadImageFile's result,
// unless a test sets its own (null restores it). Set while no task runs.
typedef uint8_t* (*PictureDecoder)(const char* path, int* width, int* height, int* bytesPerPixel, int maxSize);
void SetPictureDecoder(PictureDecoder decoder);
