// The lightmap baker's end: the bake's results are put in place (each lit
// group's baked lightmap becomes its diffuse texture and the old diffuse
// texture its lightmap), optionally written to the resource folder as one
// PNG per group and one cache file per model, and the engine settings the
// bake changed are put back. Nothing in the system creates one; the teardown
// finishes its bake when present.
#include <FreeImage.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/ScreenPasses.h"

namespace {

// The baked texels sit one texel off the rasterised corners, alternately
// along u and along both axes, as the bake wrote them.
void ShiftLightmapCoords(MaterialGroup* group) {
  if (!group->lightmapCoords) return;
  for (int t = 0; t < group->triangleCount; ++t) {
    int du = t % 2 == 0 ? 1 : 2;
    int dv = t % 2 == 0 ? 2 : 1;
    for (int k = 0; k < 3; ++k) {
      int32_t* c = &group->lightmapCoords[(t * 3 + k) * 4];
      c[0] += du;
      c[1] += dv;
    }
  }
}

bool SaveBakedPixels(const char* path, uint8_t* pixels, int side) {
  FIBITMAP* bitmap =
      FreeImage_ConvertFromRawBits(pixels, side, side, side * 3, 24, 0xFF0000, 0x00FF00, 0x0000FF, FALSE);
  if (!bitmap) return false;
  bool saved = FreeImage_Save(FIF_PNG, bitmap, path, 0);
  FreeImage_Unload(bitmap);
  return saved;
}

}  // namespace

void LightmapBaker::Init(Engine* owner) {
  save = 0;
  engine = owner;
  for (int i = 0; i < 6; ++i) savedFlags[i] = 0;
  for (int i = 0; i < 6; ++i) savedCamera[i] = 0;
  if (owner) {
    savedFlags[0] = owner->useBumpMaps;
    savedFlags[1] = owner->useLightmaps;
    savedFlags[2] = owner->multisample;
    savedFlags[3] = owner->useCubeMaps;
    savedFlags[4] = owner->stencilEffects;
    savedFlags[5] = owner->useDot3;
    for (int i = 0; i < 3; ++i) {
      savedCamera[i] = owner->cameraPosition[i];
      savedCamera[3 + i] = owner->cameraRotation[i];
    }
  }
  displayList = 0;
  targetTexture = 0;
  lightmapSide = 0;
  workBuffer = nullptr;
  bakedPixels = nullptr;
  groupNames = nullptr;
  groupCount = 0;
}

void LightmapBaker::Release() {
  if (!engine) return;
  if (displayList) glDeleteLists((GLuint)displayList, 1);
  displayList = 0;
  if (IsRenderTexture(engine, targetTexture)) engine->DeleteTexture(targetTexture);
  targetTexture = 0;
  free(workBuffer);
  workBuffer = nullptr;

  int g = 0;
  char path[kPathFieldSize];
  for (int i = 0; i < engine->objectCounts[kModelCount]; ++i) {
    Model* model = engine->GetModel(i);
    if (!model || !model->enabled || model->unlit) continue;
    for (int p = 0; p < model->partCount && model->parts; ++p) {
      ModelPart& part = model->parts[p];
      for (int k = 0; k < part.groupCount && part.groups; ++k, ++g) {
        MaterialGroup& group = part.groups[k];
        int16_t diffuse = group.diffuseTexture;
        group.diffuseTexture = group.lightmapTexture;
        group.lightmapTexture = diffuse;
        ShiftLightmapCoords(&group);
        if (!save || g >= groupCount || !bakedPixels || !bakedPixels[g] || lightmapSide <= 0) continue;
        if (groupNames && engine->BuildResourcePath(path, groupNames[g], ".png")) {
          SaveBakedPixels(path, bakedPixels[g], lightmapSide);
        }
        free(bakedPixels[g]);
        bakedPixels[g] = nullptr;
      }
    }
    if (save && engine->BuildResourcePath(path, model->name, ".gfx")) model->SaveGfx(path, 0);
  }
  for (int k = 0; bakedPixels && k < groupCount; ++k) free(bakedPixels[k]);
  free(bakedPixels);
  free(groupNames);
  bakedPixels = nullptr;
  groupNames = nullptr;
  groupCount = 0;

  engine->useBumpMaps = savedFlags[0];
  engine->useLightmaps = savedFlags[1];
  engine->multisample = savedFlags[2];
  engine->useCubeMaps = savedFlags[3];
  engine->stencilEffects = savedFlags[4];
  engine->useDot3 = savedFlags[5];
  for (int i = 0; i < 3; ++i) {
    engine->cameraPosition[i] = savedCamera[i];
    engine->cameraRotation[i] = savedCamera[3 + i];
  }
  if (engine->multisample) glEnable(GL_MULTISAMPLE);
  engine->SetFieldOfView(engine->fieldOfView);
  glViewport(0, 0, engine->viewportWidth, engine->viewportHeight);
}
