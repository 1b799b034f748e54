// Notices: what the program tells the user about its own troubles (the sound
// input gone or back, frame sharing stopped, settings not saved, a page no
// browser opened), in the message box at the bottom of the picture.
//
// A notice is printed on standard output when it is posted, and shown once
// the box is free: no message running and the on-screen menu closed. So it
// never cuts another message short, is not lost while the menu is open, and
// two troubles at once (a sound server restart ends the sound input and frame
// sharing together) are shown one after the other. A notice already waiting
// is not queued twice; one that finds the queue full is only printed.
//
// Main thread only: a worker hands its notice over through
// platform::PostToMainThread. Depends on the on-screen menu.
#pragma once
#include <string>

constexpr int kMaxPendingNotices = 4;

void PostNotice(const char* title, const char* text);
// Starts the oldest waiting notice when the box is free; once per frame.
void ShowPendingNotice();
int CountPendingNotices();
// Takes the oldest waiting notice of this title out of the queue, its text
// into *text; false when none waits.
bool TakePendingNotice(const char* title, std::string* text);
void ClearPendingNotices();
