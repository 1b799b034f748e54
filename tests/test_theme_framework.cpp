// The theme framework: the camera orbit, the random draws, the named audio
// reductions and the per-file tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/Engine.h"
#include "themes/ThemeFramework.h"

namespace {

// The orbit operations touch only camera fields and the model count, so a
// zero-filled record with the orbit defaults will do.
Engine* NewOrbitEngine() {
  Engine* e = (Engine*)calloc(1, sizeof(Engine));
  e->orbitYaw = 90;
  return e;
}

TEST(CameraOrbit, PlacesTheCameraOnItsOrbitFromTheStoredDistance) {
  struct Case {
    const char* what;
    float start[3];       // stored camera position before the call
    float pitch, yaw;     // orbit angles before the call
    bool absolute;        // SetCameraOrbit(a, b) instead of OrbitCamera(a, b)
    float a, b;
    float position[3];    // stored position after
    float rotation[3];    // stored rotation after
    float distance;
  } cases[] = {
      {"fresh switch, camera placed at z 80", {-0.0f, -0.0f, 80}, 0, 90, false, 0, 0,
       {0, 0, -80}, {0, 0, 0}, 80},
      {"camera at the origin keeps its place, the rotation follows", {0, 0, 0}, 10, 30, false, 0, 0,
       {0, 0, 0}, {-10, 60, 0}, 0},
      {"SetCameraOrbit(0, 0) faces the origin down -z", {3, 4, 0}, 25, 10, true, 0, 0,
       {0, 0, -5}, {0, 0, 0}, 5},
      {"SetCameraOrbit(90, 0) turns a quarter", {0, 0, 80}, 0, 90, true, 90, 0,
       {-80, 0, 0}, {0, -90, 0}, 80},
      {"a pitch step of 90 lifts it over the origin", {0, 0, -80}, 0, 90, false, 0, 90,
       {0, 80, 0}, {-90, 0, 0}, 80},
      {"negative drift turns the other way", {0, 0, -10}, 0, 90, false, -90, 0,
       {10, 0, 0}, {0, 90, 0}, 10},
  };
  for (const Case& c : cases) {
    Engine* e = NewOrbitEngine();
    for (int i = 0; i < 3; ++i) e->cameraPosition[i] = c.start[i];
    e->orbitPitch = c.pitch;
    e->orbitYaw = c.yaw;
    if (c.absolute) {
      e->SetCameraOrbit(c.a, c.b);
    } else {
      e->OrbitCamera(c.a, c.b);
    }
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(e->cameraPosition[i], c.position[i], 1e-4) << c.what << " position " << i;
      EXPECT_FLOAT_EQ(e->cameraRotation[i], c.rotation[i]) << c.what << " rotation " << i;
    }
    EXPECT_FLOAT_EQ(e->orbitDistance, c.distance) << c.what;
    free(e);
  }
}

TEST(CameraOrbit, DriftAccumulatesInTheAnglesAndKeepsTheRadius) {
  Engine* e = NewOrbitEngine();
  e->cameraPosition[2] = 80;
  for (int i = 0; i < 720; ++i) e->OrbitCamera(0.5f, 0.25f);
  EXPECT_FLOAT_EQ(e->orbitYaw, 90 + 360);
  EXPECT_FLOAT_EQ(e->orbitPitch, 180);
  EXPECT_NEAR(e->orbitDistance, 80, 1e-2);
  // Half a turn in pitch and a full turn in yaw: below the origin's far side.
  EXPECT_NEAR(e->cameraPosition[0], 0, 1e-2);
  EXPECT_NEAR(e->cameraPosition[1], 0, 1e-2);
  EXPECT_NEAR(e->cameraPosition[2], 80, 1e-2);
  EXPECT_FLOAT_EQ(e->cameraRotation[0], -180);
  EXPECT_FLOAT_EQ(e->cameraRotation[1], -360);
  free(e);
}

