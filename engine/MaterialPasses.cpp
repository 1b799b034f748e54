// One material group's draw: the group's texture channels combined into GL
// texture units and passes over the part's arrays, which the model draw has
// already pointed at the part, with the group's colour and blend function
// set.
//
// The ordinary path puts the diffuse texture on unit 0, a lightmap without
// its own coordinates on unit 1 over the diffuse coordinates, and an
// environment (a cube map, else a sphere map) on unit 2, in one indexed
// draw. Before it, an emboss pass or a lightmap pass with its own
// coordinates may lay down a base that the draw then multiplies. A group
// with normal or specular maps is drawn instead by the DOT3 passes, which
// need the first light, the part's tangent frame and their vertex programs;
// without them the group falls back to the ordinary path.
//
// Every route leaves unit 0 active on the server and client side with
// texturing on, MODULATE and the alpha blending function; the other units,
// the texture matrix and the attribute stack are left as they were found.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/Engine.h"
#include "engine/Model.h"

namespace {

bool HasSlot(int slot) { return slot > 0 && slot < kTextureSlotCount; }

void BindSlot(const Engine* e, GLenum target, int slot) {
  glBindTexture(target, HasSlot(slot) ? e->textures[slot].glName : 0);
}

void SetMode(GLint mode) { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode); }

// The colour repeated for the first count vertices, written only when the
// colour changed or more vertices are needed than last time.
const float* FillFlatColours(Engine* e, const float colour[4], int count) {
  const bool same = e->flatColourVertices >= count && e->flatColour[0] == colour[0] &&
                    e->flatColour[1] == colour[1] && e->flatColour[2] == colour[2] && e->flatColour[3] == colour[3];
  if (same) return e->flatColours;
  for (int v = 0; v < count; ++v) memcpy(e->flatColours + 4 * v, colour, 4 * sizeof(float));
  memcpy(e->flatColour, colour, 4 * sizeof(float));
  e->flatColourVertices = count;
  return e->flatColours;
}

// The first light when it exists and is on: the light of every bump pass.
const Light* FirstLitLight(const Engine* e) {
  if (e->objectCounts[kLightCount] <= 0) return nullptr;
  const Light* light = e->GetLight(0);
  return light && light->enabled ? light : nullptr;
}

// Rᵀ (light - t) for the model matrix's rotation R and translation t.
void LightInModelSpace(const Model* model, const Light* light, float out[3]) {
  const float* m = model->matrix;
  const float d[3] = {light->position[0] - m[12], light->position[1] - m[13], light->position[2] - m[14]};
  for (int i = 0; i < 3; ++i) out[i] = m[i * 4] * d[0] + m[i * 4 + 1] * d[1] + m[i * 4 + 2] * d[2];
}

bool IndexInPart(const ModelPart& part, uint16_t index) { return index < part.vertexCount; }

void DrawGroupElements(const Model* model, const MaterialGroup& g) {
  glDrawElements((GLenum)model->primitive, g.triangleCount * 3, GL_UNSIGNED_SHORT, g.indices);
}

// Unit 1 as a combiner stage over the previous result: the diffuse texture
// bound and on when there is one.
void SetCombinerUnit(const Engine* e, int diffuse, GLint combine, GLint source1) {
  glActiveTexture(GL_TEXTURE1);
  if (HasSlot(diffuse)) {
    glEnable(GL_TEXTURE_2D);
    BindSlot(e, GL_TEXTURE_2D, diffuse);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  SetMode(GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, combine);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, source1);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
}

// Unit 0 as the dot product of the program's colour (a vector packed into
// 0..1) with the map's texel.
void SetDot3Unit(const Engine* e, int map) {
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  BindSlot(e, GL_TEXTURE_2D, map);
  SetMode(GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_DOT3_RGB);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
}

// The DOT3 programs' inputs: tangents as texture coordinates of client
// unit 1, binormals as the secondary colour, and the normals. Client state
// is not on the attribute stack, so the caller undoes it with
// ClearTangentArrays.
void SetTangentArrays(const ModelPart& part) {
  glClientActiveTexture(GL_TEXTURE1);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(3, GL_FLOAT, 0, part.tangents);
  glClientActiveTexture(GL_TEXTURE0);
  glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
  glSecondaryColorPointer(3, GL_FLOAT, 0, part.binormals);
  glNormalPointer(GL_FLOAT, 0, part.normals);
}

