// The theme dispatch: which family serves each theme index, and with which
// arguments. Families whose functions take no variant are adapted here, so
// every row of themeFamilies has the same two function types.
#include "app/ThemeDispatch.h"

#include "app/ThemeRegistry.h"
#include "themes/ThemeFamilies.h"

// Token pasting joins the family name to Init, so LUMIVEX_INIT_VARIANT(TheWave) becomes a lambda
// that calls InitTheWave(v). The argument is pasted as spelled, which is why 64KStars works
// although it could not be an identifier on its own: the joined Init64KStars is one. The lambda
// captures nothing, so it holds no state between calls, and a family function that is not declared
// stops the build here rather than failing when the theme is chosen.
#define LUMIVEX_INIT_VARIANT(F) [](int v) { Init##F(v); }
// For an Init that takes no parameter. The lambda still accepts an int, left unnamed because it is
// dropped, so InitTheme can call every row in the same way without knowing which kind it has.
// Giving such a family a second variant needs the VARIANT form here as well as a new argument in
// themeDispatch; with this form the new argument would have no effect.
#define LUMIVEX_INIT_PLAIN(F) [](int) { Init##F(); }
// The update counterpart, chosen separately from the init form because a family may need its
// variant in one function and not in the other.
#define LUMIVEX_UPDATE_VARIANT(F) [](int v) { Update##F(v); }
// LaserShow is the row that mixes the forms: its Init takes the variant and its Update does not.
// Themes 1 and 2 therefore differ in the argument given to InitLaserShow, 0 or 1, and then share
// the same UpdateLaserShow() call.
#define LUMIVEX_UPDATE_PLAIN(F) [](int) { Update##F(); }

