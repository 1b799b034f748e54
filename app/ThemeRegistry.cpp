// The theme registry and the per-tick scheduler.
//
// SelectTheme is the only place a scene is built. Its order matters: the
// engine is marked not ready first so that no frame draws a half-built
// scene, the change tick is raised so that the new theme's first Update runs
// its change-tick branch, and the fade is forced off before the transition
// starts so that a switch during a running fade still gets its own.
#include "app/ThemeRegistry.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "app/MediaSource.h"
#include "app/PlaybackSetters.h"
#include "app/Settings.h"
#include "app/SoakMode.h"
#include "app/ThemeDispatch.h"
#include "engine/Engine.h"
#include "input/AudioFeed.h"
#include "input/MidiState.h"

// A row's position is the theme index: SelectTheme, NextTheme and the values in themeOrder all
// count rows, and the dispatch table is indexed the same way. Inserting or moving a row therefore
// renumbers the themes after it, in a stored order as well.
ThemeEntry themeTable[kThemeCount] = {
    {"PowerGrid", 0, 1},
    {"LaserShow", 1, 1},
    {"LaserShow:LightSabers", 2, 1},
    {"LaserShow:WaveRibbons", 3, 1},
    {"Mountains", 4, 1},
    {"GBalls", 5, 1},
    {"Photons", 6, 1},
    {"TheWave", 7, 1},
    {"TheRing", 8, 1},
    {"MorphoTube", 9, 1},
    {"MorphoChaos", 10, 1},
    {"StroboSphere", 11, 1},
    {"StroboSphere(w/back)", 12, 1},
    {"RayTrance", 13, 1},
    {"HAL", 14, 1},
    {"SoundHammer", 15, 1},
    {"SoundGear", 16, 1},
    {"SoundGear:PaintedCombo", 17, 1},
    {"PsyEchoes", 18, 1},
    {"TripToCentauri", 19, 1},
    {"EventHorizon", 20, 1},
    {"EventHorizon:CoverArt", 21, 1},
    {"EventHorizon:Fixed", 22, 1},
    {"ChainedSoul", 23, 1},
    {"Lumivex", 24, 1},
    {"OrbitalMess", 25, 1},
    {"Hyperspace", 26, 1},
    {"Expander", 27, 1},
    {"Expander:Painted", 28, 1},
    {"Carnival", 29, 1},
    {"RocknRoll", 30, 1},
    {"EnergyStreams", 31, 1},
    {"EnergyStreams:ForceField", 32, 1},
    {"DancingFountains", 33, 1},
    {"LightFlower", 34, 1},
    {"LightFlower:Enhanced", 35, 1},
    {"LightFlower:TotalStorm", 36, 1},
    {"ZeltoInferno", 37, 1},
    {"ZeltoInferno:Painted", 38, 1},
    {"DanceFloor", 39, 1},
    {"PowerSurge", 40, 1},
    {"Radial", 41, 1},
    {"Radial3D", 42, 1},
    {"GhostProjection", 43, 1},
    {"MorningStars", 44, 1},
    {"Protoform", 45, 1},
    {"CubesInChaos", 46, 1},
    {"CubesInChaos:Painted", 47, 1},
    {"NeonTubes", 48, 1},
    {"NeonTubes:PulpComputer", 49, 1},
    {"ElectroGauges", 50, 1},
    {"ElectroGauges:Shangai", 51, 1},
    {"zySpectrum", 52, 1},
    {"zyWaveform", 53, 1},
    {"zyVectorCombo", 54, 1},
    {"SolidWork", 55, 1},
    {"SaturnV:Wave", 56, 1},
    {"SaturnV:Spectrum", 57, 1},
    {"SaturnV:Horizon", 58, 1},
    {"Slipstream", 59, 1},
    {"Stargate", 60, 1},
    {"TechnoBubbles", 61, 1},
    {"Laserlayer", 62, 1},
    {"LaserlayerSimple", 63, 1},
    {"Pulse", 64, 1},
    {"nGauge:Spectrum", 65, 1},
    {"nGauge:Waveform", 66, 1},
    {"nGauge:VintageSpectrum", 67, 1},
    {"SolarWinds", 68, 1},
    {"TheVortex", 69, 1},
    {"MessierAlbum", 70, 1},
    {"RockStars", 71, 1},
    {"Sonar", 72, 1},
    {"BlackHole", 73, 1},
    {"Comets", 74, 1},
    {"StarDust", 75, 1},
    {"EyeSpace", 76, 1},
    {"ZeltoLive", 77, 1},
    {"64KStars", 78, 1},
    {"XGalaxy", 79, 1},
    {"XVortex", 80, 1},
    {"Spiral", 81, 1},
    {"Rainbow", 82, 1},
    {"Geometric", 83, 1},
    {"Hypno", 84, 1},
    {"Optical", 85, 1},
    {"Woodstock", 86, 1},
    {"LiveTrip", 87, 1},
    {"HexaLive", 88, 1},
    {"LivePanels", 89, 1},
    {"Sandbox", 90, 1},
    {"Sandbox w/pict", 91, 1},
};