// The DOT3 draw under the bound program, which it then switches off;
// whether the normal array was on before, for ClearTangentArrays.
GLboolean DrawWithTangentFrame(Model* model, const ModelPart& part, const MaterialGroup& g) {
  glColor4fv(g.diffuse);
  GLboolean normals = glIsEnabled(GL_NORMAL_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  SetTangentArrays(part);
  DrawGroupElements(model, g);
  model->engine->DisableArbProgram(1);
  return normals;
}

void ClearTangentArrays(GLboolean normalsWereOn) {
  glClientActiveTexture(GL_TEXTURE1);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glClientActiveTexture(GL_TEXTURE0);
  glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
  if (!normalsWereOn) glDisableClientState(GL_NORMAL_ARRAY);
}

void ResetUnitOne() {
  glActiveTexture(GL_TEXTURE1);
  SetMode(GL_MODULATE);
  glDisable(GL_TEXTURE_2D);
}

void FinishOnUnitZero() {
  glActiveTexture(GL_TEXTURE0);
  glClientActiveTexture(GL_TEXTURE0);
  SetMode(GL_MODULATE);
}

}  // namespace

void Model::DrawMaterialGroup(int part, int group) {
  if (!engine || !parts || part < 0 || part >= partCount) return;
  const ModelPart& p = parts[part];
  if (!p.groups || group < 0 || group >= p.groupCount) return;
  const MaterialGroup& g = p.groups[group];
  Engine* e = engine;
  const Light* light = FirstLitLight(e);

  glActiveTexture(GL_TEXTURE0);
  SetMode(GL_MODULATE);
  // DOT3 needs the light, the tangent frame and a pass that can draw;
  // without them the maps are ignored rather than the group lost.
  const bool hasNormalMap = HasSlot(g.normalTexture);
  const bool hasSpecularMap = HasSlot(g.specularTexture);
  const bool tangentFrame = p.tangents && p.binormals && p.normals;
  const bool diffusePass = hasNormalMap && e->bumpDiffuseProgram != -1;
  const bool specularPass = hasSpecularMap && e->bumpSpecularProgram != -1;
  if (e->useDot3 && (hasNormalMap || hasSpecularMap) && light && tangentFrame && (diffusePass || specularPass)) {
    if (hasNormalMap) DrawBumpDiffusePass(part, group);
    if (hasSpecularMap) DrawBumpSpecularPass(part, group);
    FinishOnUnitZero();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return;
  }

  const bool hasLightmap = HasSlot(g.lightmapTexture) && e->useLightmaps;
  const bool emboss = light && HasSlot(g.bumpTexture) && e->useBumpMaps && p.texCoords;
  const bool lightmapPass = hasLightmap && g.lightmapCoords;
  const bool lightmapUnit = hasLightmap && !g.lightmapCoords && p.texCoords;
  const bool environment = HasSlot(g.envTexture) && e->useCubeMaps;
  const bool diffuse = HasSlot(g.diffuseTexture);

  if (emboss) {
    DrawEmbossBumpPass(part, group);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
  }
  if (lightmapPass) {
    GLboolean coords = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    if (coords) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    DrawLightmapPass(part, group);
    if (coords) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
  }

  if (diffuse) {
    glEnable(GL_TEXTURE_2D);
    BindSlot(e, GL_TEXTURE_2D, g.diffuseTexture);
  } else {
    glDisable(GL_TEXTURE_2D);
  }

  if (lightmapUnit) {
    glActiveTexture(GL_TEXTURE1);
    glClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, p.texCoords);
    BindSlot(e, GL_TEXTURE_2D, g.lightmapTexture);
    glEnable(GL_TEXTURE_2D);
    SetMode(diffuse && !lightmapModulate ? GL_ADD : GL_MODULATE);
  }

  int cube = 0;
  GLint matrixMode = GL_MODELVIEW;
  if (environment) {
    glActiveTexture(GL_TEXTURE2);
    SetMode(diffuse ? GL_ADD : GL_MODULATE);
    cube = cubeMap != 0 ? cubeMap : e->environmentCubeMap;
    if (!HasSlot(cube)) cube = 0;
    if (cube) {
      glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
      glMatrixMode(GL_TEXTURE);
      glPushMatrix();
      glLoadIdentity();
      // The inverse of the view's rotation, so reflections stay put in the
      // world as the camera turns.
      glRotatef(-e->cameraRotation[2], 0, 0, 1);
      glRotatef(-e->cameraRotation[1], 0, 1, 0);
      glRotatef(-e->cameraRotation[0], 1, 0, 0);
      glMatrixMode((GLenum)matrixMode);
      glEnable(GL_TEXTURE_CUBE_MAP);
      for (GLenum coord : {GL_S, GL_T, GL_R}) glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
      glEnable(GL_TEXTURE_GEN_S);
      glEnable(GL_TEXTURE_GEN_T);
      glEnable(GL_TEXTURE_GEN_R);
      BindSlot(e, GL_TEXTURE_CUBE_MAP, cube);
    } else {
      glEnable(GL_TEXTURE_2D);
      glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
      glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
      glEnable(GL_TEXTURE_GEN_S);
      glEnable(GL_TEXTURE_GEN_T);
      BindSlot(e, GL_TEXTURE_2D, g.envTexture);
    }
  }

  // Unlit, the renderer reads a current colour as a constant of the pixel
  // stage, and a new constant per draw makes it store its whole pixel state
  // again; one colour per vertex keeps that state the same from draw to draw
  // (the many small models of a scene each have their own colour). Shaded
  // flat, the colour reaches the pixels exactly as the constant did, where
  // interpolating it could round a level off.
  const bool colourArray = !emboss && !lightmapPass && p.vertexCount <= kFlatColourVertices &&
                           !glIsEnabled(GL_LIGHTING) && !glIsEnabled(GL_COLOR_ARRAY);
  if (colourArray) {
    glColorPointer(4, GL_FLOAT, 0, FillFlatColours(e, g.diffuse, p.vertexCount));
    glEnableClientState(GL_COLOR_ARRAY);
    glShadeModel(GL_FLAT);
  }
  if (g.indices && g.triangleCount > 0) {
    DrawGroupElements(this, g);
    e->trianglesDrawn += g.triangleCount;
  }
  if (colourArray) {
    glDisableClientState(GL_COLOR_ARRAY);
    glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
    // The array leaves the current colour undefined; later draws of this
    // group expect the group's.
    glColor4fv(g.diffuse);
  }

  if (environment) {
    glActiveTexture(GL_TEXTURE2);
    glDisable(GL_TEXTURE_2D);
    SetMode(GL_MODULATE);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    if (cube) {
      glDisable(GL_TEXTURE_GEN_R);
      glDisable(GL_TEXTURE_CUBE_MAP);
      glMatrixMode(GL_TEXTURE);
      glPopMatrix();
      glMatrixMode((GLenum)matrixMode);
    }
  }
  if (lightmapUnit) {
    glActiveTexture(GL_TEXTURE1);
    glClientActiveTexture(GL_TEXTURE1);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    SetMode(GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
  }
  glActiveTexture(GL_TEXTURE0);
  glClientActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  SetMode(GL_MODULATE);
}

