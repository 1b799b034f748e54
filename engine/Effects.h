// The pooled scene objects and the screen effects.
//
// Every kind here lives in the engine's object table (Engine.h): the add
// operations create a record zero-filled and run its Init, the frame pipeline
// calls its update and draw for the objects present, and Engine::ClearScene
// runs its teardown and frees it. Each kind keeps its code in a file of its
// own name (ParticleSystem.cpp, LensFlare.cpp, ...).
//
// Records are plain: no virtual functions, no constructors; every field is
// set by Init.
#pragma once
#include <cstdint>

struct Engine;

// The {part, vertex} pair that particle systems and lens flares emit from or
// are drawn at.
struct VertexAttachment {
  int16_t part;
  int16_t vertex;
};

enum { kMaxAttachments = 999, kMaxFrames = 999 };

struct Model;
struct ModelPart;
// The model-space point of an attachment: its vertex plus offset. False when
// the model has no such part or vertex, or the part is hidden, so that a
// theme's attachment list never reads past a part's arrays.
bool FindAttachmentPoint(const Model* model, const VertexAttachment& attachment, const float offset[3],
                         float point[3]);
// Writes one attachment and its offset.
void StoreAttachment(VertexAttachment* attachment, float offset[3], int part, int vertex, float dx, float dy,
                     float dz);

struct Particle {
  float position[3];
  float velocity[3];
  float gravityVelocity[3];
  float color[4];
  float colorStep[4];
  int32_t life;
};

struct ParticleSystem {
  float position[3];
  float size;
  int16_t maxLife;
  float speed;
  float drift[3];
  float gravity[3];
  float rotation[3];
  float emitBox[3];
  Particle* particles;
  float* corners;
  float* texCoords;
  float* colors;
  // Set by Render before the billboards are written. A billboard added to
  // the picture and drawn at least as wide as its texture reads only the
  // full-size level, where the texture's lit box holds every texel that adds
  // light, so it covers only that box: {s0, t0, s1, t1}. Billboards drawn
  // smaller read coarser levels, whose texels reach past the box, and keep
  // the whole square. trimMode 0 trims none, 1 those whose eye depth
  // (trimDepthRow . position) lies in (0, trimDepth], 2 all of them.
  float trimBox[4];
  float trimDepthRow[4];
  float trimDepth;
  int32_t trimMode;
  int32_t liveCount;
  // Billboards the last update wrote, the visible ones of the live set only.
  int32_t drawnCount;
  int32_t emitRate;
  uint8_t worldSpace;
  uint8_t randomColor;
  uint8_t manualParticles;
  int32_t depthMode;
  int32_t blendMode;
  int32_t lifeDecrement;
  int16_t texture;
  uint8_t active;
  float startColor[4];
  float endColor[4];
  int32_t attachedModel;
  VertexAttachment attachments[kMaxAttachments];
  float attachmentOffsets[kMaxAttachments][3];
  int16_t attachmentCount;
  int64_t nextTick;
  int16_t tickInterval;
  int16_t count;
  Engine* engine;

  // Every default, then 50 dead particles.
  void Init(Engine* engine);
  // Teardown: frees the four arrays.
  void FreeArrays();

  void SetActive(int on);
  void SetRandomColor(int on);
  // At least 1: a respawned particle lives rand() % maxLife + 1 ticks.
  void SetMaxLife(int ticks);
  void SetSpeed(float speed);
  void SetBlendMode(int mode);
  // 1 = the particles move with the model; 0 = they stay behind as trails.
  void SetFollowModel(int follow);
  void SetTexture(int slot);
  // With a life decrement of 0 this recolours every particle at once.
  void SetStartColor(float r, float g, float b, float a);
  void SetEndColor(float r, float g, float b, float a);
  void SetSize(float size);
  void SetRotation(float x, float y, float z);
  void SetPosition(float x, float y, float z);
  void SetDrift(float x, float y, float z);
  void SetGravity(float x, float y, float z);
  // Full widths of twice the arguments, each at least 0.
  void SetEmitBox(float x, float y, float z);
  void SetLifeDecrement(int decrement);
  // 0 or 1; any other value is ignored.
  void SetDepthMode(int mode);
  void SetEmitRate(int rate);
  // n dead particles; liveCount is kept, so the ramp goes on from there.
  void SetCount(int n);
  // The new attachment count, or 0 when 998 are in use.
  int AddAttachment(int model, int part, int vertex, float dx, float dy, float dz);

