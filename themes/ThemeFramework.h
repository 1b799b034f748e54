// The face the system shows its themes: the one header a theme source file
// includes. It brings the engine record and its object kinds, the shared
// audio arrays, the MIDI state and the family declarations, and declares
// itself the few application names themes use, so that no theme file
// reaches into the application.
//
// A theme is a pair of plain functions, Init<Family> and Update<Family>. Init
// builds a scene out of engine objects right after the scene was cleared, so
// its objects land in fixed pool slots in creation order; Update addresses
// them by those numbers on every tick and changes their parameters from
// `waveform`, `spectrum`, the MIDI control values and the change tick
// `mediaRefresh`. Themes own no object and draw nothing themselves.
//
// Where the families live, and each source file's tables (themeColors
// entries x RGBA; themeVectors of kThemeVectorCount x 3, or none):
//
//   PowerGridAndStars.cpp   PowerGrid, OrbitalMess, EnergyStreams,
//                           DancingFountains, 64KStars          512, none
//   GearThemes.cpp          SoundGear, PowerSurge, ChainedSoul,
//                           SoundHammer, Laserlayer             128, none
//   WaveMeshThemes.cpp      TheWave, Radial                     128, yes
//   SpiralThemes.cpp        Spiral                              none, yes
//   SandboxThemes.cpp       Sandbox                             none, none
//   SurfaceThemes.cpp       Protoform, Mountains                none, none
//   SpaceThemes.cpp         StarDust, EyeSpace, XGalaxy         128, yes
//   SpaceTripThemes.cpp     TripToCentauri, SolarWinds, RocknRoll,
//                           MessierAlbum      SpaceThemes.cpp's tables
//   GaugeThemes.cpp         NGaugeSpectrum, ElectroGauges, Pulse,
//                           ZySpectrum                          128, yes
//   CubeThemes.cpp          CubesInChaos, ZeltoInferno          none, none
//   StreamThemes.cpp        Hyperspace, Sonar, SaturnVWave,
//                           Carnival, Slipstream                2048, yes
//   SphereThemes.cpp        EventHorizon, StroboSphere, Lumivex,
//                           RayTrance, GBalls                   256, yes
//   GhostThemes.cpp         GhostProjection, Expander           128, yes
//   LiveTripThemes.cpp      LiveTrip                            128, yes
//   LaserThemes.cpp         LaserShowWaveRibbons, LaserShow,
//                           PsyEchoes, NeonTubes                none, none
//
// The engine members themes call (everything else on the record, its life
// cycle and frame operations above all, is the application's and the
// engine's own business):
//   objects   the Add* operations, CreateFeedbackEffect, CreateGlowEffect,
//             DestroyGlowEffect, RemoveDynamicTexture, RenewMotionPath,
//             and the Get* views of the pools and singletons, then the
//             setters of each kind
//   camera    SetCameraPosition, SetCameraRotation, SetFieldOfView,
//             OrbitCamera, SetCameraOrbit (defined in CameraOrbit.cpp)
//   screen    SetClearColor, fog through ApplyFogAndClearColor, Fade
//   textures  LoadTexture, LoadCubeMap, FindTexture
#pragma once
#include <cstdint>

#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"
#include "themes/ThemeFamilies.h"

// The application's names that themes use, declared here so a theme never
// includes an application header: the change tick, the media source and its
// current texture, the transition of the change tick, and the call that puts
// the media texture on models first .. last - 1. The application defines
// them; its start-up source includes this header beside its own, so the
// compiler holds both declarations together.
extern uint8_t mediaRefresh;
extern int32_t useAlternateTexture;
extern int32_t mediaTexture;
extern int32_t transition;
void RefreshMediaTexture(int firstModel, int lastModel, int channel, const char* defaultTexture);

// Three floats drawn by an Init or a change tick; most Updates orbit the
// camera by the first two every tick. Zero at start-up, never reset at a
// switch.
extern float themeDrift[3];

// rand() as a float, reduced modulo m with the floating-point remainder:
// a value in [0, m).
float RandomBelow(float m);
// (rand() % 201 - 100) / divisor: with the usual 200 a value in [-0.5, 0.5]
// in steps of 0.005, with 100 in [-1, 1] in steps of 0.01.
float DrawDrift(float divisor = 200.0f);
// rand() % 361 - 180 degrees.
float DrawAngle();

// Left-first reads the bands as stored; right-first lets the first half of
// the bands read the right channel and the second half the left.
enum BandOrder { kLeftFirst = 0, kRightFirst = 1 };

// v - 128 for a waveform entry v.
float CentredSample(int32_t v);
// |v - 128|.
float SampleDeviation(int32_t v);
// (v - 128) * 0.03125 * 0.9 + 0.1.
float SampleLevel(int32_t v);
// Sum of the centred samples of the n consecutive entries of band g
// (g = 0 .. 1024 / n - 1), accumulated in float one entry at a time. A band
// outside the array, or a size that does not divide it, sums to 0.
float BandSum(const int32_t waveform[kAudioEntries], int g, int n, BandOrder order);
// B * 0.03125 * 0.03125, the level of a 32-entry band sum.
float BandLevel(float bandSum);
// The square of the band level.
float BandPower(float bandSum);
// Sum of the 32 spectrum entries of band i (0..7) of one channel (0 left,
// 1 right).
float SpectrumBandSum(const int32_t spectrum[kAudioEntries], int channel, int i);