// Indexed by the family constants in themeDispatch, so the rows must stand in the order of those
// constants. A row inserted or moved without the matching constant would still compile, but would
// send themes to another family's functions. Too many rows for kThemeFamilyCount is a compile
// error, while too few is not: the rows left over would have no functions to call. The string is
// only a label as far as the dispatch below is concerned; the calls come from the macro arguments,
// so the two have to be kept in step by hand.
ThemeFamily themeFamilies[kThemeFamilyCount] = {
    {"PowerGrid", LUMIVEX_INIT_PLAIN(PowerGrid), LUMIVEX_UPDATE_PLAIN(PowerGrid)},
    {"LaserShow", LUMIVEX_INIT_VARIANT(LaserShow), LUMIVEX_UPDATE_PLAIN(LaserShow)},
    {"LaserShowWaveRibbons", LUMIVEX_INIT_VARIANT(LaserShowWaveRibbons), LUMIVEX_UPDATE_VARIANT(LaserShowWaveRibbons)},
    {"Mountains", LUMIVEX_INIT_PLAIN(Mountains), LUMIVEX_UPDATE_PLAIN(Mountains)},
    {"GBalls", LUMIVEX_INIT_VARIANT(GBalls), LUMIVEX_UPDATE_VARIANT(GBalls)},
    {"TheWave", LUMIVEX_INIT_VARIANT(TheWave), LUMIVEX_UPDATE_VARIANT(TheWave)},
    {"StroboSphere", LUMIVEX_INIT_VARIANT(StroboSphere), LUMIVEX_UPDATE_VARIANT(StroboSphere)},
    {"RayTrance", LUMIVEX_INIT_VARIANT(RayTrance), LUMIVEX_UPDATE_VARIANT(RayTrance)},
    {"SoundHammer", LUMIVEX_INIT_PLAIN(SoundHammer), LUMIVEX_UPDATE_PLAIN(SoundHammer)},
    {"SoundGear", LUMIVEX_INIT_VARIANT(SoundGear), LUMIVEX_UPDATE_VARIANT(SoundGear)},
    {"PsyEchoes", LUMIVEX_INIT_VARIANT(PsyEchoes), LUMIVEX_UPDATE_VARIANT(PsyEchoes)},
    {"TripToCentauri", LUMIVEX_INIT_VARIANT(TripToCentauri), LUMIVEX_UPDATE_VARIANT(TripToCentauri)},
    {"EventHorizon", LUMIVEX_INIT_VARIANT(EventHorizon), LUMIVEX_UPDATE_VARIANT(EventHorizon)},
    {"ChainedSoul", LUMIVEX_INIT_VARIANT(ChainedSoul), LUMIVEX_UPDATE_VARIANT(ChainedSoul)},
    {"Lumivex", LUMIVEX_INIT_VARIANT(Lumivex), LUMIVEX_UPDATE_VARIANT(Lumivex)},
    {"OrbitalMess", LUMIVEX_INIT_PLAIN(OrbitalMess), LUMIVEX_UPDATE_PLAIN(OrbitalMess)},
    {"Hyperspace", LUMIVEX_INIT_VARIANT(Hyperspace), LUMIVEX_UPDATE_VARIANT(Hyperspace)},
    {"Expander", LUMIVEX_INIT_VARIANT(Expander), LUMIVEX_UPDATE_VARIANT(Expander)},
    {"Carnival", LUMIVEX_INIT_PLAIN(Carnival), LUMIVEX_UPDATE_PLAIN(Carnival)},
    {"RocknRoll", LUMIVEX_INIT_VARIANT(RocknRoll), LUMIVEX_UPDATE_VARIANT(RocknRoll)},
    {"EnergyStreams", LUMIVEX_INIT_VARIANT(EnergyStreams), LUMIVEX_UPDATE_VARIANT(EnergyStreams)},
    {"DancingFountains", LUMIVEX_INIT_VARIANT(DancingFountains), LUMIVEX_UPDATE_VARIANT(DancingFountains)},
    {"ZeltoInferno", LUMIVEX_INIT_VARIANT(ZeltoInferno), LUMIVEX_UPDATE_VARIANT(ZeltoInferno)},
    {"PowerSurge", LUMIVEX_INIT_VARIANT(PowerSurge), LUMIVEX_UPDATE_VARIANT(PowerSurge)},
    {"Radial", LUMIVEX_INIT_VARIANT(Radial), LUMIVEX_UPDATE_VARIANT(Radial)},
    {"GhostProjection", LUMIVEX_INIT_VARIANT(GhostProjection), LUMIVEX_UPDATE_VARIANT(GhostProjection)},
    {"Protoform", LUMIVEX_INIT_VARIANT(Protoform), LUMIVEX_UPDATE_VARIANT(Protoform)},
    {"CubesInChaos", LUMIVEX_INIT_VARIANT(CubesInChaos), LUMIVEX_UPDATE_VARIANT(CubesInChaos)},
    {"NeonTubes", LUMIVEX_INIT_VARIANT(NeonTubes), LUMIVEX_UPDATE_VARIANT(NeonTubes)},
    {"ElectroGauges", LUMIVEX_INIT_VARIANT(ElectroGauges), LUMIVEX_UPDATE_VARIANT(ElectroGauges)},
    {"ZySpectrum", LUMIVEX_INIT_VARIANT(ZySpectrum), LUMIVEX_UPDATE_VARIANT(ZySpectrum)},
    {"SaturnVWave", LUMIVEX_INIT_VARIANT(SaturnVWave), LUMIVEX_UPDATE_VARIANT(SaturnVWave)},
    {"Slipstream", LUMIVEX_INIT_VARIANT(Slipstream), LUMIVEX_UPDATE_VARIANT(Slipstream)},
    {"Laserlayer", LUMIVEX_INIT_VARIANT(Laserlayer), LUMIVEX_UPDATE_VARIANT(Laserlayer)},
    {"Pulse", LUMIVEX_INIT_PLAIN(Pulse), LUMIVEX_UPDATE_PLAIN(Pulse)},
    {"NGaugeSpectrum", LUMIVEX_INIT_VARIANT(NGaugeSpectrum), LUMIVEX_UPDATE_VARIANT(NGaugeSpectrum)},
    {"SolarWinds", LUMIVEX_INIT_VARIANT(SolarWinds), LUMIVEX_UPDATE_VARIANT(SolarWinds)},
    {"MessierAlbum", LUMIVEX_INIT_VARIANT(MessierAlbum), LUMIVEX_UPDATE_VARIANT(MessierAlbum)},
    {"Sonar", LUMIVEX_INIT_VARIANT(Sonar), LUMIVEX_UPDATE_VARIANT(Sonar)},
    {"StarDust", LUMIVEX_INIT_PLAIN(StarDust), LUMIVEX_UPDATE_PLAIN(StarDust)},
    {"EyeSpace", LUMIVEX_INIT_PLAIN(EyeSpace), LUMIVEX_UPDATE_PLAIN(EyeSpace)},
    {"64KStars", LUMIVEX_INIT_VARIANT(64KStars), LUMIVEX_UPDATE_VARIANT(64KStars)},
    {"XGalaxy", LUMIVEX_INIT_VARIANT(XGalaxy), LUMIVEX_UPDATE_VARIANT(XGalaxy)},
    {"Spiral", LUMIVEX_INIT_VARIANT(Spiral), LUMIVEX_UPDATE_VARIANT(Spiral)},
    {"LiveTrip", LUMIVEX_INIT_VARIANT(LiveTrip), LUMIVEX_UPDATE_VARIANT(LiveTrip)},
    {"Sandbox", LUMIVEX_INIT_VARIANT(Sandbox), LUMIVEX_UPDATE_VARIANT(Sandbox)},
};