  // One emission point: ramps, respawns and advances the particles and
  // writes their billboards; right and up are the camera's axes times size.
  void Update(const float right[3], const float up[3]);
  // Steps and draws; count, or 0 when inactive or culled.
  int Render();
};

struct LensFlare {
  float position[3];
  uint8_t enabled;
  Engine* engine;
  float color[4];
  float size;
  float chainIntensity;
  int16_t style;
  int32_t attachedModel;
  int16_t frames[kMaxFrames];
  int16_t frameCount;
  VertexAttachment attachments[kMaxAttachments];
  int16_t attachmentCount;
  int64_t nextFrameTime;
  int16_t frameInterval;
  int64_t nextFadeTime;
  int16_t fadeInterval;
  int16_t currentFrame;
  float flashAlpha;
  uint8_t filled;
  int16_t segments;
  int16_t attachmentAlpha[kMaxAttachments];
  int16_t fadeStep;
  float attachmentOffsets[kMaxAttachments][3];
  int32_t depthMode;
  float rotationSpeed;
  float angle;

  void Init(Engine* engine);
  // Teardown; a flare owns nothing.
  void Release();

  void SetEnabled(int on);
  void SetStyle(int style);
  // 0 no depth test, 1 depth tested, 2 faded by occlusion (1 on an engine
  // without flare occlusion); other values are ignored.
  void SetDepthMode(int mode);
  void SetPosition(float x, float y, float z);
  void SetTexture(const char* name);
  void AddTextureFrame(int slot);
  // The new attachment count, or 0 when all 999 are in use.
  int AddAttachment(int model, int part, int vertex, float dx, float dy, float dz);
  // n ms between fade steps of 255 / n; n below 1 counts as 1.
  void SetFadeSteps(int n);
  void SetColor(float r, float g, float b, float a);
  void SetColorVec(const float color[4]);
  void SetSize(float size);
  void SetChain(int segments, int filled, float intensity, float flash);
  void SetRotationSpeed(float degreesPerDraw);

  // 1 when past the visibility checks, 0 when disabled or culled.
  int Render();
  // The fade level of entry k after this draw's step (due when the fade
  // interval has passed), as an alpha 0 .. about 1.08.
  float StepFade(int k, bool visible, bool due);
  void DrawSprite(const float right[3], const float up[3]);
  // The number of circles drawn.
  int DrawChain();
  void DrawCircle(float x, float y, float along, float size, float r, float g, float b, float intensity);
};

struct Light {
  float position[3];
  float rotation[3];
  uint8_t enabled;
  int32_t followModel;
  float diffuse[4];
  Engine* engine;
  float ambient[4];
  float specular[4];
  float shininess;
  int32_t glLight;
  float glPosition[4];

  void Init(Engine* engine);
  // z is negated unless the light follows a model; the models are
  // invalidated only when x, y or z changed.
  void SetPosition(float x, float y, float z, float w);
  void SetRotation(float x, float y, float z);
  void SetEnabled(int on);
  void SetDiffuse(float r, float g, float b);
  void SetAmbient(float r, float g, float b);
  void SetSpecular(float r, float g, float b);
  void SetShininess(float s);
  // Sends the position under the current view; a followed model's place.
  void Update();
  // Teardown: the GL light off.
  void Disable();
};

// The modelview set to the view from the light: identity, rotations x, y, z,
// then the translation by the light's position with z flipped back.
void ApplyCameraTransform(const Light* light);

struct Animator {
  uint8_t enabled;
  Engine* engine;
  int16_t model;
  int16_t tickInterval;
  int64_t nextTick;
  float* keyFrames;
  int32_t keyFrameCount;
  int32_t firstFrame;
  int32_t lastFrame;
  uint8_t morphOn;
  int32_t currentFrame;
  float morphFactor;
  float morphStep;
  float scale[3];
  uint8_t scaleOn;
  float scaleGrowth;
  int16_t colorFadeOn;
  float colorStep[4];
  uint8_t spinOn;
  uint8_t driftOn;
  float spin[3];
  float drift[3];