// The per-file tables: each theme source file that needs them declares its
// own, sized as its families need, and fills them once at static
// initialisation; a switch never resets them, so families of one file see
// each other's values.
enum { kThemeVectorCount = 128 };
// Every entry := (1, 1, 1, 1). Returns true, for use as a static initialiser.
bool FillThemeColors(float table[][4], int entries);
// Every entry := (0, 0, 0).
bool ClearThemeVectors(float table[][3], int entries);
// The one pair of tables two files share: SpaceThemes.cpp defines and fills
// them, SpaceTripThemes.cpp's voyage families use them too. 128 colours that
// no space family reads, and vectors in which SolarWinds and XGalaxy keep
// their spins; each family's Init writes the entries its Update reads.
extern float spaceThemeColors[128][4];
extern float spaceThemeVectors[kThemeVectorCount][3];

// An angle in degrees brought back into (-360, 360): angles that grow every
// tick keep their precision, and so their picture, however long a theme runs.
float WrapTurn(float degrees);
// The particle system k of the current scene when it exists and holds at
// least n particles; otherwise null, so an Update skips what it cannot fill.
ParticleSystem* FindParticleSystem(int k, int n);

// The MIDI switch and the first three control values, read once per Update.
struct MidiControls {
  bool on;
  float c0, c1, c2;
};
MidiControls ReadMidi();
// The spark layer's 2n particles follow the first n entries of each channel:
// particle k (left) and n + k (right) take alpha (v - 128) * 0.6 / 32 + 0.4
// and alpha step 0.2, both scaled by control 0 under MIDI. Returns the level
// of the summed samples, sum(left + right - 256) / 128 / 512; without the
// layer (or with fewer than 2n particles) only the level is worked out.
float FadeSparksToWaveform(int layer, int n, const MidiControls& m);
// Three separate draws of RandomBelow(range) + floor, in the order r, g, b.
void DrawColor(float rgb[3], float range, float floor);
// The set-up most particle themes start a system with, in its order:
// inactive, count, size, maximum life, depth mode 0, texture, speed, and
// additive blending.
void SetUpParticleSystem(ParticleSystem* system, int count, float size, int maxLife, int16_t texture, float speed);
// A new particle system set up as above, or null when the pool is full.
ParticleSystem* AddParticleSystemWith(int count, float size, int maxLife, int16_t texture, float speed);
// The dust the tunnel and galaxy themes rise through: 1024 sprites of the
// given size, a life of 1000 and three emitted a frame, from the centre with
// drift (0, 0, drift), blended additively and fading in from the start colour
// at alpha 0 to the end colour at alpha 1; then switched on. Null is skipped.
void StartDustLayer(ParticleSystem* layer, int16_t sprite, float size, const float start[3], const float end[3],
                    float drift);
// The SoundGear ring's cube (GearThemes.cpp): the model's parts replaced by
// one part of 24 vertices and 12 triangles, a box of side 100 about the
// origin whose face f owns vertices 4f .. 4f + 3 (back, left, right, front,
// top, bottom) and triangles (4f, 4f + 1, 4f + 3), (4f + 1, 4f + 2, 4f + 3).
// False when the model is null or out of memory.
bool BuildCubeMesh(Model* model);
// The lens flare k of the current scene, or null when the scene has fewer.
LensFlare* FindLensFlare(int k);
// The animator k of the current scene, or null when the scene has fewer.
Animator* FindAnimator(int k);
// The group colour of a model: the diffuse RGBA of the first material group
// of its first part, which SetColor and SetAlpha write. Null for no model or
// a model without parts or groups (a model file that failed to load).
float* FindGroupColour(Model* model);
// The change tick's transition: a dark or a white fade as `transition`
// chooses, or none. A fade already running is left to finish.
void StartTransitionFade();
// The feedback effect created (when missing) and enabled with a grey tint,
// zoom and capture interval; null when it could not be made.
FeedbackEffect* EnableFeedback(float tint, float scale, int interval);
// The glow created (when missing) at size 512 with the given taps, spread
// and bright-pass threshold, then enabled; it stays disabled where the
// driver lacks the combine modes. Null when it could not be made.
GlowEffect* EnableGlow(int taps, int spread, const float threshold[4]);
// Where the combine modes are missing the glow can never show: dropping it
// spares every frame its scene re-render.
void DropUnsupportedGlow();

// The mirrored walks of the trail and sprite families (StreamThemes.cpp):
// 1,024 positions k, read so that the bands run out from the middle of the
// arrays. The waveform walk reads entry k up to 512 and entry 1024 - k
// beyond; the spectrum walk reads entry 512 - k below 512 and entry k from
// there. A position outside 0..1023 reads entry 0.
int MirroredWaveformEntry(int k);
int MirroredSpectrumEntry(int k);
// Band j (0..31) of a walk covers positions 32j .. 32j + 31, summed in float
// one position at a time: the centred samples of the waveform walk, the raw
// values of the spectrum walk. A band outside 0..31 sums to 0.
float MirroredBandSum(const int32_t waveform[kAudioEntries], int j);
float MirroredSpectrumBandSum(const int32_t spectrum[kAudioEntries], int j);

// The pair groups of the sphere themes (SphereThemes.cpp): group g (0..31)
// covers entries 16g .. 16g + 15 of both channels. The integer form sums
// left + right - 256 per pair; the float form adds the two centred samples
// one at a time. A group outside 0..31 sums to 0.
int PairGroupSum(const int32_t waveform[kAudioEntries], int g);
float PairGroupSumFloat(const int32_t waveform[kAudioEntries], int g);
