// The dispatch from a theme index to its family's Init and Update, with the
// argument each function receives.
//
// 46 families serve the 92 themes. Each family has one row in themeFamilies
// (its two functions, adapted to take the variant whether or not the family's
// own functions take one), and each theme one row in themeDispatch (its
// family and its two arguments).
//
// themeFamilies is writable so that tests can put recorders in.
#pragma once

enum ThemeFamilyId {
  kFamilyPowerGrid, kFamilyLaserShow, kFamilyLaserShowWaveRibbons, kFamilyMountains,
  kFamilyGBalls, kFamilyTheWave, kFamilyStroboSphere, kFamilyRayTrance,
  kFamilySoundHammer, kFamilySoundGear, kFamilyPsyEchoes, kFamilyTripToCentauri,
  kFamilyEventHorizon, kFamilyChainedSoul, kFamilyLumivex, kFamilyOrbitalMess,
  kFamilyHyperspace, kFamilyExpander, kFamilyCarnival, kFamilyRocknRoll,
  kFamilyEnergyStreams, kFamilyDancingFountains, kFamilyZeltoInferno, kFamilyPowerSurge,
  kFamilyRadial, kFamilyGhostProjection, kFamilyProtoform, kFamilyCubesInChaos,
  kFamilyNeonTubes, kFamilyElectroGauges, kFamilyZySpectrum, kFamilySaturnVWave,
  kFamilySlipstream, kFamilyLaserlayer, kFamilyPulse, kFamilyNGaugeSpectrum,
  kFamilySolarWinds, kFamilyMessierAlbum, kFamilySonar, kFamilyStarDust,
  kFamilyEyeSpace, kFamily64KStars, kFamilyXGalaxy, kFamilySpiral,
  kFamilyLiveTrip, kFamilySandbox,
  kThemeFamilyCount
};

struct ThemeFamily {
  const char* name;
  void (*init)(int variant);
  void (*update)(int variant);
};

struct ThemeDispatchEntry {
  int family;  // ThemeFamilyId
  int initArgument;
  int updateArgument;
};

extern ThemeFamily themeFamilies[kThemeFamilyCount];
extern const ThemeDispatchEntry themeDispatch[];  // one per theme index, 92

// Run the Init or Update of theme index; an index outside the table runs
// nothing.
void InitTheme(int index);
void UpdateTheme(int index);
