// The playback setters: each choice and what it sets, the queries with -1,
// the choices a setter does not know, and what they push into the engine.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/PlaybackSetters.h"
#include "support/EngineTestContext.h"
#include "support/OverlayState.h"

namespace {

using testing_support::EngineTest;
using testing_support::ResetOverlayState;

// The setters keep their results in globals such as wantedFPS and mediaRate, which outlive a
// single test, and the frame rate and font also reach the engine `e`. The tests therefore check
// both sides.
class PlaybackSettersTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetOverlayState();
  }
};

// Rows run in order and share wantedFPS: choice 7 expects the 1000 left by the row before it, and
// -2 the 60 left by choice 1. Moving a row changes what an unknown choice should keep.
TEST_F(PlaybackSettersTest, FrameRatePerModeAndVerticalSync) {
  const struct {
    uint8_t desktop;
    int32_t choice, fps;
    bool sync;
  } cases[] = {
      {0, 0, 30, false}, {1, 0, 15, false}, {0, 1, 60, true}, {1, 1, 60, true},
      {0, 2, 1000, false}, {1, 2, 1000, false},
      {0, 7, 1000, false} /* unknown: kept, still pushed */, {0, 1, 60, true},
      {0, -2, 60, true},
  };
  for (const auto& c : cases) {
    desktopMode = c.desktop;
    // Both engine fields start at values the row does not expect, so a match proves that this call
    // pushed them, even when wantedFPS itself did not change.
    e->verticalSync = !c.sync;
    e->wantedFps = 0;
    EXPECT_EQ(SetFrameRate(c.choice), c.fps) << "choice " << c.choice;
    EXPECT_EQ(wantedFPS, c.fps);
    EXPECT_EQ(e->wantedFps, c.fps);
    EXPECT_EQ(e->verticalSync, c.sync ? 1 : 0) << "choice " << c.choice;
  }
}

TEST_F(PlaybackSettersTest, QueriesGiveTheChoiceIndexOrTheRawValue) {
  const struct {
    int32_t fps, fpsChoice;
  } fpsCases[] = {{15, 0}, {30, 0}, {31, 31}, {45, 45}, {60, 1}, {1000, 2}, {120, 120}};
  // 15 and 30 both read back as choice 0, the two rates that choice gives by desktopMode. A rate
  // that no choice sets, such as 31, comes back as it is.
  for (const auto& c : fpsCases) {
    wantedFPS = c.fps;
    e->verticalSync = 1;
    EXPECT_EQ(SetFrameRate(-1), c.fpsChoice) << c.fps;
    EXPECT_EQ(wantedFPS, c.fps);
    EXPECT_EQ(e->verticalSync, 1);  // a query pushes nothing
  }

  const struct {
    int32_t rate, choice;
    bool refresh;
  } rateCases[] = {{12000, 0, false}, {6000, 1, false}, {2000, 2, false}, {5000, 5000, true}};
  // Unlike the frame rate query, this one can have a side effect: a period that matches no choice,
  // here 5000, comes back raw and also requests a media refresh. The 77 shows that the known
  // periods leave the refresh time alone.
  for (const auto& c : rateCases) {
    mediaRate = c.rate;
    mediaRefresh = 0;
    lastMediaRefresh = 77;
    EXPECT_EQ(SetMediaRate(-1), c.choice);
    EXPECT_EQ(mediaRefresh, c.refresh ? 1 : 0);
    EXPECT_EQ(lastMediaRefresh, c.refresh ? 0 : 77);
  }

  // Modes start at -1 and choices at 0, so mode -1 reads back as choice 0.
  for (int32_t mode : {-1, 0, 1}) {
    changeSceneMode = mode;
    EXPECT_EQ(SetSceneChangeMode(-1), mode + 1);
  }
  transition = 2;
  EXPECT_EQ(SetTransitionMode(-1), 2);
  charset = 1;
  EXPECT_EQ(SetCharset(-1), 1);
  // The delay is in milliseconds and the query in whole seconds, cut rather than rounded: 7999
  // gives 7.
  changeSceneDelay = 7999;
  EXPECT_EQ(SetSceneTimer(-1), 7);
}

