// The per-tick audio feed: how one captured buffer becomes the waveform and
// spectrum arrays (halves, factors, truncation, short and long buffers, mono
// and many channels), the MIDI notes on top of them, and the source and
// sensitivity setters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Auralith/Auralith/AuralithAUHALFromInputWrapper.h"
#include "Auralith/Auralith/AuralithEnvironmentManager.h"
#include "input/AudioFeed.h"
#include "input/AudioInputWatch.h"
#include "input/MidiState.h"
#include "support/AudioSignals.h"

namespace {

// Sentinel laid over both arrays before an update. No value the table expects equals -7, so an
// entry that still reads -7 afterwards was not written by the feed.
const int32_t kUnwritten = -7;

struct Arrays {
  int32_t wave[1024];
  int32_t spec[1024];
};

// Writes the half-open range [from, to), so adjoining calls such as 0..512 and 512..1024 neither
// overlap nor leave a gap.
void Fill(int32_t* a, int from, int to, int32_t v) {
  for (int i = from; i < to; i++) a[i] = v;
}

void ResetArrays(int32_t value) {
  Fill(waveform, 0, 1024, value);
  Fill(spectrum, 0, 1024, value);
}

// Uses EXPECT rather than ASSERT, so one run lists every wrong entry; the pattern of wrong indices
// tells which half or which bin is off.
void ExpectArrays(const Arrays& want) {
  for (int i = 0; i < 1024; i++) {
    EXPECT_EQ(waveform[i], want.wave[i]) << "waveform[" << i << "]";
    EXPECT_EQ(spectrum[i], want.spec[i]) << "spectrum[" << i << "]";
  }
}

struct FeedCase {
  // The part before a colon becomes the test's name, so that part must differ between cases even
  // after spaces and punctuation are dropped.
  const char* name;
  uint32_t channels;
  uint32_t frames;
  int sensitivity;
  // A plain function pointer, as is the one below, so the lambdas in the table cannot capture
  // anything.
  float (*sample)(uint32_t c, uint32_t i);
  void (*expect)(Arrays& a);  // a starts as kUnwritten everywhere
};

const FeedCase kFeedCases[] = {
    {"stereo 512: DC left, alternation right", 2, 512, 512,
     [](uint32_t c, uint32_t i) { return c == 0 ? 0.25f : ((i & 1) ? -0.5f : 0.5f); },
     [](Arrays& a) {
       Fill(a.wave, 0, 512, 256);  // (int)(0.25 × 512) + 128
       // The right channel's ±0.5 × 512 gives ±256, and 128 is added: 384 on even frames, -128 on
       // odd ones.
       for (int i = 512; i < 1024; i++) a.wave[i] = (i & 1) ? -128 : 384;
       Fill(a.spec, 0, 1024, 0);
       // Each spectrum value fills two neighbouring entries: value k of a half lands at 2k and
       // 2k+1. The first half is multiplied by 19 and the second by 20.
       a.spec[0] = a.spec[1] = 19 * 131072;        // 2·X[0] = 256, × 512
       // A strict alternation has all its energy at Nyquist, which comes as the last of the 256
       // values of a half: 512 + 2·255 = 1022.
       a.spec[1022] = a.spec[1023] = 20 * 262144;  // 2·X[N/2] = 512, × 512
     }},
    {"mono 512: truncation toward zero, both halves from one channel", 1, 512, 100,
     [](uint32_t, uint32_t i) {
       // At sensitivity 100 these become ±1.5 and ±99.9, so rounding or flooring would give other
       // numbers than truncation does. The four add up to zero, which keeps the DC entries at 0.
       const float period[4] = {0.015f, -0.015f, 0.999f, -0.999f};
       return period[i & 3];
     },
     [](Arrays& a) {
       const int32_t period[4] = {129, 127, 227, 29};  // 1.5 -> 1, -1.5 -> -1, 99.9 -> 99, -99.9 -> -99
       for (int i = 0; i < 1024; i++) a.wave[i] = period[i & 3];
       Fill(a.spec, 0, 1024, 0);
       // Bin 128: 2·Re X = 256·(0.015 - 0.999) = -251.904, × 100 -> -25190.
       a.spec[256] = a.spec[257] = 19 * -25190;
       // The same channel again, so only the factor differs from the first half. A period of 4 in
       // 512 frames is bin 128; its imaginary part is not zero either, but only the real part
       // shows in the array.
       a.spec[768] = a.spec[769] = 20 * -25190;
       // Nyquist: 2·X[256] = 512·(0.015 + 0.999) = 519.168, × 100 -> 51916.
       a.spec[510] = a.spec[511] = 19 * 51916;
       a.spec[1022] = a.spec[1023] = 20 * 51916;
     }},
    {"mono 512 at sensitivity 1 stays within 127..129", 1, 512, 1,
     [](uint32_t, uint32_t i) {
       const float period[4] = {1.0f, -1.0f, 0.5f, -0.5f};
       return period[i & 3];
     },
     [](Arrays& a) {
       // ±0.5 × 1 truncates to 0 from either side, so both land on 128; only a full-scale sample
       // moves the waveform, and by one step.
       const int32_t period[4] = {129, 127, 128, 128};
       for (int i = 0; i < 1024; i++) a.wave[i] = period[i & 3];
       Fill(a.spec, 0, 1024, 0);
       a.spec[256] = a.spec[257] = 19 * 128;  // 2·Re X[128] = 256·(1 - 0.5)
       a.spec[768] = a.spec[769] = 20 * 128;
       a.spec[510] = a.spec[511] = 19 * 768;  // 2·X[256] = 512·(1 + 0.5)
       a.spec[1022] = a.spec[1023] = 20 * 768;
     }},
    {"stereo 256: the rest of each half keeps its old values", 2, 256, 512,
     [](uint32_t c, uint32_t) { return c == 0 ? 0.25f : -0.125f; },
     [](Arrays& a) {
       // Only 256 frames arrive, so entries 256..511 and 768..1023 stay at kUnwritten.
       Fill(a.wave, 0, 256, 256);
       Fill(a.wave, 512, 768, 64);
       // 256 frames give 128 spectrum values, two entries each, which again covers just the first
       // 256 entries of the half.
       Fill(a.spec, 0, 256, 0);
       Fill(a.spec, 512, 768, 0);
       a.spec[0] = a.spec[1] = 19 * 65536;         // 2·256·0.25 = 128, × 512
       a.spec[512] = a.spec[513] = 20 * -32768;    // 2·256·(-0.125) = -64, × 512
     }},
    {"stereo 1024: the first 512 samples and spectrum values 0..255", 2, 1024, 512,
     [](uint32_t c, uint32_t i) { return c == 0 ? 0.25f : ((i & 1) ? -0.5f : 0.5f); },
     [](Arrays& a) {
       Fill(a.wave, 0, 512, 256);
       for (int i = 512; i < 1024; i++) a.wave[i] = (i & 1) ? -128 : 384;
       Fill(a.spec, 0, 1024, 0);  // the Nyquist value is block entry 511, not copied
       a.spec[0] = a.spec[1] = 19 * 262144;  // 2·1024·0.25 = 512, × 512
     }},
    {"six channels: halves from channels 0 and 1", 6, 512, 512,
     [](uint32_t c, uint32_t) { return c == 0 ? 0.25f : c == 1 ? -0.25f : 0.9f; },
     [](Arrays& a) {
       Fill(a.wave, 0, 512, 256);
       // (int)(-0.25 × 512) + 128 = 0. Had the 0.9 of channels 2 to 5 been used, 588 would stand
       // here.
       Fill(a.wave, 512, 1024, 0);
       Fill(a.spec, 0, 1024, 0);
       a.spec[0] = a.spec[1] = 19 * 131072;
       a.spec[512] = a.spec[513] = 20 * -131072;
     }},
};

class FeedTable : public testing::TestWithParam<FeedCase> {};

TEST_P(FeedTable, OneBufferBecomesTheExpectedArrays) {
  const FeedCase& c = GetParam();
  AuralithAUHALFromInputWrapper* w = MakeFedWrapper(c.channels, c.frames, c.sample);
  ASSERT_NE(w, nullptr);
  AudioFeed feed(512, MakeManagerWith(w));
  int saved = audioSensitivity;
  audioSensitivity = c.sensitivity;
  ResetArrays(kUnwritten);
  Arrays want;
  // Must come before the case's expect function, which overwrites only the entries the feed should
  // write.
  Fill(want.wave, 0, 1024, kUnwritten);
  Fill(want.spec, 0, 1024, kUnwritten);
  c.expect(want);
  EXPECT_TRUE(feed.Update());
  ExpectArrays(want);
  // The copy buffers are made once and reused on every later tick.
  float* spectrumCopy = spectrumBuffer;
  AuralithBufferList* sampleCopy = sampleBuffer;
  void* leftCopy = sampleBuffer->mBuffers[0].mData;
  EXPECT_TRUE(feed.Update());
  EXPECT_EQ(spectrumBuffer, spectrumCopy);
  EXPECT_EQ(sampleBuffer, sampleCopy);
  // Checked apart from the list pointer, since a list could stay in place while its sample memory
  // was allocated anew.
  EXPECT_EQ(sampleBuffer->mBuffers[0].mData, leftCopy);

  audioSensitivity = saved;
  delete feed.manager;
  // The copies are globals that outlive the feed, and the test without capture expects both to be
  // null.
  ReleaseFeedCopies();
}

INSTANTIATE_TEST_SUITE_P(Buffers, FeedTable, testing::ValuesIn(kFeedCases),
                         [](const testing::TestParamInfo<FeedCase>& info) {
                           std::string name;
                           // GoogleTest takes only letters, digits and underscores in a name and
                           // refuses duplicates: "mono 512: truncation..." becomes mono512, while
                           // the case without a colon keeps its whole text.
                           for (const char* p = info.param.name; *p && *p != ':'; p++)
                             if (isalnum((unsigned char)*p)) name += *p;
                           return name;
                         });

TEST(Feed, WithoutCaptureTheArraysAreLeftAsTheyAre) {
  ResetArrays(kUnwritten);
  AudioFeed none(512, nullptr);
  EXPECT_FALSE(none.Update());
  // A manager without a wrapper still counts as a successful update, unlike no manager at all, yet
  // it writes nothing and allocates no copies.
  AudioFeed noWrapper(512, MakeManagerWith(nullptr));
  EXPECT_TRUE(noWrapper.Update());
  Arrays want;
  Fill(want.wave, 0, 1024, kUnwritten);
  Fill(want.spec, 0, 1024, kUnwritten);
  ExpectArrays(want);
  EXPECT_EQ(spectrumBuffer, nullptr);
  EXPECT_EQ(sampleBuffer, nullptr);
  delete noWrapper.manager;
}

// Update reuses a sample copy that already exists, so planting one that is too small before the
// first tick makes the copy fail. The spectrum takes its own path and must still be written in
// full.
TEST(Feed, ARefusedSampleCopySkipsOnlyTheWaveform) {
  AuralithAUHALFromInputWrapper* w =
      MakeFedWrapper(2, 512, [](uint32_t c, uint32_t) { return c == 0 ? 0.25f : -0.25f; });
  ASSERT_NE(w, nullptr);
  AudioFeed feed(512, MakeManagerWith(w));
  // A copy list with room for one channel cannot take a stereo buffer.
  sampleBuffer = AllocateAudioBufferList(1);
  sampleBuffer->mNumberBuffers = 1;
  ResetArrays(kUnwritten);
  Arrays want;
  Fill(want.wave, 0, 1024, kUnwritten);
  Fill(want.spec, 0, 1024, 0);
  want.spec[0] = want.spec[1] = 19 * 131072;
  want.spec[512] = want.spec[513] = 20 * -131072;
  EXPECT_TRUE(feed.Update());
  ExpectArrays(want);
  delete feed.manager;
  ReleaseFeedCopies();
}

// A machine with no sound server and no sound card, where SDL falls back to
// ALSA: every try at the input fails inside alsa-lib, which would say so in
// lines of its own, and takes long enough to show as a hitch in a frame.
TEST(InputWatch, WithNoCardTheTriesRunBesideTheFramesQuietlyAndTheLossIsToldOnce) {
  // A card no machine has stands for a machine without one: the default
  // device's configuration looks it up, and fails, as it fails for card 0.
  setenv("ALSA_CARD", "LumivexNoSuchCard", 1);
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  AudioFeed feed(512, MakeManagerWith(nullptr));
  std::string detail;
  // The watch is handed its time, so the retries below come due by adding to this number rather
  // than by waiting.
  int64_t now = 0;
  // Looks as frames make them, until what the try found comes in.
  auto lookUntilTheTryEnded = [&] {
    // Keeps the last change seen, because a steady look may follow the one that reported it.
    AudioInputChange change = kAudioInputSteady;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Looks at least once before testing the condition, since it is the look itself that starts a
    // due try. The 30 s of real time only keep a stuck try from hanging the test.
    do {
      AudioInputChange c = WatchAudioInput(&feed, now, &detail);
      if (c != kAudioInputSteady) change = c;
      usleep(1000);
    } while (feed.inputWatch.trying && std::chrono::steady_clock::now() < until);
    return change;
  };

  testing::internal::CaptureStderr();
  // The look that starts a try does not wait for it.
  EXPECT_EQ(WatchAudioInput(&feed, now, &detail), kAudioInputSteady);
  EXPECT_NE(feed.inputWatch.trying, nullptr);
  EXPECT_EQ(lookUntilTheTryEnded(), kAudioInputLost);
  EXPECT_NE(detail.find("; looking again every 3 s"), std::string::npos) << detail;
  // Five more failed tries, each exactly one retry interval later, must stay steady: the loss was
  // already reported.
  for (int retry = 0; retry < 5; retry++) {
    now += kInputRetryMs;
    EXPECT_EQ(lookUntilTheTryEnded(), kAudioInputSteady) << "retry " << retry;
  }
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;

  // Starts one more try and stops the watch without waiting for its result, so stopping is
  // exercised with a try outstanding.
  now += kInputRetryMs;
  WatchAudioInput(&feed, now, &detail);
  StopWatchingAudioInput(&feed);
  EXPECT_EQ(feed.inputWatch.trying, nullptr);
  delete feed.manager;
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("ALSA_CARD");
}

void ReleaseAllNotes() {
  for (auto& n : midiNoteState) n.store(0);
}

// Note n owns every entry whose index is n modulo 128: note 60 raises 60, 188, 316 and 444, and
// the same four plus 512. Each tick adds midiSensitivity to them, clamped to the int32 range.
TEST(MidiMix, HeldNotesRaiseTheirFourEntriesOfEveryHalfOfBothArrays) {
  struct Case {
    const char* name;
    int useMidi;
    int sensitivity;
    int notes[3];  // -1 ends the list
    int32_t start;
    int ticks;
    int32_t held;    // expected value of a held note's entries
    int32_t others;  // expected value of every other entry
  } cases[] = {
      {"MIDI off adds nothing", 0, 50, {60, -1}, 10, 1, 10, 10},
      {"one note, one tick", 1, 50, {60, -1}, 10, 1, 60, 10},
      {"entries not rewritten grow every tick", 1, 50, {0, 127, -1}, 0, 3, 150, 0},
      {"growth stops at the largest int32", 1, 50, {5, -1}, INT_MAX - 10, 2, INT_MAX, INT_MAX - 10},
      {"a negative amount stops at the smallest", 1, -50, {5, -1}, INT_MIN + 10, 2, INT_MIN, INT_MIN + 10},
      {"a huge amount saturates at once", 1, INT_MAX, {64, -1}, 100, 1, INT_MAX, 100},
  };
  int savedSensitivity = midiSensitivity;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the notes of the case before, which would otherwise still be raised in this one.
    ReleaseAllNotes();
    bool isHeld[128] = {};
    for (int k = 0; c.notes[k] >= 0; k++) {
      midiNoteState[c.notes[k]].store(1);
      isHeld[c.notes[k]] = true;
    }
    useMidi.store(c.useMidi);
    midiSensitivity = c.sensitivity;
    ResetArrays(c.start);
    for (int t = 0; t < c.ticks; t++) MixMidiIntoAudio();
    for (int i = 0; i < 1024; i++) {
      int32_t want = isHeld[i % 128] ? c.held : c.others;
      ASSERT_EQ(waveform[i], want) << "waveform[" << i << "]";
      ASSERT_EQ(spectrum[i], want) << "spectrum[" << i << "]";
    }
  }
  ReleaseAllNotes();
  useMidi.store(0);
  midiSensitivity = savedSensitivity;
}

