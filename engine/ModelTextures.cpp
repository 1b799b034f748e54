// The texture channels of a model's material groups, filled by the naming
// conventions of the resource folder: a diffuse texture by the material's
// name, and variants of it by suffix (lightmap "_LITE", environment "_ENV",
// normal and specular maps, the emboss pair "_BUMP"), each loaded only when
// the engine's matching switch is on. Every variant that does not exist
// leaves its channel at 0. Also the model's own cube map "<model>_CUBEMAP".
#include <GL/gl.h>

#include <cstdio>

#include "engine/Engine.h"
#include "engine/Model.h"

namespace {

Engine* EngineOf(Model* model) { return model->engine ? model->engine : engine; }

MaterialGroup* GroupOf(Model* model, int part, int group) {
  if (!model->parts || part < 0 || part >= model->partCount) return nullptr;
  ModelPart& p = model->parts[part];
  if (!p.groups || group < 0 || group >= p.groupCount) return nullptr;
  return &p.groups[group];
}

// name + suffix, or false when it does not fit a table name.
bool VariantName(char out[], size_t size, const char* name, const char* suffix) {
  int n = snprintf(out, size, "%s%s", name, suffix);
  return n >= 0 && (size_t)n < size;
}

}  // namespace

void Model::LoadMaterialTextures(int part, int group, const char* textureName) {
  Engine* e = EngineOf(this);
  MaterialGroup* g = GroupOf(this, part, group);
  if (!e || !g || !textureName) return;
  g->diffuseTexture = g->lightmapTexture = g->envTexture = 0;
  g->normalTexture = g->specularTexture = g->bumpTexture = g->bumpInverseTexture = 0;
  g->transparent = 0;

  g->diffuseTexture = e->LoadTexture(textureName, GL_REPEAT, false);
  if (g->diffuseTexture != 0 && e->textures[g->diffuseTexture].channels == 4) {
    g->transparent = 1;
    hasAlpha = 1;
  }
  char variant[kPathFieldSize];
  if (e->useLightmaps && VariantName(variant, sizeof variant, textureName, "_LITE")) {
    g->lightmapTexture = e->LoadTexture(variant, GL_REPEAT, false);
  }
  if (e->useCubeMaps && VariantName(variant, sizeof variant, textureName, "_ENV")) {
    g->envTexture = e->LoadTexture(variant, GL_REPEAT, false);
  }
  if (e->useDot3) {
    if (VariantName(variant, sizeof variant, textureName, "_NORMAL")) {
      g->normalTexture = e->LoadTexture(variant, GL_REPEAT, false);
    }
    if (VariantName(variant, sizeof variant, textureName, "_SPECULAR")) {
      g->specularTexture = e->LoadTexture(variant, GL_REPEAT, false);
    }
    if (g->normalTexture != 0 || g->specularTexture != 0) wantsTangentSpace = 1;
  }
  if (e->useBumpMaps && g->normalTexture == 0 && VariantName(variant, sizeof variant, textureName, "_BUMP")) {
    g->bumpTexture = (int16_t)e->LoadBumpTextures(variant);
    if (g->bumpTexture != 0) g->bumpInverseTexture = (int16_t)(g->bumpTexture + 1);
  }
}

void Model::LoadLightmap(int part, int group) {
  Engine* e = EngineOf(this);
  MaterialGroup* g = GroupOf(this, part, group);
  if (!e || !g || !e->useLightmaps || !g->lightmapCoords) return;
  // Model name, part and group with no separator between the two numbers.
  char lightmap[kPathFieldSize];
  int n = snprintf(lightmap, sizeof lightmap, "%s_%d%d_LITE", name, part, group);
  if (n < 0 || n >= (int)sizeof lightmap) return;
  g->lightmapTexture = e->LoadTexture(lightmap, GL_REPEAT, false);
}

void Model::SetCubeMap(const char* cubeMapName) {
  Engine* e = EngineOf(this);
  if (e) cubeMap = e->LoadCubeMap(cubeMapName, false);
}

void Model::LoadDefaultCubeMap() {
  char cubeMapName[kPathFieldSize];
  int n = snprintf(cubeMapName, sizeof cubeMapName, "%s_CUBEMAP", name);
  if (n < 0 || n >= (int)sizeof cubeMapName) {
    cubeMap = 0;
    return;
  }
  SetCubeMap(cubeMapName);
}
