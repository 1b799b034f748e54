// The engine's life cycle: the defaults every field starts from, the resource
// folder every lookup prefixes, and the teardown.
//
// The record is allocated zero-filled by its owner (the view), then Init runs
// once with the context the engine draws into; Shutdown runs before the
// record is freed.
#include "engine/Engine.h"

#include <FreeImage.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/Clock.h"
#include "engine/FilePaths.h"
#include "engine/VectorSet.h"

Engine* engine = nullptr;

namespace {

void SetIdentity(float m[16]) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

}  // namespace

int Engine::Init(platform::GLContext* context, const char* bundle) {
  Set3(cameraPosition, 0, 0, 0);
  Set3(cameraRotation, 0, 0, 0);
  orbitPitch = orbitYaw = orbitDistance = 0;
  Set3(worldScale, 0, 0, 0);
  Set4(clearColor, 1, 1, 1, 1);
  Set4(fadeColor, 1, 1, 1, 1);
  SetIdentity(modelviewMatrix);
  glContext = context;
  frameCopyFramebuffer = 0;
  SetDefaults();
  SetResourcePaths(bundle);
  ResetTextures();
  CreateVertexPrograms();
  fps = 0;
  frameCount = 0;
  frameDelay = 0;
  return 1;
}

int Engine::SetDefaults() {
  ready = 0;
  srand((unsigned)time(nullptr));
  // A test may have put in its own clock and sleep before Init.
  if (!readClock) readClock = GetTimeMs;
  if (!sleepFor) sleepFor = SleepMs;

  viewportHeight = 0;
  viewportWidth = 0;
  wantedFps = 1000;
  frameDelay = 0;
  fps = 0;
  frameCount = 0;
  overlayCount = 0;
  screenMode = 0;
  maxTextureSize = 0;
  eyeAngle = 0.3f;
  eyeDistance = 0.4f;
  textureFilter = kFilterMipmapped;

  useSBS = 0;
  anisotropic = 1;
  anisotropyLevel = 2;
  trilinear = 1;
  verticalSync = 0;
  multisample = 1;
  useCubeMaps = 1;
  stencilEffects = 1;
  useFog = 0;
  useArbPrograms = 1;
  useBumpMaps = 1;
  useDot3 = 1;
  s3tc = 0;
  flareOcclusion = 1;
  renderingToTexture = 0;
  alphaRef = 0;
  showInfo = 0;
  debugOverlay = 0;
  useLightmaps = 1;
  orthographic = 0;

  for (int i = 0; i < kObjectTableSize; ++i) objects[i] = nullptr;
  for (int k = 0; k < kPoolCountSize; ++k) objectCounts[k] = 0;

  fieldOfView = 60;
  Set3(cameraPosition, 0, 0, 0);
  Set3(cameraRotation, 0, 0, 0);
  orbitPitch = 0;
  orbitYaw = 90;
  orbitDistance = 0;
  Set3(worldScale, 1, 1, 1);

  snprintf(resourceFolder, sizeof resourceFolder, "/");
  snprintf(bundleParentFolder, sizeof bundleParentFolder, "/");
  resourceFolderCopy[0] = '\0';
  bundlePath[0] = '\0';

  bumpSpecularProgram = -1;
  bumpDiffuseProgram = -1;
  lightOffsetProgram = -1;

  nowMs = readClock();
  lastFpsTime = 0;
  lastFrameTime = 0;

  defaultPrimitive = 4;  // GL_TRIANGLES
  fogStart = 1;
  fogEnd = 1;
  Set4(clearColor, 0, 0, 0, 1);
  farPlane = 80000;
  nearPlane = 1;
  for (int i = 0; i < 4; ++i) viewport[i] = 0;

  trianglesDrawn = 0;
  fontSlot = 0;
  glyphs = nullptr;
  kerningPairs = nullptr;
  glyphCount = 0;
  kerningCount = 0;
  environmentCubeMap = 0;

  Set4(fadeColor, 1, 1, 1, 1);
  fadeNextStep = 0;
  fadeStep = 0;
  fadeActive = 0;
  flatColourVertices = 0;

  lastPhysicsStepMs = -1;
  CreatePhysicsWorld(0, -10, 0);
  FreeImage_Initialise(FALSE);
  return 1;
}

int Engine::SetResourcePaths(const char* bundle) {
  if (!bundle) bundle = "";
  // The folders are fixed-size fields; a bundle path too long for them is
  // refused whole rather than cut into a path that names another folder.
  char folder[kPathFieldSize];
  int length = snprintf(folder, sizeof folder, "%s%s", bundle, "/Contents/Resources/");
  if (length < 0 || length >= (int)sizeof folder) return 0;
  snprintf(bundlePath, sizeof bundlePath, "%s", bundle);
  snprintf(resourceFolder, sizeof resourceFolder, "%s", folder);
  snprintf(resourceFolderCopy, sizeof resourceFolderCopy, "%s", folder);
  GetDirectory(bundleParentFolder, bundlePath);
  return 1;
}

const char* Engine::ResourcePath() { return resourceFolder; }

void Engine::SetReady() { ready = 1; }

int Engine::Shutdown() {
  ready = 0;
  ClearScene();
  DeleteVertexPrograms();
  DeleteAllTextures();
  if (frameCopyFramebuffer != 0) glDeleteFramebuffers(1, &frameCopyFramebuffer);
  frameCopyFramebuffer = 0;
  ForgetDecodedImages();
  FreeFontTables();
  FreeImage_DeInitialise();
  DestroyPhysicsWorld();
  return 1;
}