// Families that serve themes with no argument get 0, which they ignore.
const ThemeDispatchEntry themeDispatch[kThemeCount] = {
    {kFamilyPowerGrid, 0, 0},  // 0 PowerGrid
    {kFamilyLaserShow, 0, 0},  // 1 LaserShow
    {kFamilyLaserShow, 1, 0},  // 2 LaserShow:LightSabers
    {kFamilyLaserShowWaveRibbons, 0, 0},  // 3 LaserShow:WaveRibbons
    {kFamilyMountains, 0, 0},  // 4 Mountains
    {kFamilyGBalls, 0, 0},  // 5 GBalls
    {kFamilyGBalls, 1, 1},  // 6 Photons
    {kFamilyTheWave, 0, 0},  // 7 TheWave
    {kFamilyTheWave, 1, 1},  // 8 TheRing
    {kFamilyTheWave, 2, 2},  // 9 MorphoTube
    {kFamilyTheWave, 3, 3},  // 10 MorphoChaos
    {kFamilyStroboSphere, 0, 0},  // 11 StroboSphere
    {kFamilyStroboSphere, 1, 1},  // 12 StroboSphere(w/back)
    {kFamilyRayTrance, 0, 0},  // 13 RayTrance
    {kFamilyRayTrance, 1, 1},  // 14 HAL
    {kFamilySoundHammer, 0, 0},  // 15 SoundHammer
    {kFamilySoundGear, 0, 0},  // 16 SoundGear
    {kFamilySoundGear, 1, 1},  // 17 SoundGear:PaintedCombo
    {kFamilyPsyEchoes, 0, 0},  // 18 PsyEchoes
    {kFamilyTripToCentauri, 0, 0},  // 19 TripToCentauri
    {kFamilyEventHorizon, 0, 0},  // 20 EventHorizon
    {kFamilyEventHorizon, 1, 1},  // 21 EventHorizon:CoverArt
    {kFamilyEventHorizon, 2, 2},  // 22 EventHorizon:Fixed
    {kFamilyChainedSoul, 0, 0},  // 23 ChainedSoul
    {kFamilyLumivex, 0, 0},  // 24 Lumivex
    {kFamilyOrbitalMess, 0, 0},  // 25 OrbitalMess
    {kFamilyHyperspace, 0, 0},  // 26 Hyperspace
    {kFamilyExpander, 0, 0},  // 27 Expander
    {kFamilyExpander, 1, 1},  // 28 Expander:Painted
    {kFamilyCarnival, 0, 0},  // 29 Carnival
    {kFamilyRocknRoll, 0, 0},  // 30 RocknRoll
    {kFamilyEnergyStreams, 0, 0},  // 31 EnergyStreams
    {kFamilyEnergyStreams, 1, 1},  // 32 EnergyStreams:ForceField
    {kFamilyDancingFountains, 0, 0},  // 33 DancingFountains
    {kFamilyDancingFountains, 1, 1},  // 34 LightFlower
    {kFamilyDancingFountains, 2, 2},  // 35 LightFlower:Enhanced
    {kFamilyDancingFountains, 3, 3},  // 36 LightFlower:TotalStorm
    {kFamilyZeltoInferno, 0, 0},  // 37 ZeltoInferno
    {kFamilyZeltoInferno, 1, 1},  // 38 ZeltoInferno:Painted
    {kFamilyZeltoInferno, 2, 2},  // 39 DanceFloor
    {kFamilyPowerSurge, 0, 0},  // 40 PowerSurge
    {kFamilyRadial, 0, 0},  // 41 Radial
    {kFamilyRadial, 1, 1},  // 42 Radial3D
    {kFamilyGhostProjection, 0, 0},  // 43 GhostProjection
    {kFamilyGhostProjection, 1, 1},  // 44 MorningStars
    {kFamilyProtoform, 0, 0},  // 45 Protoform
    {kFamilyCubesInChaos, 0, 0},  // 46 CubesInChaos
    {kFamilyCubesInChaos, 1, 1},  // 47 CubesInChaos:Painted
    {kFamilyNeonTubes, 0, 0},  // 48 NeonTubes
    {kFamilyNeonTubes, 1, 1},  // 49 NeonTubes:PulpComputer
    {kFamilyElectroGauges, 0, 0},  // 50 ElectroGauges
    {kFamilyElectroGauges, 1, 1},  // 51 ElectroGauges:Shangai
    {kFamilyZySpectrum, 0, 0},  // 52 zySpectrum
    {kFamilyZySpectrum, 1, 1},  // 53 zyWaveform
    {kFamilyZySpectrum, 2, 2},  // 54 zyVectorCombo
    {kFamilyZySpectrum, 3, 3},  // 55 SolidWork
    {kFamilySaturnVWave, 0, 0},  // 56 SaturnV:Wave
    {kFamilySaturnVWave, 1, 1},  // 57 SaturnV:Spectrum
    {kFamilySaturnVWave, 2, 2},  // 58 SaturnV:Horizon
    {kFamilySlipstream, 0, 0},  // 59 Slipstream
    {kFamilySlipstream, 1, 1},  // 60 Stargate
    {kFamilySlipstream, 2, 2},  // 61 TechnoBubbles
    {kFamilyLaserlayer, 0, 0},  // 62 Laserlayer
    {kFamilyLaserlayer, 1, 1},  // 63 LaserlayerSimple
    {kFamilyPulse, 0, 0},  // 64 Pulse
    {kFamilyNGaugeSpectrum, 0, 0},  // 65 nGauge:Spectrum
    {kFamilyNGaugeSpectrum, 1, 1},  // 66 nGauge:Waveform
    {kFamilyNGaugeSpectrum, 2, 2},  // 67 nGauge:VintageSpectrum
    {kFamilySolarWinds, 0, 0},  // 68 SolarWinds
    {kFamilySolarWinds, 1, 1},  // 69 TheVortex
    {kFamilyMessierAlbum, 0, 0},  // 70 MessierAlbum
    {kFamilyMessierAlbum, 1, 1},  // 71 RockStars
    {kFamilySonar, 0, 0},  // 72 Sonar
    {kFamilySonar, 1, 1},  // 73 BlackHole
    {kFamilySonar, 2, 2},  // 74 Comets
    {kFamilyStarDust, 0, 0},  // 75 StarDust
    {kFamilyEyeSpace, 0, 0},  // 76 EyeSpace
    {kFamilyLumivex, 1, 1},  // 77 ZeltoLive
    {kFamily64KStars, 0, 0},  // 78 64KStars
    {kFamilyXGalaxy, 0, 0},  // 79 XGalaxy
    {kFamilyXGalaxy, 1, 1},  // 80 XVortex
    {kFamilySpiral, 0, 0},  // 81 Spiral
    {kFamilySpiral, 1, 1},  // 82 Rainbow
    {kFamilySpiral, 2, 2},  // 83 Geometric
    {kFamilySpiral, 3, 3},  // 84 Hypno
    {kFamilySpiral, 4, 4},  // 85 Optical
    {kFamilySpiral, 5, 5},  // 86 Woodstock
    {kFamilyLiveTrip, 0, 0},  // 87 LiveTrip
    {kFamilyLiveTrip, 1, 1},  // 88 HexaLive
    {kFamilyLiveTrip, 2, 2},  // 89 LivePanels
    {kFamilySandbox, 0, 0},  // 90 Sandbox
    {kFamilySandbox, 1, 1},  // 91 Sandbox w/pict
};

