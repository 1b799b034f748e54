// The media source on a real engine: the Default texture on a range of
// models, the Live camera (with a frame source of the test's own) created
// once and removed again, the user's pictures from small generated files
// decoded on the picture task (one whose name is not UTF-8 through a save and
// a reload of the settings), the range guards, the current picture path, and
// stopping the task while a decode is blocked.
#include <FreeImage.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/MediaSource.h"
#include "app/PictureLoader.h"
#include "app/Settings.h"
#include "engine/Engine.h"
#include "input/VideoCapture.h"
#include "platform/PictureDecoderProcess.h"
#include "platform/SettingsStore.h"
#include "support/EngineTestContext.h"
#include "support/FakeFrameSource.h"
#include "support/ImageFixtures.h"
#include "support/PooledModels.h"
#include "support/WaitFor.h"

namespace {

using testing_support::FakeFrameSource;

using testing_support::WaitFor;

// Atomic because the decoder runs on the picture task while the test thread resets and reads the
// count.
std::atomic<int> decodes{0};
// Counts before it delegates, so a decode that fails is counted too. The result and ownership of
// the pixels pass through from LoadImageFile unchanged.
uint8_t* CountingDecode(const char* path, int* width, int* height, int* bytesPerPixel, int maxSize) {
  ++decodes;
  return LoadImageFile(path, width, height, bytesPerPixel, maxSize);
}

class MediaSourceTest : public testing_support::EngineTest {
 protected:
  // The base set-up comes first because the models need its engine. A fatal failure there only
  // leaves the base function, so it is checked here before e is used.
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    e->videoCapture = CameraVideoHooks();
    SetVideoFrameSource(camera.Source());
    // These settings are globals that outlive a test, so each one is put back by hand. An object
    // or picture index of -1 means there is none; 0 would be a valid index.
    useAlternateTexture = 0;
    mediaTexture = 0;
    liveVideoObject = -1;
    pictureCount = 0;
    pictureIndex = -1;
    grabRate = 200;
    folder = testing_support::MakeScratchFolder();
    // Models 0, 1, 3 and 4; slot 2 holds none.
    for (int m = 0; m < 5; ++m) AddModel();
    // Five models are made and the third is taken out again, which leaves a hole inside the range.
    // The object table holds a plain pointer, so its entry must be cleared after the delete.
    Model* second = e->GetModel(2);
    second->Destroy();
    delete second;
    e->objects[kModelFirst + 2] = nullptr;
  }
  void TearDown() override {
    // The order matters: the camera and the picture task must end before the decoder, the frame
    // source and the folder they use are taken away. The engine goes last because the shutdown
    // still removes the live object from it.
    ShutdownMediaSource();
    SetPictureDecoder(nullptr);
    SetVideoFrameSource(nullptr);
    testing_support::RemoveFolder(folder);
    EngineTest::TearDown();
  }
  void AddModel() {
    testing_support::PartSpec quad{"q", {0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 0, 1, 0, 1, 1}, {{{0, 1, 2}}}};
    testing_support::AddPooledModel(e, {quad});
  }
  // Texture slot of the model's first group; a new model has 0, no texture. Ask only for models 0,
  // 1, 3 and 4, since slot 2 holds nothing to read from.
  int Diffuse(int m) { return e->GetModel(m)->parts[0].groups[0].diffuseTexture; }
  // Replaces the list of pictures but leaves pictureIndex alone. A path too long for its entry is
  // cut and still terminated.
  void SetPictures(const std::vector<std::string>& paths) {
    pictureCount = (int)paths.size();
    for (size_t i = 0; i < paths.size(); ++i) {
      std::snprintf(userPictures[i], kUserPicturePathSize, "%s", paths[i].c_str());
    }
  }
  std::string Gradient(const char* name, int w, int h) {
    std::string path = folder + name;
    EXPECT_TRUE(testing_support::SaveGradient(path, w, h, FIF_PNG));
    return path;
  }
  // Uploaded pictures carry the texture name "memory", unlike textures loaded by name, so this
  // counts the pictures still held. A result of 2 would mean that an earlier one was not released.
  int MemoryTextures() {
    int n = 0;
    for (int i = 0; i < kTextureSlotCount; ++i) n += e->textures[i].inUse && std::strcmp(e->textures[i].name, "memory") == 0;
    return n;
  }
  // One change tick, once the task has served any request.
  void Tick() {
    // A tick that finds a request pending does nothing, so without this wait the alternation of
    // asking and showing would depend on the decoder's speed.
    ASSERT_TRUE(WaitFor([] { return !IsPictureRequestPending(); }));
    RefreshMediaTexture(0, 2, 0, "rgb");
  }