  void Init(Engine* engine);
  void SetEnabled(int on);
  void SetSpin(float x, float y, float z);
  void SetDrift(float x, float y, float z);
  // One step when due: at most one per call, tickInterval ms apart, and
  // only while the animator and its model are enabled.
  void Update();
  void Morph();
  void ScaleKeyFrames(float sx, float sy, float sz);
  void Release();
};

struct PathKey {
  int16_t tick;
  float position[3];
  float look[3];
  float positionTangent[3];
  float lookTangent[3];
};

struct MotionPath {
  uint8_t active;
  uint8_t loop;
  int32_t tickInterval;
  int32_t target;
  Engine* engine;
  int64_t nextTick;
  PathKey* keys;
  uint8_t positionOnly;
  float positionTension;
  float lookTension;
  int16_t keyCount;
  int16_t totalTicks;
  uint8_t prepared;
  int32_t currentTick;

  void Init(Engine* engine);
  void SetActive(int on);
  void SetTarget(int target);
  void SetLoop(int on);
  // The first key is at tick 0; each later one ticks (at least 1) after the
  // one before. False when the key could not be stored.
  bool AddKey(int ticks, float px, float py, float pz, float lx, float ly, float lz);
  void AddKeys(int n, int ticks);
  void SetKeyPosition(int i, float x, float y, float z);
  void SetKeyLook(int i, float x, float y, float z);
  // Tangents, the appended copy of the last key on the first call, and a
  // start from tick 0; nothing with fewer than two keys.
  void Prepare();
  // One step; 1 when it wrote a position (and, unless positionOnly, a
  // rotation), else 0.
  int Update(float position[3], float rotation[3]);
  void DrawDebug();
  void ClearKeys();
  void Release();
};

// The texture channel a dynamic texture feeds: 0..4 are the material group's
// own channels; two values stand apart. kCubeMapChannel renders the model's
// surroundings into its cube map, and kRenderChannelBase + slot renders the
// view into texture slot slot, whatever the group holds.
enum DynamicTextureChannel {
  kCubeMapChannel = 999,
  kRenderChannelBase = 1000,
};

struct DynamicTexture;

// The camera behind live-video dynamic textures. The engine has no camera of
// its own: the input layer's video module fills this table and the
// application hands it to the engine (Engine::videoCapture); without it a
// dynamic texture's StartVideo reports that no capture started.
struct VideoCaptureHooks {
  // Starts the capture into textureSlot; true when a capture started.
  bool (*start)(int textureSlot, float grabIntervalMs);
  // Stops the capture that texture shows, freeing its frame buffer.
  void (*stop)(DynamicTexture* texture);
  // Uploads the newest frame, if one is ready (main thread).
  void (*update)(DynamicTexture* texture);
};

struct DynamicTexture {
  Engine* engine;
  int32_t targetModel;
  int32_t targetPart;
  int32_t targetGroup;
  int32_t channel;
  uint8_t enabled;
  uint8_t flipBookOn;
  int16_t frameCount;
  int16_t frameInterval;
  int64_t nextFrameTime;
  int16_t frames[kMaxFrames];
  int16_t currentFrame;
  uint8_t scrollOn;
  int16_t scrollInterval;
  int64_t nextScrollTime;
  float scrollStep[2];
  uint8_t renderViewOn;
  float eyePosition[3];
  float eyeRotation[3];
  int32_t fieldOfView;
  uint8_t videoOn;
  int64_t renderInterval;
  int64_t nextRenderTime;
  // Whole units of scroll not yet taken back out of the coordinates.
  float scrolled[2];
  // The render target's size as the theme made it, in slot sizedSlot (-1
  // before the first render): a window too small for it shrinks the
  // target, and a larger one gives that size back.
  int32_t sizedSlot;
  int16_t madeWidth;
  int16_t madeHeight;

  void Init(Engine* engine);
  void SetEnabled(int on);
  void SetTarget(int model, int part, int group);
  void SetChannel(int channel);
  void SetScroll(int intervalMs, float du, float dv);
  void SetRenderView(int intervalMs, int fieldOfView);
  // videoOn := whether the camera capture into slot started.
  void StartVideo(int slot, float grabIntervalMs);
  void Animate();
  void RenderView();
  void RenderCubeMap();
  // Teardown: stops a live video feed and frees its frame buffer.
  void StopVideo();
  // The texture slot a render writes into: the target group's texture of
  // the channel, the model's or the engine's cube map for kCubeMapChannel,
  // slot channel - kRenderChannelBase above kRenderChannelBase; -1 when the
  // target does not exist or the slot lies outside the texture table.
  int DestinationSlot() const;
  // The target group's texture field that channel feeds; null for the cube
  // map, the render slots and a target that does not exist.
  int16_t* ChannelField() const;
};

