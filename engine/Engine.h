// The scene engine: the one record that holds every piece of engine state.
//
// There is exactly one Engine in the program, reached through the global
// `engine` (null until the view has created it). It owns the physics world,
// the viewport and projection, the camera, the frame clock and the frame
// governor, the stereo eye settings, the capability flags found on the GL
// context, the resource folder, the object table of every pooled scene object,
// the texture table, the font tables and the full-screen fade.
//
// The record is plain: no virtual functions, zero-filled when allocated, set
// up by Init and torn down by Shutdown. Its member functions are spread over
// files by concern:
//   Engine.cpp          life cycle, defaults, resource paths
//   FramePipeline.cpp   begin, world, passes, end of frame
//   EngineViews.cpp     mono and stereo views, the camera setters
//   FrameGovernor.cpp   frame counting, the governor, the fade
//   ObjectPools.cpp     the object table: adds, singletons, teardown
//   GLSetup.cpp         initial GL state, capabilities, projection, viewport
//   Frustum.cpp         the six view-frustum planes and the tests against them
//   PhysicsWorld.cpp    the rigid-body world and its step
// Textures (Texture.cpp, with image decoding in ImageFile.cpp, the
// screenshot in Screenshot.cpp, the shared frame's read-back in
// FrameReadback.cpp and model texture names in ModelTextures.cpp),
// fonts (Font.cpp, with the file's blocks in FontFile.cpp and the layout in
// TextLayout.cpp) and the vertex programs (VertexPrograms.cpp) add their own
// members, declared here.
//
// Everything runs on the main thread with the engine's context current.
#pragma once
#include <cstdint>

#include "engine/Effects.h"
#include "engine/Font.h"
#include "engine/Model.h"
#include "engine/Texture.h"

namespace platform {
struct GLContext;
}

class btDiscreteDynamicsWorld;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;

// The object table: one fixed range of entries per pooled kind. A pool index i
// of a kind is table entry first + i.
enum ObjectRange {
  kModelFirst = 0,
  kShadowVolumeFirst = 999,
  kLensFlareFirst = 1998,
  kCsgPairFirst = 2997,
  kLightFirst = 3996,
  kRippleEffectFirst = 4004,
  kWaveSurfaceFirst = 5003,
  kDynamicTextureFirst = 6002,
  kParticleSystemFirst = 7001,
  kSingletonFirst = 8000,
  kAnimatorFirst = 8008,
  kMotionPathFirst = 9007,
  kObjectTableSize = 10006,
};

enum {
  kPoolSlots = 999,  // every range but the lights and the singletons
  kLightSlots = 8,
};

// Singleton entries; 8004 holds nothing.
enum SingletonEntry {
  kSkyboxEntry = 8000,
  kFeedbackEffectEntry = 8001,
  kLightmapGlowEntry = 8002,
  kGlowEffectEntry = 8003,
  kUnusedSingletonEntry = 8004,
  kLightmapBakerEntry = 8005,
  kShadowMapEntry = 8006,
  kGodRaysEntry = 8007,
};

// Count index per pool in Engine::objectCounts; index 4 belongs to no pool.
enum PoolCount {
  kModelCount = 0,
  kShadowVolumeCount = 1,
  kCsgPairCount = 2,
  kLightCount = 3,
  kLensFlareCount = 5,
  kRippleEffectCount = 6,
  kWaveSurfaceCount = 7,
  kDynamicTextureCount = 8,
  kParticleSystemCount = 9,
  kAnimatorCount = 10,
  kMotionPathCount = 11,
  kPoolCountSize = 12,
};

enum {
  kPathFieldSize = 255,
  kDecodedImageCount = 16,
  kTextureSlotCount = 255,
  kFlatColourVertices = 1024,
};

// The frame governor's step, kept pure so it can be checked against a table:
// given the wanted rate, the current delay and the milliseconds since the last
// drawn frame, the delay for the next frame.
int64_t NextFrameDelay(int32_t wantedFps, int64_t frameDelay, int64_t elapsedMs);

// The GL names the engine holds, counted from its own tables: a name that
// grows from one theme switch to the next is one no teardown gave back.
struct HeldGLNames {
  int32_t textures;  // texture slots and the effects' own render targets
  int32_t lists;     // display lists
  int32_t buffers;   // framebuffers
};

struct Engine {
  // Physics.
  btDiscreteDynamicsWorld* physicsWorld;
  btDefaultCollisionConfiguration* collisionConfiguration;
  btCollisionDispatcher* collisionDispatcher;
  btBroadphaseInterface* broadphase;
  btSequentialImpulseConstraintSolver* constraintSolver;