TEST(RandomDraws, RandomBelowIsTheFloatRemainderOfRand) {
  // The C library's first draws after srand(7) are 1045618677, 1863967299 and
  // 1272579899; as floats they round to 1045618688, 1863967360 and
  // 1272579840, and the remainders below are of those (an integer remainder
  // by 360 would give 117, 219 and 59).
  const struct {
    float m;
    float first[3];
  } literal[] = {
      {0.88f, {0.865793705f, 0.660101175f, 0.335606337f}},
      {360.0f, {128, 40, 0}},
      {3.0f, {2, 1, 0}},
      {0.05f, {0.0190676153f, 0.0247223228f, 0.0370829552f}},
  };
  for (const auto& c : literal) {
    srand(7);
    for (float want : c.first) EXPECT_FLOAT_EQ(RandomBelow(c.m), want) << c.m;
  }
  for (float m : {0.88f, 1.0f, 0.05f, 360.0f, 3.0f}) {
    srand(7);
    float top = 0;
    for (int i = 0; i < 200; i++) {
      float v = RandomBelow(m);
      ASSERT_GE(v, 0.0f) << m;
      ASSERT_LT(v, m) << m;
      if (v > top) top = v;
    }
    // rand() gives whole numbers, so a whole m gives whole draws and 1 gives
    // only 0; fractional ones spread over the range.
    if (m == 1.0f) {
      EXPECT_EQ(top, 0.0f);
    } else {
      EXPECT_GT(top, m * 0.5f) << "the draws spread over the range";
    }
  }
}

TEST(RandomDraws, DriftAndAngleDrawsKeepTheirSteps) {
  srand(11);
  std::set<int> driftSteps, wideSteps, angles;
  for (int i = 0; i < 20000; ++i) {
    float drift = DrawDrift();
    ASSERT_GE(drift, -0.5f);
    ASSERT_LE(drift, 0.5f);
    float steps = drift * 200;
    ASSERT_NEAR(steps, std::round(steps), 1e-3) << "steps of 0.005";
    driftSteps.insert((int)std::lround(steps));

    float wide = DrawDrift(100);
    ASSERT_GE(wide, -1.0f);
    ASSERT_LE(wide, 1.0f);
    ASSERT_NEAR(wide * 100, std::round(wide * 100), 1e-3) << "steps of 0.01";
    wideSteps.insert((int)std::lround(wide * 100));

    float angle = DrawAngle();
    ASSERT_EQ(angle, std::round(angle));
    ASSERT_GE(angle, -180);
    ASSERT_LE(angle, 180);
    angles.insert((int)angle);
  }
  // A division in integers would give only -1, 0 and 1 (or 0 alone).
  EXPECT_EQ(driftSteps.size(), 201u);
  EXPECT_EQ(wideSteps.size(), 201u);
  EXPECT_EQ(angles.size(), 361u);
  EXPECT_EQ(*driftSteps.begin(), -100);
  EXPECT_EQ(*driftSteps.rbegin(), 100);
}

struct AudioArrays {
  int32_t waveform[kAudioEntries];
  int32_t spectrum[kAudioEntries];
};

AudioArrays Silence() {
  AudioArrays a;
  for (int i = 0; i < kAudioEntries; ++i) {
    a.waveform[i] = 128;
    a.spectrum[i] = 0;
  }
  return a;
}

TEST(AudioReductions, SilenceReducesToZeroAndTheRestLevel) {
  AudioArrays a = Silence();
  for (int n : {16, 32, 64}) {
    for (int g = 0; g < kAudioEntries / n; ++g) {
      EXPECT_EQ(BandSum(a.waveform, g, n, kLeftFirst), 0) << n << " " << g;
      EXPECT_EQ(BandSum(a.waveform, g, n, kRightFirst), 0) << n << " " << g;
    }
  }
  for (int ch = 0; ch < 2; ++ch) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(SpectrumBandSum(a.spectrum, ch, i), 0);
  }
  EXPECT_EQ(CentredSample(128), 0);
  EXPECT_EQ(SampleDeviation(128), 0);
  EXPECT_FLOAT_EQ(SampleLevel(128), 0.1f);
  EXPECT_EQ(BandLevel(0), 0);
  EXPECT_EQ(BandPower(0), 0);
}

TEST(AudioReductions, SamplesAndLevelsOfSingleEntries) {
  struct Case {
    int32_t v;
    float centred, deviation, level;
  } cases[] = {
      {255, 127, 127, 127 * 0.03125f * 0.9f + 0.1f},
      {0, -128, 128, -128 * 0.03125f * 0.9f + 0.1f},
      {160, 32, 32, 1.0f},
      {96, -32, 32, -0.8f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CentredSample(c.v), c.centred) << c.v;
    EXPECT_EQ(SampleDeviation(c.v), c.deviation) << c.v;
    EXPECT_NEAR(SampleLevel(c.v), c.level, 1e-6) << c.v;
  }
}