void Model::DrawLightmapPass(int part, int group) {
  const ModelPart& p = parts[part];
  const MaterialGroup& g = p.groups[group];
  glEnable(GL_TEXTURE_2D);
  glColor4fv(g.diffuse);
  BindSlot(engine, GL_TEXTURE_2D, g.lightmapTexture);
  if (!g.indices || !p.vertices) return;
  glBegin(GL_TRIANGLES);
  for (int t = 0; t < g.triangleCount; ++t) {
    const uint16_t* corner = g.indices + 3 * t;
    // A triangle naming a vertex the part lacks is left out whole.
    if (!IndexInPart(p, corner[0]) || !IndexInPart(p, corner[1]) || !IndexInPart(p, corner[2])) continue;
    for (int c = 0; c < 3; ++c) {
      glTexCoord4iv(g.lightmapCoords + 4 * (3 * t + c));
      glVertex3fv(p.vertices + 3 * corner[c]);
    }
  }
  glEnd();
}

void Model::DrawEmbossBumpPass(int part, int group) {
  const Light* light = FirstLitLight(engine);
  if (!light) return;
  const ModelPart& p = parts[part];
  const MaterialGroup& g = p.groups[group];
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glColor4fv(g.diffuse);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glDepthFunc(GL_LEQUAL);
  glActiveTexture(GL_TEXTURE0);
  SetMode(GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
  BindSlot(engine, GL_TEXTURE_2D, g.bumpTexture);
  glActiveTexture(GL_TEXTURE1);
  glEnable(GL_TEXTURE_2D);
  SetMode(GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD);
  BindSlot(engine, GL_TEXTURE_2D, g.bumpInverseTexture);

  float l[3];
  LightInModelSpace(this, light, l);
  if (engine->lightOffsetProgram != -1 && engine->useArbPrograms) {
    engine->BindArbProgram(1, engine->lightOffsetProgram, l[0], l[1], l[2], bumpOffset);
    if (g.indices && g.triangleCount > 0) DrawGroupElements(this, g);
    engine->DisableArbProgram(1);
  } else if (g.indices && p.vertices && p.texCoords) {
    glBegin(GL_TRIANGLES);
    for (int t = 0; t < g.triangleCount; ++t) {
      const uint16_t* corner = g.indices + 3 * t;
      if (!IndexInPart(p, corner[0]) || !IndexInPart(p, corner[1]) || !IndexInPart(p, corner[2])) continue;
      const float* first = p.vertices + 3 * corner[0];
      float dir[3] = {l[0] - first[0], l[1] - first[1], l[2] - first[2]};
      float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
      if (length != 0) {
        for (float& d : dir) d /= length;
      }
      const float ox = dir[0] * bumpOffset, oy = dir[1] * bumpOffset;
      for (int c = 0; c < 3; ++c) {
        // A part may hold fewer coordinates than vertices.
        const bool hasUv = corner[c] < p.texCoordCount;
        const float u = hasUv ? p.texCoords[2 * corner[c]] : 0;
        const float v = hasUv ? p.texCoords[2 * corner[c] + 1] : 0;
        glMultiTexCoord2f(GL_TEXTURE0, u, v);
        glMultiTexCoord2f(GL_TEXTURE1, u + ox, v + oy);
        glVertex3fv(p.vertices + 3 * corner[c]);
      }
    }
    glEnd();
  }
  engine->trianglesDrawn += g.triangleCount;

  ResetUnitOne();
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_LIGHTING);
  glDepthFunc(GL_LEQUAL);
  SetMode(GL_MODULATE);
  glPopAttrib();
}