// Entries the feed rewrites start afresh each tick and end one amount above their base; the others
// add up to 3 × 50. The numbers rely on midiSensitivity being 50, which is not set here.
TEST(MidiMix, OnAShortBufferOnlyTheUnwrittenEntriesKeepGrowing) {
  AuralithAUHALFromInputWrapper* w = MakeFedWrapper(2, 256, [](uint32_t, uint32_t) { return 0.0f; });
  ASSERT_NE(w, nullptr);
  AudioFeed feed(512, MakeManagerWith(w));
  ReleaseAllNotes();
  midiNoteState[60].store(1);
  useMidi.store(1);
  ResetArrays(0);
  for (int tick = 0; tick < 3; tick++) {
    // The feed must run before the mix; the other way round, it would overwrite the note in the
    // rewritten entries.
    feed.Update();
    MixMidiIntoAudio();
  }
  for (int half : {0, 512}) {
    EXPECT_EQ(waveform[half + 60], 128 + 50);   // rewritten every tick
    EXPECT_EQ(spectrum[half + 60], 0 + 50);
    EXPECT_EQ(waveform[half + 188], 128 + 50);
    EXPECT_EQ(waveform[half + 316], 3 * 50);  // beyond the 256 frames
    EXPECT_EQ(spectrum[half + 444], 3 * 50);
    EXPECT_EQ(waveform[half + 61], 128);
    EXPECT_EQ(spectrum[half + 317], 0);
  }
  ReleaseAllNotes();
  useMidi.store(0);
  delete feed.manager;
  ReleaseFeedCopies();
}

// -1 is the one value that cannot be stored, as it only returns the current setting. Other
// negatives, zero and large numbers go in as given.
TEST(Setters, MinusOneQueriesAndEveryOtherValueIsStoredUnchecked) {
  struct Case {
    int (*set)(int);
    int* variable;
  } cases[] = {{SetAudioSensitivity, &audioSensitivity}, {SetMidiSensitivity, &midiSensitivity}};
  for (const Case& c : cases) {
    int saved = *c.variable;
    *c.variable = 77;
    EXPECT_EQ(c.set(-1), 77);
    EXPECT_EQ(*c.variable, 77);
    EXPECT_EQ(c.set(5000), 5000);
    EXPECT_EQ(c.set(-3), -3);
    EXPECT_EQ(c.set(0), 0);
    EXPECT_EQ(*c.variable, 0);
    *c.variable = saved;
  }
}

}  // namespace
