// The Init and Update of every theme family, as the dispatch table calls them.
//
// Init builds the family's scene right after the scene was cleared; Update
// runs once per timer tick while one of its themes is current. Families with
// more than one theme (and a few with one) take the variant: the theme's
// index minus the family's first index, or 0 or 1 from a test of the index.
// Neither result is used by any caller.
//
// Each family's functions live in the source file of its group of related
// families (the map is at the top of ThemeFramework.h).
#pragma once

float InitPowerGrid();
float UpdatePowerGrid();

float InitSoundGear(int variant);
float UpdateSoundGear(int variant);
float InitPowerSurge(int variant);
float UpdatePowerSurge(int variant);
float InitChainedSoul(int variant);
float UpdateChainedSoul(int variant);
float InitSoundHammer();
float UpdateSoundHammer();
float InitLaserlayer(int variant);
float UpdateLaserlayer(int variant);

float InitTheWave(int variant);
float UpdateTheWave(int variant);
float InitRadial(int variant);
float UpdateRadial(int variant);

float InitSpiral(int variant);
float UpdateSpiral(int variant);

float InitSandbox(int variant);
float UpdateSandbox(int variant);
float InitProtoform(int variant);
float UpdateProtoform(int variant);
float InitMountains();
float UpdateMountains();

float InitTripToCentauri(int variant);
float UpdateTripToCentauri(int variant);
float InitSolarWinds(int variant);
float UpdateSolarWinds(int variant);
float InitRocknRoll(int variant);
float UpdateRocknRoll(int variant);
float InitMessierAlbum(int variant);
float UpdateMessierAlbum(int variant);

float InitStarDust();
float UpdateStarDust();
float InitEyeSpace();
float UpdateEyeSpace();
float InitXGalaxy(int variant);
float UpdateXGalaxy(int variant);

float InitNGaugeSpectrum(int variant);
float UpdateNGaugeSpectrum(int variant);
float InitElectroGauges(int variant);
float UpdateElectroGauges(int variant);
float InitPulse();
float UpdatePulse();
float InitZySpectrum(int variant);
float UpdateZySpectrum(int variant);

float InitCubesInChaos(int variant);
float UpdateCubesInChaos(int variant);
float InitZeltoInferno(int variant);
float UpdateZeltoInferno(int variant);

float InitHyperspace(int variant);
float UpdateHyperspace(int variant);
float InitSonar(int variant);
float UpdateSonar(int variant);
float InitSaturnVWave(int variant);
float UpdateSaturnVWave(int variant);
float InitCarnival();
float UpdateCarnival();
float InitSlipstream(int variant);
float UpdateSlipstream(int variant);

float InitEventHorizon(int variant);
float UpdateEventHorizon(int variant);
float InitStroboSphere(int variant);
float UpdateStroboSphere(int variant);
float InitLumivex(int variant);
float UpdateLumivex(int variant);
float InitRayTrance(int variant);
float UpdateRayTrance(int variant);
float InitGBalls(int variant);
float UpdateGBalls(int variant);

float InitGhostProjection(int variant);
float UpdateGhostProjection(int variant);
float InitExpander(int variant);
float UpdateExpander(int variant);

float InitLiveTrip(int variant);
float UpdateLiveTrip(int variant);

float InitLaserShowWaveRibbons(int variant);
float UpdateLaserShowWaveRibbons(int variant);
float InitLaserShow(int variant);
float UpdateLaserShow();
float InitPsyEchoes(int variant);
float UpdatePsyEchoes(int variant);
float InitNeonTubes(int variant);
float UpdateNeonTubes(int variant);

float InitOrbitalMess();
float UpdateOrbitalMess();
float InitEnergyStreams(int variant);
float UpdateEnergyStreams(int variant);
float InitDancingFountains(int variant);
float UpdateDancingFountains(int variant);
float Init64KStars(int variant);
float Update64KStars(int variant);