  FakeFrameSource camera{{"cam"}};
  std::string folder;
};

TEST_F(MediaSourceTest, DefaultPaintsTheNamedTextureOnTheRangeSkippingEmptySlots) {
  RefreshMediaTexture(0, 4, 0, "rgb");
  const int rgb = e->FindTexture("rgb");
  ASSERT_GT(rgb, 0);
  EXPECT_EQ(mediaTexture, rgb);
  for (int m : {0, 1, 3}) EXPECT_EQ(Diffuse(m), rgb) << m;
  EXPECT_EQ(Diffuse(4), 0) << "the range ends before model 4";
  // With 1 as the third argument the texture goes to the environment slot and the diffuse slot
  // stays as it was. The end is exclusive, so 3 to 5 reaches model 4, the last one.
  RefreshMediaTexture(3, 5, 1, "space");
  EXPECT_EQ(e->GetModel(4)->parts[0].groups[0].envTexture, e->FindTexture("space"));
  EXPECT_EQ(Diffuse(4), 0);

  // Ranges outside the pool only clear the media texture.
  const struct {
    int first, last;
  } bad[] = {{999, 1000}, {-1, 2}, {0, 999}, {999, 3}};
  // The rows cover a start past the pool, a negative start, an end past the pool, and a start past
  // the pool with a valid end.
  for (const auto& r : bad) {
    // A value no earlier call left behind, so the 0 expected below can only come from this call.
    mediaTexture = 7;
    RefreshMediaTexture(r.first, r.last, 0, "cdcover");
    EXPECT_EQ(mediaTexture, 0) << r.first << ".." << r.last;
    EXPECT_EQ(Diffuse(0), rgb);
  }
  EXPECT_EQ(e->FindTexture("cdcover"), -1) << "nothing loaded for a bad range";
  // While a theme's Init runs the engine is not ready: nothing happens.
  e->ready = 0;
  // The range is valid, so without the ready check model 0 would change from rgb to cdcover.
  RefreshMediaTexture(0, 4, 0, "cdcover");
  EXPECT_EQ(Diffuse(0), rgb);
}