void Model::DrawBumpDiffusePass(int part, int group) {
  if (!FirstLitLight(engine) || engine->bumpDiffuseProgram == -1) return;
  const ModelPart& p = parts[part];
  const MaterialGroup& g = p.groups[group];
  if (!p.tangents || !p.binormals || !p.normals || !g.indices || g.triangleCount <= 0) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  SetDot3Unit(engine, g.normalTexture);
  SetCombinerUnit(engine, g.diffuseTexture, GL_MODULATE, GL_TEXTURE);
  engine->BindArbProgram(1, engine->bumpDiffuseProgram, 0, 0, 0, 0);
  GLboolean normals = DrawWithTangentFrame(this, p, g);
  ResetUnitOne();
  ClearTangentArrays(normals);
  glPopAttrib();
  FinishOnUnitZero();
}

void Model::DrawBumpSpecularPass(int part, int group) {
  if (!FirstLitLight(engine) || engine->bumpSpecularProgram == -1) return;
  const ModelPart& p = parts[part];
  const MaterialGroup& g = p.groups[group];
  if (!p.tangents || !p.binormals || !p.normals || !g.indices || g.triangleCount <= 0) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  SetDot3Unit(engine, g.specularTexture);
  // The highlight: the dot product less the threshold, scaled by 4.
  SetCombinerUnit(engine, g.diffuseTexture, GL_SUBTRACT, GL_CONSTANT);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, specularThreshold);
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 4);
  engine->BindArbProgram(1, engine->bumpSpecularProgram, 0, 0, 0, 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  GLboolean normals = DrawWithTangentFrame(this, p, g);
  glActiveTexture(GL_TEXTURE1);
  glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1);
  const float clear[4] = {0, 0, 0, 0};
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, clear);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
  ResetUnitOne();
  ClearTangentArrays(normals);
  glPopAttrib();
  FinishOnUnitZero();
}

int Model::DrawFlatColor() {
  if (!enabled || !engine || flatColor[0] == 0 || !parts) return 0;
  PushTransform();
  if (frontFace == 2) {
    glDisable(GL_CULL_FACE);
  } else {
    glFrontFace((GLenum)frontFace);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
  glColor4ubv(flatColor);
  for (int i = 0; i < partCount; ++i) {
    const ModelPart& part = parts[i];
    if (!part.vertices || !part.groups) continue;
    glVertexPointer(3, GL_FLOAT, 0, part.vertices);
    for (int k = 0; k < part.groupCount; ++k) {
      const MaterialGroup& g = part.groups[k];
      if (!g.indices || g.triangleCount <= 0) continue;
      DrawGroupElements(this, g);
      engine->trianglesDrawn += g.triangleCount;
    }
  }
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  PopTransform();
  return 1;
}