  // View and frame clock.
  int16_t viewportHeight;
  int16_t viewportWidth;
  int32_t wantedFps;
  int64_t frameDelay;
  int32_t fps;
  int32_t frameCount;
  int32_t overlayCount;
  int32_t screenMode;
  int16_t maxTextureSize;
  float eyeAngle;
  float eyeDistance;
  int32_t textureFilter;

  // Flags.
  uint8_t useSBS;
  uint8_t anisotropic;
  int32_t anisotropyLevel;
  uint8_t trilinear;
  uint8_t verticalSync;
  uint8_t multisample;
  uint8_t useCubeMaps;
  uint8_t stencilEffects;
  uint8_t useFog;
  uint8_t useArbPrograms;
  uint8_t useBumpMaps;
  uint8_t useDot3;
  uint8_t s3tc;
  uint8_t flareOcclusion;
  uint8_t renderingToTexture;
  float alphaRef;
  uint8_t showInfo;
  int32_t debugOverlay;
  uint8_t useLightmaps;
  uint8_t orthographic;

  // Object table.
  void* objects[kObjectTableSize];

  // Camera, stored as applied to the view.
  float fieldOfView;
  float cameraPosition[3];
  float cameraRotation[3];
  float orbitPitch;
  float orbitYaw;
  float orbitDistance;
  float worldScale[3];

  // Resource paths.
  char resourceFolder[kPathFieldSize];
  char bundleParentFolder[kPathFieldSize];
  char resourceFolderCopy[kPathFieldSize];
  char bundlePath[kPathFieldSize];

  // Vertex programs.
  int32_t bumpSpecularProgram;
  int32_t bumpDiffuseProgram;
  int32_t lightOffsetProgram;

  // Clock and pacing.
  int64_t nowMs;
  int64_t lastFpsTime;
  int64_t lastFrameTime;

  // Drawing defaults.
  int32_t defaultPrimitive;
  float fogStart;
  float fogEnd;
  float clearColor[4];
  float farPlane;
  float nearPlane;
  int32_t viewport[4];
  uint8_t ready;

  // Textures.
  TextureSlot textures[kTextureSlotCount];
  DecodedImage decodedImages[kDecodedImageCount];
  uint32_t decodedImageUses;
  // Made on the first copy of the frame into a render texture and kept
  // until Shutdown: the copy is a blit into whichever texture it holds.
  uint32_t frameCopyFramebuffer;

  // View capture.
  float modelviewMatrix[16];
  float frustumPlanes[6][4];
  int32_t trianglesDrawn;

  // Counts and context.
  int32_t objectCounts[kPoolCountSize];
  platform::GLContext* glContext;

  // Fonts and environment.
  int32_t fontSlot;
  FontGlyph* glyphs;
  FontKerningPair* kerningPairs;
  int32_t glyphCount;
  int32_t kerningCount;
  int32_t environmentCubeMap;

  // Fade.
  float fadeColor[4];
  int64_t fadeNextStep;
  float fadeStep;
  uint8_t fadeActive;

  // Hooks of this build. The clock and the sleep default to GetTimeMs and
  // SleepMs; tests put their own in to drive the governor without waiting.
  // The overlay hook is the controller's on-screen menu and messages; the
  // application sets it, so the engine links and runs without the
  // application (null draws nothing).
  int64_t (*readClock)();
  void (*sleepFor)(int ms);
  void (*overlayHook)(Engine* engine);
  // Called on every drawn frame with the finished back buffer, fade and all,
  // just before it is presented: the one place a picture of exactly what is
  // shown can be read (the screenshot, frame sharing). Null: nothing.
  void (*presentHook)(Engine* engine);
  // Whether a flare's point shows in front of the depth buffer; null reads
  // it (IsPointVisible). Tests put their own in to drive the flares' fade.
  bool (*pointVisibility)(Engine* engine, const float point[3]);
  // The camera of the live-video dynamic textures; the application sets it
  // (null: no camera).
  const VideoCaptureHooks* videoCapture;
  // Physics step: clock value (ms) of the previous step, -1 before the first.
  double lastPhysicsStepMs;

  // An unlit group's colour once per vertex of its part, for the draws that
  // pass it as an array (Model::DrawMaterialGroup); the colour and how many
  // vertices hold it.
  float flatColours[kFlatColourVertices * 4];
  float flatColour[4];
  int32_t flatColourVertices;

  // Life cycle.
  int Init(platform::GLContext* context, const char* bundlePath);
  int SetDefaults();
  int SetResourcePaths(const char* bundlePath);
  const char* ResourcePath();
  void SetReady();
  int Shutdown();

