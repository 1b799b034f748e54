// The engine's life cycle: the defaults after Init, the resource paths and
// their fixed-size fields, and Init then Shutdown again and again on one
// context (the sanitizer build checks that nothing leaks).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/EngineTestContext.h"
#include "support/GLTestContext.h"

namespace {

using testing_support::EngineTest;
using testing_support::FakeClock;

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, InitSetsTheDefaults) {
  EXPECT_EQ(e->wantedFps, 1000);
  EXPECT_EQ(e->frameDelay, 0);
  EXPECT_EQ(e->fps, 0);
  EXPECT_EQ(e->frameCount, 0);
  EXPECT_EQ(e->overlayCount, 0);
  EXPECT_EQ(e->maxTextureSize, 0);
  EXPECT_FLOAT_EQ(e->eyeAngle, 0.3f);
  EXPECT_FLOAT_EQ(e->eyeDistance, 0.4f);
  // Init loads the generated font into slot 0; its upload turns the filter's
  // mode 2 into 6 (both flags set).
  EXPECT_EQ(e->fontSlot, 0);
  ASSERT_EQ(e->textures[0].inUse, 1) << "the font did not load";
  EXPECT_STREQ(e->textures[0].name, "font");
  EXPECT_EQ(e->textureFilter, 6);
  EXPECT_EQ(e->useSBS, 0);
  EXPECT_EQ(e->trilinear, 1);
  EXPECT_EQ(e->verticalSync, 0);
  EXPECT_EQ(e->useCubeMaps, 1);
  EXPECT_EQ(e->stencilEffects, 1);
  EXPECT_EQ(e->useFog, 0);
  EXPECT_EQ(e->useBumpMaps, 1);
  EXPECT_EQ(e->flareOcclusion, 1);
  EXPECT_EQ(e->useLightmaps, 1);
  EXPECT_EQ(e->orthographic, 0);
  EXPECT_EQ(e->fieldOfView, 60);
  EXPECT_EQ(e->orbitPitch, 0);
  EXPECT_EQ(e->orbitYaw, 90);
  EXPECT_EQ(e->orbitDistance, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(e->cameraPosition[i], 0);
    EXPECT_EQ(e->cameraRotation[i], 0);
    EXPECT_EQ(e->worldScale[i], 1);
  }
  // The test context offers ARB vertex programs, so all three are built.
  EXPECT_NE(e->bumpSpecularProgram, -1);
  EXPECT_NE(e->bumpDiffuseProgram, -1);
  EXPECT_NE(e->lightOffsetProgram, -1);
  EXPECT_EQ(e->nowMs, FakeClock::now);
  EXPECT_EQ(e->defaultPrimitive, GL_TRIANGLES);
  EXPECT_EQ(e->fogStart, 1);
  EXPECT_EQ(e->fogEnd, 1);
  EXPECT_EQ(e->farPlane, 80000);
  EXPECT_EQ(e->nearPlane, 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(e->modelviewMatrix[i], i % 5 == 0 ? 1.0f : 0.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(e->fadeColor[i], 1);
  EXPECT_EQ(e->fadeActive, 0);
  EXPECT_EQ(e->environmentCubeMap, 0);
  for (int k = 0; k < kPoolCountSize; ++k) EXPECT_EQ(e->objectCounts[k], 0);
  EXPECT_NE(e->physicsWorld, nullptr);
  EXPECT_NE(e->collisionConfiguration, nullptr);
  EXPECT_NE(e->collisionDispatcher, nullptr);
  EXPECT_NE(e->broadphase, nullptr);
  EXPECT_NE(e->constraintSolver, nullptr);
  // The view sets the clear colour to (0, 0, 0, 0) right after Init.
  EXPECT_EQ(e->clearColor[3], 0);
}

TEST_F(LifecycleTest, ResourcePathsComeFromTheBundlePath) {
  EXPECT_EQ(std::string(e->ResourcePath()), std::string(LUMIVEX_BIN_DIR) + "/Contents/Resources/");
  EXPECT_EQ(e->SetResourcePaths("/opt/lumivex"), 1);
  EXPECT_STREQ(e->resourceFolder, "/opt/lumivex/Contents/Resources/");
  EXPECT_STREQ(e->resourceFolderCopy, "/opt/lumivex/Contents/Resources/");
  EXPECT_STREQ(e->bundlePath, "/opt/lumivex");
  EXPECT_STREQ(e->bundleParentFolder, "/opt/");
}

TEST_F(LifecycleTest, ABundlePathTooLongForTheFieldsIsRefusedWhole) {
  e->SetResourcePaths("/opt/lumivex");
  // 235 characters plus "/Contents/Resources/" is exactly 255: one too many.
  const std::string fits(234, 'a');
  const std::string tooLong(235, 'a');
  EXPECT_EQ(e->SetResourcePaths(("/" + fits.substr(1)).c_str()), 1);
  EXPECT_EQ(strlen(e->resourceFolder), 254u);
  EXPECT_EQ(e->SetResourcePaths(("/" + tooLong.substr(1)).c_str()), 0);
  EXPECT_EQ(strlen(e->resourceFolder), 254u);  // the last one that fitted
  EXPECT_EQ(e->SetResourcePaths(std::string(1000, 'b').c_str()), 0);
  EXPECT_EQ(strlen(e->resourceFolder), 254u);
}

TEST_F(LifecycleTest, ShutdownClearsTheSceneAndThePhysicsWorld) {
  for (int i = 0; i < 20; ++i) {
    int m = e->AddModel("m", false);
    Model::CreateProceduralPart(e->GetModel(m), 30, 10);
    e->AddParticleSystem();
    e->AddMotionPath();
  }
  e->AddLight();
  e->CreateFeedbackEffect();
  e->CreateGlowEffect();
  e->SetReady();
  EXPECT_EQ(e->Shutdown(), 1);
  EXPECT_EQ(e->ready, 0);
  for (int i = 0; i < kObjectTableSize; ++i) ASSERT_EQ(e->objects[i], nullptr) << i;
  EXPECT_EQ(e->physicsWorld, nullptr);
  EXPECT_EQ(e->collisionConfiguration, nullptr);
  EXPECT_EQ(e->collisionDispatcher, nullptr);
  EXPECT_EQ(e->broadphase, nullptr);
  EXPECT_EQ(e->constraintSolver, nullptr);
  // The fixture shuts down again: a second shutdown must be harmless.
}

TEST(EngineLifecycleTest, InitAndShutdownRepeatOnOneContext) {
  platform::Window* window = testing_support::OpenGLTestWindow(64, 48);
  ASSERT_NE(window, nullptr);
  for (int round = 0; round < 5; ++round) {
    Engine* e = (Engine*)calloc(1, sizeof(Engine));
    ASSERT_NE(e, nullptr);
    e->Init(platform::GetGLContext(window), LUMIVEX_BIN_DIR);
    engine = e;
    e->InitGLState();
    e->ResizeViewport(64, 48, 0);
    e->SetReady();
    for (int i = 0; i < 10; ++i) {
      Model::CreateProceduralPart(e->GetModel(e->AddModel("m", false)), 100, 50);
      e->AddDynamicTexture();
      e->AddAnimatorFor(i);
    }
    e->CreateFeedbackEffect();
    e->RenderFrame();
    e->RenderStereoFrame();
    e->Shutdown();
    engine = nullptr;
    free(e);
  }
  testing_support::CloseGLTestWindow(window);
}

}  // namespace