TEST_F(MediaSourceTest, LiveStartsTheCameraOnceThenOnlyReassignsAndDefaultStopsIt) {
  SetMediaSource(1);
  // The name passed in is only for the Default source; with Live chosen the models get the
  // "livehigh" slot instead.
  RefreshMediaTexture(0, 2, 0, "rgb");
  ASSERT_GE(liveVideoObject, 0);
  // Kept because liveVideoObject goes back to -1 on removal, and the old index is needed to show
  // that its object is gone.
  const int live = liveVideoObject;
  const int placeholder = e->FindTexture("livehigh");
  ASSERT_GT(placeholder, 0);
  EXPECT_EQ(mediaTexture, placeholder);
  EXPECT_EQ(Diffuse(0), placeholder);
  EXPECT_EQ(Diffuse(1), placeholder);
  ASSERT_NE(e->GetDynamicTexture(live), nullptr);
  EXPECT_EQ(e->GetDynamicTexture(live)->videoOn, 1);
  // The call succeeds only while a capture runs, so it serves here, and after the stop, as a probe
  // for the camera.
  EXPECT_TRUE(SetVideoGrabInterval(35)) << "the camera runs";
  EXPECT_EQ(e->textureFilter, kFilterMipmapped);

  // Cleared by hand, since otherwise the placeholder from the first call would still be there and
  // a missing reassignment would not show.
  e->GetModel(0)->parts[0].groups[0].diffuseTexture = 0;
  RefreshMediaTexture(0, 2, 0, "rgb");
  EXPECT_EQ(liveVideoObject, live);
  EXPECT_EQ(e->objectCounts[kDynamicTextureCount], 1);
  EXPECT_EQ(Diffuse(0), placeholder) << "reassigned";
  EXPECT_EQ(camera.opens, 1) << "the camera is started once";

  // A camera frame reaches the models' slot through the tick's updates.
  ASSERT_TRUE(camera.Feed(testing_support::SolidFrame(32, 16, 200, 100, 50)));
  e->UpdateObjects();
  // The frame replaces the contents of the placeholder's slot. The slot number stays the same, so
  // the models show the camera without being assigned again.
  EXPECT_EQ(e->textures[placeholder].width, 32);
  EXPECT_EQ(Diffuse(1), placeholder);

  SetMediaSource(0);
  EXPECT_GE(liveVideoObject, 0) << "removed at the next change tick, not before";
  RefreshMediaTexture(0, 2, 0, "rgb");
  EXPECT_EQ(liveVideoObject, -1);
  EXPECT_EQ(e->GetDynamicTexture(live), nullptr);
  EXPECT_EQ(e->objectCounts[kDynamicTextureCount], 0);
  EXPECT_FALSE(SetVideoGrabInterval(35)) << "the camera stopped";
  EXPECT_EQ(camera.closes, 1);
  EXPECT_EQ(Diffuse(0), e->FindTexture("rgb"));
}

TEST_F(MediaSourceTest, ThreePicturesNeverRepeatBackToBackAndShowOnEverySecondTick) {
  // Sizes the uploads keep (powers of two from 64), one per picture.
  SetPictures({Gradient("a.png", 64, 64), Gradient("b.png", 128, 64), Gradient("c.png", 64, 256)});
  // Width and height are both needed to tell the pictures apart: the first and the third are both
  // 64 wide.
  const int sizes[3][2] = {{64, 64}, {128, 64}, {64, 256}};
  // Gives the models a texture loaded by name, which must survive when pictures later replace it
  // and release one another.
  RefreshMediaTexture(0, 2, 0, "rgb");
  const int rgb = mediaTexture;
  // A fixed seed makes the order of the picks repeat from run to run.
  srand(1234);
  SetMediaSource(2);
  int previous = -1;
  for (int tick = 0; tick < 12; ++tick) {
    SCOPED_TRACE(tick);
    const int before = mediaTexture;
    Tick();
    // Even ticks ask and odd ticks show: tick 0 requests a picture, tick 1 takes it and paints it,
    // tick 2 requests the next. Twelve ticks therefore show six pictures.
    if (tick % 2 == 0) {
      // A request: a new picture, never the last one; the models wait.
      EXPECT_NE(pictureIndex, previous);
      ASSERT_GE(pictureIndex, 0);
      ASSERT_LT(pictureIndex, 3);
      previous = pictureIndex;
      EXPECT_EQ(mediaTexture, before);
    } else {
      ASSERT_GT(mediaTexture, 0);
      EXPECT_EQ(e->textures[mediaTexture].width, sizes[previous][0]);
      EXPECT_EQ(e->textures[mediaTexture].height, sizes[previous][1]);
      EXPECT_EQ(Diffuse(0), mediaTexture);
      EXPECT_EQ(Diffuse(1), mediaTexture);
      EXPECT_EQ(MemoryTextures(), 1) << "the picture before is released";
      EXPECT_TRUE(e->textures[rgb].inUse) << "a texture loaded by name is not the media code's";
    }
  }
  char path[kUserPicturePathSize];
  // Tick 11 showed the picture asked for on tick 10 and requested no other, so the index still
  // names it.
  EXPECT_EQ(GetCurrentPicturePath(path), previous);
  EXPECT_STREQ(path, userPictures[previous]);
}