  // Frame operations.
  void RenderFrame();
  void RenderStereoFrame();
  int BeginFrame();
  void UpdateObjects();
  void DrawWorld();
  void DrawOpaquePass();
  void DrawAdditivePass();
  void EndFrame();
  void CountFrame();
  void StepFrameGovernor();
  void ClearAndPresent();
  void DrawDebugOverlay();
  void Draw2DLayer();
  void DrawInfoText();
  // The 2-D screen layer over the finished frame (ScreenLayer.cpp), for the
  // info text, the fade and the application's overlay: depth test, culling
  // and depth writes off, both matrices saved, an orthographic projection of
  // width x height with y down (0 at the top) and an identity modelview.
  // Leave2DLayer restores the matrices and turns the three back on.
  void Enter2DLayer(int width, int height);
  void Leave2DLayer();

  // Views and camera.
  void ApplyMonoView();
  void ApplyRightEyeView();
  void ApplyLeftEyeView();
  void CaptureViewMatrices();
  void SetCameraPosition(float x, float y, float z);
  void SetCameraRotation(float rx, float ry, float rz);
  void InvalidateAllModels();
  // The camera orbit of the themes.
  void OrbitCamera(float dYaw, float dPitch);
  void SetCameraOrbit(float yaw, float pitch);

  // Other setters.
  void SetWantedFps(int fps);
  void SetClearColor(float r, float g, float b, float a);
  void Fade(float r, float g, float b, float alpha, float step);
  // The running fade's colour blended over the whole viewport.
  void DrawFadeColor();

  // OpenGL set-up.
  bool InitGLState();
  bool DetectGLCapabilities();
  // Capability detection over a given extension string, so it can be checked
  // without a context that lacks the extensions; the renderer's name, when
  // given, turns off what that renderer does too slowly to draw in time.
  bool DetectGLCapabilitiesFrom(const char* extensions, const char* renderer = nullptr);
  bool HasGLExtension(const char* name);
  void SetPerspective(float nearPlane, float farPlane, float fieldOfView);
  void SetFieldOfView(float degrees);
  bool ApplyFogAndClearColor();
  void ResizeViewport(int width, int height, float aspect);
  void SetVerticalSync(bool on);

  // View frustum.
  void ExtractFrustumPlanes();
  bool PointInFrustum(const float point[3]) const;
  bool BoxInFrustum(const float corners[8][3]) const;
  bool IsPointVisible(const float point[3]);

  // Physics.
  void CreatePhysicsWorld(float gx, float gy, float gz);
  void DestroyPhysicsWorld();
  void StepPhysics();

  // Object table: plain adds return a pool index, -1 when the range is full.
  int AddModel(const char* name, bool center);
  int AddLight();
  int AddRippleEffect();
  int AddLensFlare();
  int AddDynamicTexture();
  int AddParticleSystem();
  int AddMotionPath();
  int AddAnimator();
  int AddWaveSurface();
  int AddLightFor(int model);
  int AddLensFlareFor(int model);
  // The model index is a byte: a model above 255 is refused (-1), not
  // wrapped onto another.
  int AddDynamicTextureFor(int model);
  int AddParticleSystemFor(int model);
  int AddMotionPathFor(int target);
  int AddAnimatorFor(int model);
  int AddRippleEffectFor(int model);
  int AddWaveSurfaceFor(int model);
  // The motion path in slot `index` (below the range's count) swapped for a
  // fresh one, as AddMotionPath makes it, in the same slot: the old path's
  // keys are freed and the count stays. Returns the index, -1 when the slot
  // lies outside the range's used part.
  int RenewMotionPath(int index);
  bool CreateFeedbackEffect();
  bool CreateGlowEffect();
  bool DestroyGlowEffect();
  bool RemoveDynamicTexture(int index);
  bool ClearScene();
  HeldGLNames CountHeldGLNames() const;

  // Typed views of the table; null for an empty slot or an index outside
  // the range.
  Model* GetModel(int index) const;
  ShadowVolume* GetShadowVolume(int index) const;
  LensFlare* GetLensFlare(int index) const;
  CsgPair* GetCsgPair(int index) const;
  Light* GetLight(int index) const;
  RippleEffect* GetRippleEffect(int index) const;
  WaveSurface* GetWaveSurface(int index) const;
  DynamicTexture* GetDynamicTexture(int index) const;
  ParticleSystem* GetParticleSystem(int index) const;
  Animator* GetAnimator(int index) const;
  MotionPath* GetMotionPath(int index) const;
  Skybox* GetSkybox() const;
  FeedbackEffect* GetFeedbackEffect() const;
  LightmapGlowEffect* GetLightmapGlowEffect() const;
  GlowEffect* GetGlowEffect() const;
  LightmapBaker* GetLightmapBaker() const;
  ShadowMap* GetShadowMap() const;
  GodRaysEffect* GetGodRaysEffect() const;