int32_t themeOrder[kThemeCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
    19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,
    38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56,
    57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75,
    76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91};
int32_t currentTheme = -1;
int32_t nextTheme = -1;
// Starts at -2 so that it equals neither a theme index nor the -1 of "none"; the first SelectTheme
// that passes its checks then builds a scene.
int32_t loadedTheme = -2;
uint8_t mediaRefresh = 1;
int64_t lastMediaRefresh = 0;
int64_t lastSceneChange = 0;

// With exactly kThemeCount places, no repeat and no index out of range already prove that each
// theme occurs once, so no second pass is needed.
bool IsThemeOrderValid(const int32_t order[kThemeCount]) {
  bool seen[kThemeCount] = {};
  for (int p = 0; p < kThemeCount; p++) {
    int t = order[p];
    if (!IsThemeIndex(t) || seen[t]) return false;
    seen[t] = true;
  }
  return true;
}

void ResetThemeOrder() {
  for (int p = 0; p < kThemeCount; p++) themeOrder[p] = p;
}

// Works in place: next never runs ahead of p, so a write cannot destroy an entry still to be read.
// An order starting 5, 5, 200, 3 becomes 5, 3 and so on, with the lost themes appended at the end.
void RepairThemeOrder(int32_t order[kThemeCount]) {
  bool placed[kThemeCount] = {};
  int next = 0;
  for (int p = 0; p < kThemeCount; p++) {
    int t = order[p];
    if (!IsThemeIndex(t) || placed[t]) continue;
    placed[t] = true;
    order[next++] = t;
  }
  // The themes kept and the themes missing add up to kThemeCount, so next ends exactly at the end
  // of the array.
  for (int t = 0; t < kThemeCount; t++)
    if (!placed[t]) order[next++] = t;
}

void SelectTheme(int index) {
  if (!engine || currentTheme < 0 || !IsThemeIndex(index) || !themeTable[index].enabled) return;
  currentTheme = index;
  // Choosing the loaded theme again returns before anything is reset: no fade starts and no change
  // tick is raised.
  if (index == loadedTheme) return;
  BeginSoakSwitch();
  engine->ready = 0;
  mediaTexture = 0;
  liveVideoObject = -1;
  // With the time at 0, the next tick that finds the engine clock past mediaRate raises the change
  // tick and restarts the media period from there.
  lastMediaRefresh = 0;
  mediaRefresh = 1;
  engine->ClearScene();
  engine->ResetTextures();
  SetCharset(charset);
  glDisable(GL_LIGHTING);
  engine->SetCameraOrbit(0, 0);
  engine->ready = 0;
  engine->fadeActive = 0;
  // Transition 2 passes black and 1 passes white; any other value starts no fade.
  if (transition == 2) {
    engine->Fade(0, 0, 0, 1, -0.05f);
  } else if (transition == 1) {
    engine->Fade(1, 1, 1, 1, -0.08f);
  }
  engine->SetClearColor(0, 0, 0, 1);
  InitTheme(index);
  EndSoakSwitch(index);
  loadedTheme = currentTheme;
  engine->ready = 1;
}