TEST_F(MediaSourceTest, OnePictureComesBackOnAlternateTicksAndABadOneIsAskedForAgain) {
  SetPictures({Gradient("only.png", 128, 128)});
  SetMediaSource(2);
  for (int tick = 0; tick < 4; ++tick) {
    const int before = mediaTexture;
    if (tick == 1) {
      // Choosing Pictures again keeps the task and the picture it decoded.
      ASSERT_TRUE(WaitFor([] { return !IsPictureRequestPending(); }));
      // At this point the picture from tick 0 is decoded but not yet taken. If the choice
      // restarted the task, the picture would be lost and tick 1 would ask again instead of
      // showing it.
      SetMediaSource(2);
    }
    Tick();
    EXPECT_EQ(pictureIndex, 0);
    if (tick % 2 == 1) {
      EXPECT_EQ(e->textures[mediaTexture].width, 128) << tick;
    } else {
      EXPECT_EQ(mediaTexture, before) << tick;
    }
  }
  const int shown = mediaTexture;

  std::string bad = folder + "bad.png";
  ASSERT_TRUE(testing_support::WriteBytes(bad, "not a picture", 13));
  SetPictures({bad});
  // The decoder and the counter are changed while no task runs. The task is then started by hand,
  // because the source is already Pictures and is not chosen again.
  StopPictureTask();
  SetPictureDecoder(CountingDecode);
  decodes = 0;
  ASSERT_TRUE(StartPictureTask());
  // A failed decode ends its request without leaving a picture, so the next tick finds nothing to
  // take and asks again. Three ticks make three decodes.
  for (int tick = 0; tick < 3; ++tick) {
    Tick();
    EXPECT_EQ(mediaTexture, shown) << "the models keep their texture";
  }
  // The last tick's request may still be decoding, so the count is final only after this wait.
  ASSERT_TRUE(WaitFor([] { return !IsPictureRequestPending(); }));
  EXPECT_EQ(decodes.load(), 3) << "every tick asks again";
  EXPECT_EQ(Diffuse(0), shown);
}

TEST_F(MediaSourceTest, WithoutPicturesNothingChangesAndThePathIsEmpty) {
  RefreshMediaTexture(0, 2, 0, "rgb");
  const int rgb = mediaTexture;
  SetMediaSource(2);
  RefreshMediaTexture(0, 2, 0, "rgb");
  EXPECT_EQ(mediaTexture, rgb);
  EXPECT_FALSE(IsPictureRequestPending());
  char path[kUserPicturePathSize];
  // Filled so that the empty string must have been written by the call.
  std::memset(path, 'x', sizeof path);
  EXPECT_EQ(GetCurrentPicturePath(path), -1);
  EXPECT_STREQ(path, "");

  SetPictures({"/p/zero", "/p/one", "/p/two"});
  const struct {
    int count, index, result;
  } cases[] = {{1, 0, 0}, {1, -1, 0}, {3, -1, 0}, {3, 2, 2}, {3, 5, 0}};
  // An index inside the count is used as it is; any other falls back to the first picture. With a
  // count of 3, index 2 gives 2, while 5 and -1 give 0.
  for (const auto& c : cases) {
    pictureCount = c.count;
    pictureIndex = c.index;
    EXPECT_EQ(GetCurrentPicturePath(path), c.result) << c.count << " " << c.index;
    EXPECT_STREQ(path, userPictures[c.result]);
  }
}

// A Linux file name is bytes: a picture whose name is not UTF-8 comes back
// from the saved settings the same and is shown after the reload.
TEST_F(MediaSourceTest, APictureNamedInBytesThatAreNotUtf8IsShownAfterAReload) {
  // The bytes FF and FE never occur in UTF-8. The dot after them also ends the hex escape, which
  // would otherwise swallow following hex digits.
  const std::string picture = Gradient("h\xff\xfe.png", 128, 64);
  platform::SettingsStore store;
  const std::string settings = folder + "settings.json";
  ASSERT_TRUE(platform::OpenSettingsStore(&store, settings));
  userDefaults = &store;
  SetPictures({picture});
  SaveSettings();
  platform::CloseSettingsStore(&store);

  // Wiped so that what is compared below can only have come from the settings file.
  pictureCount = 0;
  std::memset(userPictures, 0, sizeof userPictures);
  ASSERT_TRUE(platform::OpenSettingsStore(&store, settings));
  LoadSettings();
  // The global points to a local store, so it is cleared before that store is closed and goes out
  // of scope.
  userDefaults = nullptr;
  platform::CloseSettingsStore(&store);
  ASSERT_EQ(pictureCount, 1);
  EXPECT_EQ(std::string(userPictures[0]), picture);

  SetMediaSource(2);
  // The first tick requests the picture and the second shows it.
  Tick();
  Tick();
  ASSERT_GT(mediaTexture, 0);
  EXPECT_EQ(e->textures[mediaTexture].width, 128);
  EXPECT_EQ(Diffuse(0), mediaTexture);
}

