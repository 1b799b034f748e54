// One material group's draw: the group's texture channels combined into GL
// texture units over the part's arrays, which the model draw has already
// pointed at the part, with the group's colour and blend function set.
//
// This is the ordinary path: the diffuse texture (or none) on unit 0,
// modulated by the group's colour, one indexed draw, and the state every
// draw routine leaves behind (unit 0 active, MODULATE, texturing on, alpha
// blending function). The lightmap, environment, emboss and DOT3 passes are
// not drawn yet: such groups draw by this path with their diffuse texture.
#include <GL/gl.h>

#include "engine/Engine.h"
#include "engine/Model.h"

void Model::DrawMaterialGroup(int part, int group) {
  if (!engine || !parts || part < 0 || part >= partCount) return;
  const ModelPart& p = parts[part];
  if (!p.groups || group < 0 || group >= p.groupCount) return;
  const MaterialGroup& g = p.groups[group];

  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  const int diffuse = g.diffuseTexture;
  if (diffuse > 0 && diffuse < kTextureSlotCount) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, engine->textures[diffuse].glName);
  } else {
    glDisable(GL_TEXTURE_2D);
  }

  if (g.indices && g.triangleCount > 0) {
    glDrawElements((GLenum)primitive, g.triangleCount * 3, GL_UNSIGNED_SHORT, g.indices);
    engine->trianglesDrawn += g.triangleCount;
  }

  glActiveTexture(GL_TEXTURE0);
  glClientActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}