  // Textures (Texture.cpp).
  void SetTextureFilter(int mode);
  int FindTexture(const char* name);
  int16_t LoadTexture(const char* name, int wrap, bool absolutePath);
  int CreateBufferTexture(const uint8_t* pixels, int width, int height, int wrap, int channels);
  int CreateMemoryTexture(const uint8_t* pixels, int width, int height, int channels, int wrap);
  // New pixels for a buffer texture, kept in its slot: the same GL texture
  // when size and channels match, a new one in that slot otherwise (linear
  // filter, never scaled). Returns the slot; 0 for slot 0 (the font's), a
  // slot outside the table or a bad layout.
  int UpdateBufferTexture(int slot, const uint8_t* pixels, int width, int height, int wrap, int channels);
  int LoadCubeMap(const char* name, bool makeEnvironment);
  // Rebuilds the slot's texture (a free slot when it holds the font's or
  // none) as zeroed RGB render target, square at the largest power of two
  // from 64 to 4096 not above the viewport's smaller side, or at the size
  // given. 1 when it was made.
  int ResizeBufferTexture(int* slot, bool cube);
  int ResizeBufferTexture(int* slot, bool cube, int width, int height);
  int LoadBumpTextures(const char* name);
  void DeleteTexture(int slot);
  void DeleteAllTextures();
  int ResetTextures();
  void UploadTextureImage(uint8_t* pixels, int internalFormat, int pixelFormat, int* width,
                          int* height, int target);
  // The lowest free slot from 1 up (slot 0 is the font's); 0 when none.
  int FindFreeTextureSlot();
  // Loads a named image into the given free slot; the slot, 0 on failure.
  int16_t LoadTextureInto(int slot, const char* name, int wrap, bool absolutePath);
  // path := resource folder + name + suffix (suffix may be null), in a buffer
  // of kPathFieldSize bytes; false when it does not fit.
  bool BuildResourcePath(char path[], const char* name, const char* suffix);
  uint8_t* LoadImageWithFallback(char* path, int* width, int* height, int* bytesPerPixel);
  // LoadImageFile through the cache of images decoded lately: a copy of the
  // kept pixels when the file is unchanged (malloc, freed by the caller).
  uint8_t* DecodeImageFile(const char* path, int* width, int* height, int* bytesPerPixel);
  void ForgetDecodedImages();
  // Reads the frame, encodes and writes it at once; 1 when the file is on
  // the disk. A path given is replaced; without one, the first free
  // screen<N>.png of the resource folder, never over a file.
  int SaveScreenshot(const char* path);
  // The viewport's frame from the back buffer: called between drawing and
  // presenting, it is the frame about to be shown. 1 done, 0 for an empty
  // viewport or no memory.
  int ReadScreenshotFrame(ScreenshotFrame* frame);
  // The viewport's frame as the window shows it, read from the display: the
  // frame presented last, for when no new one is drawn (paused). 0 when the
  // display cannot give it (see platform/ShownPixels.h).
  int ReadShownFrame(ScreenshotFrame* frame);
  // The back buffer's width x height pixels from the lower left corner as
  // BGRx (BGRA with undefined alpha), top row first, rows of width * 4 bytes.
  // 1 done, 0 for a size outside the viewport or no buffer.
  int ReadBackBufferBgrx(uint8_t* pixels, int width, int height);

  // Fonts (Font.cpp).
  void LoadFont(const char* name);
  void FreeFontTables();
  void DrawText(const char* text, float x, float y, float z, float sx, float sy, float r, float g,
                float b, float a);

  // Vertex programs (VertexPrograms.cpp).
  void CreateVertexPrograms();
  void DeleteVertexPrograms();
  void BindArbProgram(uint8_t vertex, int program, float a, float b, float c, float d);
  void DisableArbProgram(uint8_t vertex);
  void UseGlslProgram(int program, uint8_t on);
};

// The program operations without an engine (VertexPrograms.cpp). The
// builders return a program id, or -1 when the context has no ARB vertex
// programs or the text did not build; they leave no GL error behind.
int BuildVertexProgram(const char* text);
int CreateLightOffsetProgram();
int CreateBumpDiffuseProgram();
int CreateBumpSpecularProgram();
void DeleteArbProgram(int program);
void DeleteGlslProgram(int program);

// The program's one engine; null until the view has created it.
extern Engine* engine;