struct RippleEffect {
  uint8_t enabled;
  int32_t model;
  int32_t part;
  int16_t gridSide;
  int16_t stepInterval;
  int16_t dropInterval;
  int16_t dropX;
  int16_t dropY;
  int16_t dropShape;
  float dropHeight;
  Engine* engine;
  int32_t vertexCount;
  int64_t nextDropTime;
  int64_t nextStepTime;
  uint8_t bound;
  float springFactor;
  float* velocities;
  float* forces;

  void Init(Engine* engine);
  void SetEnabled(int on);
  void SetIntervals(int stepMs, int dropMs);
  // Shape 0 a 2 x 2 block, 1 the row to the right edge, 2 one vertex.
  void SetDrop(int shape, float height, float factor);
  // Unbound (and still) unless the part is a square grid of side 3 or more.
  void Bind(int model, int part);
  // One spring step when due, after a drop when one is due.
  void Update();
  void Drop(ModelPart* grid);
  void ComputeNormals(ModelPart* grid);
  // Teardown: frees both arrays.
  void FreeArrays();
};

// Part `part` of model `model`, or null when either is missing or lacks
// its vertex or normal arrays, or (vertexCount >= 0) the part no longer has
// that many vertices.
ModelPart* FindGridPart(Engine* engine, int model, int part, int vertexCount);
// The side of a square grid of that many vertices; 0 unless it is a square
// of side 3 or more.
int GridSideOf(int vertexCount);
// Each vertex's normal from the cross product of its row and column
// tangents (neighbours clamped to the grid).
void ComputeGridNormals(ModelPart* part, int side);

struct WavePoint {
  float velocity;
  float height;
  uint8_t driven;
  float amplitude;
  float frequency;
};

struct WaveSurface {
  WavePoint* state;
  Engine* engine;
  int64_t driveEndTime;
  int64_t nextUpdateTime;
  uint8_t driving;
  int32_t interval;
  int32_t model;
  int32_t part;
  int32_t vertexCount;
  int32_t gridSide;
  int32_t driveDuration;
  float divisor;
  float time;
  float timeStep;
  uint8_t attached;
  uint8_t enabled;

  void Init(Engine* engine);
  void SetEnabled(int on);
  void SetInterval(int ms);
  // Only the first successful call binds; the part's normals become (0, 1, 0).
  void Attach(int model, int part);
  // y of vertex row x side + column; ignored outside the grid.
  void SetHeight(int row, int column, float value);
  // Restarts the sine drivers for ms milliseconds.
  void Excite(int ms);
  void SetTimeStep(float step);
  void SetWaveDivisor(float divisor);
  void Update();
  // Teardown: frees the point array.
  void Release();
};

struct FeedbackEffect {
  Engine* engine;
  int32_t interval;
  int32_t frameCounter;
  float scale[2];
  float tint[4];
  uint8_t enabled;
  int32_t texture;
  // The viewport the copy was taken of. A copy of another size is a picture
  // of another window: it is dropped, and the effect starts again as a
  // fresh one would.
  int32_t copyWidth;
  int32_t copyHeight;

  void Init(Engine* engine, float v);
  // On only with an engine and an argument of 1.
  void SetEnabled(int on);
  // Capture every n frames; 0 and 1 both mean every frame.
  void SetInterval(int frames);
  void SetScale(float s);
  void SetScaleXY(float sx, float sy);
  void SetColor(float r, float g, float b, float a);
  // Last frame's copy as the background of this one (after the clear).
  void Draw();
  // Copies the finished frame (after the glow's composite).
  void Capture();
  void Release();
};

