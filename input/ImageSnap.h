// The capture object: the camera a capture uses and its session, a worker
// thread in place of the original's capture queue. The worker reads frames
// from the frame source and gives each to CaptureVideoFrame (VideoCapture.h).
// Created, started and stopped by the video module on the main thread.
#pragma once
#include <atomic>
#include <thread>

#include "platform/FrameSource.h"

struct ImageSnap {
  const platform::FrameSource* source;
  platform::VideoDeviceInfo device;  // the camera used: the last one listed
  bool hasDevice;
  void* input;   // the open device while a session runs; null without one
  bool running;  // a session exists (with or without input)
  std::thread worker;
  std::atomic<bool> stopRequested;

  // Lists the capture devices ("Video In %d: %s"), keeps the last one, and
  // says "No video source detected" when there is none (once, until a
  // camera is found again).
  void Init(const platform::FrameSource* frameSource);
  // Opens the camera at 640x480 and starts the worker; a camera that cannot
  // be opened leaves a session without input, which delivers nothing.
  // Always true once it has run.
  bool StartSession();
  // Ends the worker (joined: no frame callback runs afterwards) and closes
  // the camera. Nothing happens without a session.
  void StopSession();
};