// Two lookups lead from a theme to its code: the index picks a themeDispatch entry, and the
// entry's family picks the row whose init is called. Index 9 gives {kFamilyTheWave, 2, 2}, which
// ends in InitTheWave(2). A family's themes need not be neighbours: 24 and 77 both reach
// InitLumivex, with 0 and 1.
void InitTheme(int index) {
  // The check has to come before the table access, since -1 is in use as the value for no theme
  // and would read ahead of the first entry. A rejected index is dropped silently, so a caller
  // gets no sign that nothing was built.
  if (!IsThemeIndex(index)) return;
  const ThemeDispatchEntry& entry = themeDispatch[index];
  themeFamilies[entry.family].init(entry.initArgument);
}

// Follows the same path as InitTheme but passes the entry's second argument, which can differ from
// the first: theme 2 holds {kFamilyLaserShow, 1, 0}, so its init gets 1 and its update gets 0. The
// entry is looked up again on each call and nothing is remembered from the init, so the caller
// must pass the index of the theme whose scene is built.
void UpdateTheme(int index) {
  // The theme browser sets currentTheme to -1 when the selection changes; passed here, that value
  // runs no update.
  if (!IsThemeIndex(index)) return;
  const ThemeDispatchEntry& entry = themeDispatch[index];
  themeFamilies[entry.family].update(entry.updateArgument);
}