void NextTheme(int step) {
  if (!engine || !engine->ready) return;
  bool anyEnabled = false;
  for (int t = 0; t < kThemeCount && !anyEnabled; t++) anyEnabled = themeTable[t].enabled != 0;
  // With no theme enabled, currentTheme drops to -1. SelectTheme then refuses everything until a
  // request through nextTheme sets a current theme again.
  if (!anyEnabled) {
    currentTheme = -1;
    return;
  }
  int j = -1;
  for (int p = 0; p < kThemeCount; p++) {
    if (themeOrder[p] == currentTheme) {
      j = p;
      break;
    }
  }
  if (j < 0) {
    SelectTheme(currentTheme);
    return;
  }
  // The loaded order is a permutation, so one lap finds an enabled theme;
  // the lap bound only guards an order broken after loading.
  int p = j;
  // A step of +1 from position 91 wraps to 0, and -1 from 0 wraps to 91. If only the current theme
  // is enabled, the last lap comes back to it and SelectTheme returns without rebuilding.
  for (int lap = 0; lap < kThemeCount; lap++) {
    p += step;
    if (p >= kThemeCount) p = 0;
    if (p < 0) p = kThemeCount - 1;
    int t = themeOrder[p];
    if (IsThemeIndex(t) && themeTable[t].enabled) break;
  }
  int t = themeOrder[p];
  if (!IsThemeIndex(t) || !themeTable[t].enabled) return;
  currentTheme = t;
  SelectTheme(currentTheme);
}

void UpdateController() {
  // A request takes the whole tick, so the new theme gets its first Update on the next one. It is
  // cleared before it is checked, so a disabled or invalid theme is dropped, not retried.
  if (nextTheme >= 0) {
    int request = nextTheme;
    nextTheme = -1;
    if (IsThemeIndex(request) && themeTable[request].enabled) {
      // Set before the call because SelectTheme does nothing while currentTheme is negative; this
      // is the way out of "none".
      currentTheme = request;
      SelectTheme(request);
    }
    return;
  }
  if (!engine || !engine->ready || currentTheme < 0) return;
  int64_t now = engine->nowMs;
  if (audioFeed) {
    audioFeed->Update();
  } else {
    SetAudioSource(audioSource);
  }
  // Mixed in after the feed's update and before UpdateTheme, so the theme sees this tick's audio
  // and MIDI together.
  if (useMidi.load(std::memory_order_relaxed)) MixMidiIntoAudio();
  if ((changeSceneMode == 1 || changeSceneMode == -1) && now > lastSceneChange + changeSceneDelay) {
    NextTheme(+1);
    lastSceneChange = now;
    // Mode -1 draws a new delay after each change, from 2000 to 10000 ms inclusive.
    if (changeSceneMode == -1) changeSceneDelay = rand() % 8001 + 2000;
  }
  if (now > lastMediaRefresh + mediaRate) {
    mediaRefresh = 1;
    lastMediaRefresh = now;
  }
  // NextTheme may have changed the theme in this same tick, or left -1, for which UpdateTheme runs
  // nothing.
  UpdateTheme(currentTheme);
  mediaRefresh = 0;
}

// Zeroing the time matters when this is called during a theme's Update: UpdateController clears
// mediaRefresh afterwards, but the elapsed period raises it again on the next tick.
void RequestMediaRefresh() {
  mediaRefresh = 1;
  lastMediaRefresh = 0;
}

int GetCurrentThemeName(char* out) {
  if (currentTheme < 0 || !IsThemeIndex(currentTheme)) {
    out[0] = ' ';
    out[1] = '\0';
    return currentTheme;
  }
  // Copies all 32 bytes whatever the name's length, so a shorter buffer would be overrun.
  std::memcpy(out, themeTable[currentTheme].name, kThemeNameSize);
  out[kThemeNameSize - 1] = '\0';
  return currentTheme;
}

void TakeMidiProgramChange() {
  // The exchange reads and clears in one step, so a program change arriving meanwhile is kept for
  // the next call.
  int p = midiProgramRequest.exchange(-1);
  if (p < 0) return;
  // Program 93 gives theme 57 and 127 gives 91, while 92 stays 92, which is outside the table and
  // so cancels a pending request.
  int t = p <= 92 ? p : p - 36;
  nextTheme = (t == currentTheme || !IsThemeIndex(t)) ? -1 : t;
}