struct GlowEffect {
  Engine* engine;
  int32_t size;
  int32_t glowTexture;
  float threshold[4];
  int32_t taps;
  int32_t spread;
  float intensity;
  uint8_t enabled;
  uint8_t mode;
  int32_t screenTexture;
  // The passes render into the glow texture and a spare of its size in
  // turn, through a framebuffer of their own: a copy of the window for each
  // pass would stop the rasteriser's threads and copy on this one. The depth
  // and stencil buffer is for mode 0's scene pass, at the glow's size.
  int32_t spareTexture;
  uint32_t framebuffer;
  uint32_t depthBuffer;
  int32_t depthWidth;
  int32_t depthHeight;
  // The viewport the glow's textures were made for. At another size they
  // are made again as they were at the start: mode 1's glow texture holds
  // the glow of the last frame, a picture of the old window.
  int32_t builtWidth;
  int32_t builtHeight;

  void Init(Engine* engine, int size, int taps, int mode, float spread, float intensity);
  // On only where the texture combine modes exist, with an engine and an
  // argument of 1; otherwise off.
  void SetEnabled(int on);
  void SetThreshold(float r, float g, float b, float a);
  // Mode 0: re-renders the scene at texture size and blurs its bright parts,
  // before the frame. Mode 1: blurs the bright parts of the copy of the
  // finished frame, after it was shown.
  void Prepare();
  // Adds the glow over the frame; mode 1 first copies the frame.
  void Composite();
  void Release();
};

// The dormant kinds: the pipeline and the teardown handle them when present,
// but nothing in the system creates one.

struct Skybox {
  uint8_t enabled;
  float rotation[3];
  Engine* engine;
  int32_t firstTexture;
  int32_t halfSize;
  float color[4];

  void Init(Engine* engine);
  void Draw();
  void Release();
};

struct ShadowVolume {
  Engine* engine;
  uint8_t allLights;
  uint8_t active;
  uint8_t singlePass;
  int32_t castingModel;
  int32_t placingModel;
  float extrusion;
  int32_t displayList;
  float shadowColor[4];

  void Init(Engine* engine);
  // The display list of the silhouette quads for every light in use.
  void Build();
  // Counts the volume into the stencil buffer; draws no colour.
  void Draw();
  void DrawShadowOverlay();
  void Release();
};

struct CsgPair {
  int32_t firstModel;
  int32_t secondModel;
  uint8_t mode;
  uint8_t active;
  Engine* engine;

  void Init(Engine* engine);
  void Draw();
  // Teardown: both models drawn by the opaque pass again.
  void Release();
};

struct ShadowMap {
  Engine* engine;
  int32_t mapSize;
  uint8_t active;
  uint32_t depthTexture;
  int32_t samplerLocation;
  int32_t mapSizeLocation;
  uint32_t program;
  uint32_t framebuffer;
  float lightProjection[16];
  float lightView[16];
  float inverseCamera[16];
  float offsetFactor;
  float offsetUnits;

  // Builds the program and a map of size x size; inactive (with a line in
  // the log) when either fails.
  void Init(Engine* engine, int size);
  void RenderDepthPass();
  void ApplyPass();
  void Release();
};

struct GodRaysEffect {
  Engine* engine;
  uint8_t active;
  int32_t targetSize;
  uint32_t framebuffer;
  uint32_t colorTexture;
  uint32_t program;
  float parameters[4];
  float lightScreenPosition[4];
  uint8_t occluderMode;
  int32_t lightPositionLocation;
  int32_t parameterLocations[4];
  int32_t samplerLocations[2];

  // Builds the program and a target of size x size; inactive (with a line
  // in the log) when either fails.
  void Init(Engine* engine, int size);
  void PrePass();
  void PostPass();
  void Release();
};

struct LightmapGlowEffect {
  Engine* engine;
  float copyAlpha;
  int32_t bufferTexture;
  uint8_t active;
  int32_t maxBufferSide;
  int32_t copies;
  float spread;
  // The side of the buffer's used corner since the last Prepare.
  int32_t bufferSide;

  void Init(Engine* engine);
  void Prepare();
  void Composite();
  void Release();
};

struct LightmapBaker {
  uint8_t save;
  uint8_t savedFlags[6];
  Engine* engine;
  float savedCamera[6];
  int32_t displayList;
  int32_t targetTexture;
  int32_t lightmapSide;
  uint8_t* workBuffer;
  uint8_t** bakedPixels;
  char (*groupNames)[255];
  int32_t groupCount;

  // Saves the engine's flags and camera for the bake.
  void Init(Engine* engine);
  // Teardown: finishes the bake.
  void Release();
};