TEST(AudioReductions, ConstantsAndRampsInBothOrders) {
  // A constant 160 on the left and 96 on the right, then a ramp over each band.
  AudioArrays a = Silence();
  for (int i = 0; i < kAudioEntries; ++i) a.waveform[i] = i < 512 ? 160 : 96;
  for (int g = 0; g < 32; ++g) {
    float left = 32 * 32.0f, right = -32 * 32.0f;
    EXPECT_EQ(BandSum(a.waveform, g, 32, kLeftFirst), g < 16 ? left : right) << g;
    EXPECT_EQ(BandSum(a.waveform, g, 32, kRightFirst), g < 16 ? right : left) << g;
  }
  EXPECT_EQ(BandLevel(1024), 1.0f);
  EXPECT_EQ(BandPower(-2048), 4.0f);
  for (int g = 0; g < 16; ++g) EXPECT_EQ(BandSum(a.waveform, g, 64, kLeftFirst), g < 8 ? 2048 : -2048);

  // Entry i holds 128 + i % 32 - 16: every band sums to -16, wherever it lies.
  for (int i = 0; i < kAudioEntries; ++i) a.waveform[i] = 128 + i % 32 - 16;
  for (int g = 0; g < 32; ++g) EXPECT_EQ(BandSum(a.waveform, g, 32, kLeftFirst), -16) << g;
  // A ramp across the array tells the bands apart: entry i holds
  // 128 + i / 8, so entries 32g..32g+31 centre to 4g, 4g + 1, 4g + 2 and
  // 4g + 3, eight of each, and sum to 128g + 48. Right first, band g is the
  // left-first band g + 16 (mod 32).
  for (int i = 0; i < kAudioEntries; ++i) a.waveform[i] = 128 + i / 8;
  struct Band {
    int g;
    float leftFirst, rightFirst;
  } bands[] = {{0, 48, 2096}, {1, 176, 2224}, {15, 1968, 4016}, {16, 2096, 48}, {31, 4016, 1968}};
  for (const Band& b : bands) {
    EXPECT_EQ(BandSum(a.waveform, b.g, 32, kLeftFirst), b.leftFirst) << b.g;
    EXPECT_EQ(BandSum(a.waveform, b.g, 32, kRightFirst), b.rightFirst) << b.g;
  }
  // Outside the array or a size that does not divide it: nothing is read.
  EXPECT_EQ(BandSum(a.waveform, 32, 32, kLeftFirst), 0);
  EXPECT_EQ(BandSum(a.waveform, -1, 32, kLeftFirst), 0);
  EXPECT_EQ(BandSum(a.waveform, 0, 0, kLeftFirst), 0);
  EXPECT_EQ(BandSum(a.waveform, 0, 48, kLeftFirst), 0);
}

TEST(AudioReductions, SpectrumBandsReadTheirChannel) {
  AudioArrays a = Silence();
  for (int i = 0; i < kAudioEntries; ++i) a.spectrum[i] = i < 512 ? i / 32 : -(i - 512) / 32;
  for (int b = 0; b < 8; ++b) {
    EXPECT_EQ(SpectrumBandSum(a.spectrum, 0, b), 32.0f * b) << b;
    EXPECT_EQ(SpectrumBandSum(a.spectrum, 1, b), -32.0f * b) << b;
  }
  EXPECT_EQ(SpectrumBandSum(a.spectrum, 0, 8), 0);
  EXPECT_EQ(SpectrumBandSum(a.spectrum, 2, 0), 0);
}

TEST(ThemeTables, StartWhiteAndZero) {
  static float colors[3][4];
  static float vectors[kThemeVectorCount][3];
  vectors[5][1] = 7;
  EXPECT_TRUE(FillThemeColors(colors, 3));
  EXPECT_TRUE(ClearThemeVectors(vectors, kThemeVectorCount));
  for (auto& c : colors) {
    for (float v : c) EXPECT_EQ(v, 1.0f);
  }
  for (auto& v : vectors) {
    for (float x : v) EXPECT_EQ(x, 0.0f);
  }
}

}  // namespace
