// One writer per kind of resource; each writes its files into the resource
// folder and returns false (after saying why on standard error) when one could
// not be written.
#pragma once
#include <string>

#include "tools/make_resources/ImageOut.h"

namespace resources {

bool WriteFonts(const std::string& folder);
bool WriteSprites(const std::string& folder);
// The alpha cut-outs of the particle wall: white, shaped by their alpha.
bool WriteCutoutSprites(const std::string& folder);
bool WritePlainTextures(const std::string& folder);
bool WriteModels(const std::string& folder);
bool WriteModelTextures(const std::string& folder);
// A small 3DS and a small OBJ file for the importers.
bool WriteImportSamples(const std::string& folder);
bool WriteMediaPictures(const std::string& folder);
bool WriteGalaxyPictures(const std::string& folder);
// The tunnel themes' six op-art sets: tube patterns, backdrops and sprites.
bool WriteOpticalPictures(const std::string& folder);
bool WriteGaugePictures(const std::string& folder);
// The sky of the projection themes.
bool WriteProjectionPictures(const std::string& folder);
// The screenshot's sound, through sox and lame.
bool WriteSounds(const std::string& folder);
// The remote panel's eleven skins.
bool WriteRemoteSkins(const std::string& folder);
// The program's icon into an icon theme's folder (share/icons/hicolor once
// installed): <size>x<size>/apps/lumivex.png at each of the theme's sizes.
bool WriteAppIcons(const std::string& themeFolder);

// Draws text centred on (centerX, baselineY) into an RGB or RGBA image,
// blending `color` by the glyph coverage; for pictures that carry a caption.
bool StampText(Image& image, const char* text, const char* fontFile, int pixelSize, int centerX,
               int baselineY, const float color[3]);

// The system's DejaVu fonts (fonts-dejavu-core).
std::string DejaVuPath(const char* fileName);

}  // namespace resources