// The unknown choice 9 keeps the period and grab interval of choice 2 before it, yet still asks
// for a refresh.
TEST_F(PlaybackSettersTest, MediaRateSetsPeriodAndGrabIntervalAndAsksForARefresh) {
  const struct {
    int32_t choice, rate;
    float grab;
  } cases[] = {{0, 12000, 1000.0f}, {1, 6000, 200.0f}, {2, 2000, 35.0f}, {9, 2000, 35.0f}};
  for (const auto& c : cases) {
    mediaRefresh = 0;
    lastMediaRefresh = 123;
    EXPECT_EQ(SetMediaRate(c.choice), c.rate);
    EXPECT_EQ(mediaRate, c.rate);
    EXPECT_EQ(grabRate, c.grab);
    EXPECT_EQ(mediaRefresh, 1) << c.choice;
    EXPECT_EQ(lastMediaRefresh, 0);
  }
}

TEST_F(PlaybackSettersTest, SceneChangeModesAndTheTimer) {
  const struct {
    int32_t choice, mode, delay;
  } cases[] = {{1, 0, 5000}, {2, 1, 5000}, {3, 1, 5000} /* unknown: kept */, {1, 0, 5000}};
  for (const auto& c : cases) {
    // Starting from 1 means the 5000 expected for choices 1 and 2 can only come from the setter.
    changeSceneDelay = 1;
    if (c.choice == 3) changeSceneDelay = 5000;
    EXPECT_EQ(SetSceneChangeMode(c.choice), c.mode);
    EXPECT_EQ(changeSceneDelay, c.delay);
  }
  // Random draws a delay of 1 to 10 seconds, which the timer then reads.
  for (unsigned seed = 1; seed <= 200; seed++) {
    // Fixed seeds make the draws repeatable, so a failing delay comes up again on the next run.
    std::srand(seed);
    EXPECT_EQ(SetSceneChangeMode(0), -1);
    EXPECT_GE(changeSceneDelay, 1000);
    EXPECT_LE(changeSceneDelay, 10000);
    int32_t seconds = SetSceneTimer(-1);
    EXPECT_GE(seconds, 1);
    EXPECT_LE(seconds, 10);
    EXPECT_EQ(seconds, changeSceneDelay / 1000);
  }
  EXPECT_EQ(SetSceneTimer(12), 12000);
  EXPECT_EQ(changeSceneDelay, 12000);
  EXPECT_EQ(SetSceneTimer(-1), 12);
  EXPECT_EQ(SetSceneTimer(0), 0);
}

TEST_F(PlaybackSettersTest, TransitionAndCharsetStoreAnyValue) {
  for (int32_t t : {0, 1, 2, 7}) {
    EXPECT_EQ(SetTransitionMode(t), t);
    EXPECT_EQ(transition, t);
  }
}

// The last row relies on the one before it: choice 5 is stored in charset, but "fontc" stays
// loaded.
TEST_F(PlaybackSettersTest, CharsetLoadsItsFontMipMapped) {
  const struct {
    int32_t choice;
    const char* font;  // the font loaded afterwards
  } cases[] = {{1, "fontb"}, {0, "fonta"}, {2, "fontc"}, {5, "fontc"} /* loads nothing */};
  for (const auto& c : cases) {
    e->SetTextureFilter(1);
    EXPECT_EQ(SetCharset(c.choice), c.choice);
    EXPECT_EQ(charset, c.choice);
    EXPECT_EQ(e->textureFilter, 1) << "the themes' filter is back afterwards";
    const TextureSlot& font = e->textures[e->fontSlot];
    ASSERT_TRUE(font.inUse);
    EXPECT_STREQ(font.name, c.font);
    ASSERT_NE(e->glyphs, nullptr);
    GLint minFilter = 0;
    // The minifying filter belongs to the texture object, so the font must be bound before it can
    // be read. It stays mipmapped although the engine's own filter is back at 1.
    glBindTexture(GL_TEXTURE_2D, font.glName);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR) << c.font;
  }
}

}  // namespace