// A decoder that hangs: the switch away ends its process and goes on, and
// the next frame paints the Default texture.
TEST_F(MediaSourceTest, SwitchingAwayEndsARunningDecodeAndGoesOn) {
  SetPictureDecoder(nullptr);
  platform::SetPictureDecoderProgram(LUMIVEX_BIN_DIR "/stand_in_picture_decoder");
  // Puts the decoder program back on every way out, including a failed assertion that returns
  // early.
  struct RestoreDecoder {
    ~RestoreDecoder() { platform::SetPictureDecoderProgram(nullptr); }
  } restoreDecoder;
  std::vector<std::string> paths = {folder + "slow.png", folder + "slower.png"};
  for (const std::string& path : paths) ASSERT_TRUE(testing_support::WriteBytes(path, "sleep", 5));
  SetPictures(paths);
  SetMediaSource(2);
  RefreshMediaTexture(0, 2, 0, "rgb");
  ASSERT_GE(pictureIndex, 0);
  // Either picture may have been picked, so the name of the process id file follows from the
  // index.
  const std::string pidFile = paths[pictureIndex] + ".pid";
  pid_t decoder = 0;
  ASSERT_TRUE(WaitFor([&] {
    std::vector<uint8_t> text = testing_support::ReadBytes(pidFile);
    // Text that is empty or not yet a number reads as 0, which keeps the wait going.
    decoder = std::atoi(std::string(text.begin(), text.end()).c_str());
    return decoder > 0;
  }));
  const int index = pictureIndex;
  RefreshMediaTexture(0, 2, 0, "rgb");
  EXPECT_EQ(pictureIndex, index) << "no new request while one is pending";

  SetMediaSource(0);
  // Signal 0 sends nothing and only asks whether the process exists. One that had ended but was
  // not reaped would still be found, so ESRCH proves both.
  EXPECT_TRUE(kill(decoder, 0) != 0 && errno == ESRCH) << "the decoder was ended and reaped";
  EXPECT_FALSE(IsPictureTaskRunning());
  EXPECT_EQ(TakeDecodedPicture(nullptr, nullptr, nullptr), nullptr);
  RefreshMediaTexture(0, 2, 0, "rgb");
  EXPECT_EQ(mediaTexture, e->FindTexture("rgb"));
  EXPECT_EQ(Diffuse(0), mediaTexture);
}

TEST_F(MediaSourceTest, ShutdownEndsTheCameraAndThePictureTask) {
  SetMediaSource(1);
  RefreshMediaTexture(0, 2, 0, "rgb");
  ASSERT_GE(liveVideoObject, 0);
  // Set directly, not through SetMediaSource, so that the camera is still running when the task
  // starts and one shutdown has to end both.
  useAlternateTexture = 2;
  StartPictureTask();
  ShutdownMediaSource();
  EXPECT_FALSE(IsPictureTaskRunning());
  EXPECT_FALSE(SetVideoGrabInterval(35));
  EXPECT_EQ(liveVideoObject, -1);
  EXPECT_EQ(e->objectCounts[kDynamicTextureCount], 0);
  EXPECT_EQ(camera.closes, 1);
  // A second shutdown finds nothing to end and must not close the camera again; the fixture's
  // TearDown relies on this too.
  ShutdownMediaSource();
  EXPECT_EQ(camera.closes, 1);
}

}  // namespace
