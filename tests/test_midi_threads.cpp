// The MIDI hand-off: the callback on its own thread against the main thread's
// per-tick reads, its changes of the mapping and the frame timer's taking of
// the program change.
// Built and run under ThreadSanitizer too, where any unsynchronised access
// fails the run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "app/ThemeRegistry.h"
#include "input/MidiMapping.h"
#include "input/MidiState.h"


namespace {

TEST(MidiThreads, CallbackAgainstTickReadsAndProgramExchange) {
  currentTheme = -1;
  ResetMidiMapping(currentTheme);
  constexpr int kRounds = 20000;
  std::atomic<bool> go{false};
  std::atomic<bool> done{false};
  std::atomic<bool> seenHeld{false};

  std::thread midiThread([&] {
    std::vector<unsigned char> m(3);
    while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
    for (int i = 0; i < kRounds; i++) {
      unsigned char note = (unsigned char)(i % 128);
      m = {0x90, note, (unsigned char)(i % 127 + 1)};
      OnMidiMessage(0.0, &m, nullptr);
      m = {0xB0, 21, (unsigned char)(i % 128)};
      OnMidiMessage(0.0, &m, nullptr);
      m = {0xE0, 0, (unsigned char)(i % 128)};
      OnMidiMessage(0.0, &m, nullptr);
      m = {0xC0, (unsigned char)(i % 128)};
      OnMidiMessage(0.0, &m, nullptr);
      m = {0x80, note, 0};
      OnMidiMessage(0.0, &m, nullptr);
      if (i == kRounds / 2) {
        // One note held until the main thread's reads have seen a held note
        // (or long enough that they plainly never will).
        m = {0x90, 127, 100};
        OnMidiMessage(0.0, &m, nullptr);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!seenHeld.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline)
          std::this_thread::yield();
        m = {0x80, 127, 0};
        OnMidiMessage(0.0, &m, nullptr);
      }
    }
    done.store(true, std::memory_order_release);
  });

  // The main thread's side: the note mix and the themes read the state, the
  // frame timer takes the request, the menus change the mapping.
  go.store(true, std::memory_order_release);
  int takenPrograms = 0;
  long heldSum = 0;
  // The reads go on until the callbacks are all in, so they overlap them.
  for (int tick = 0; tick < kRounds || !done.load(std::memory_order_acquire); tick++) {
    for (int j = 0; j < 128; j++) heldSum += midiNoteState[j].load(std::memory_order_relaxed);
    if (heldSum > 0) seenHeld.store(true, std::memory_order_release);
    for (int k = 0; k < 3; k++) {
      float v = midiControlValue[k].load(std::memory_order_relaxed);
      ASSERT_GE(v, 0.0f);
      ASSERT_LE(v, 1.05f + 1e-6f);
    }
    TakeMidiProgramChange();
    if (nextTheme >= 0) {
      ASSERT_LT(nextTheme, kThemeCount);
      takenPrograms++;
      nextTheme = -1;
    }
    if (tick % 1000 == 0) {
      int k = (tick / 1000) % 3;
      midiControlKind[k].store(tick % 2000 ? 176 : 224, std::memory_order_relaxed);
      midiControlNumber[k].store(21, std::memory_order_relaxed);
    }
  }
  midiThread.join();

  TakeMidiProgramChange();
  EXPECT_TRUE(takenPrograms > 0 || nextTheme >= 0);
  nextTheme = -1;
  // Every note-on was followed by its note-off on the same thread.
  for (int j = 0; j < 128; j++) EXPECT_EQ(midiNoteState[j], 0) << j;
  // The reads saw notes held between their note-on and note-off.
  EXPECT_GT(heldSum, 0);
}

}  // namespace
