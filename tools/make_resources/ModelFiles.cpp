// Writes the model library as model cache files. Each mesh becomes one part
// with one material group (themes address part 0 and group 0 only), white
// diffuse and black specular, and goes through the engine's own normal
// computation and cache writer, so that what the program loads is exactly
// what the engine would have written itself.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Model.h"
#include "tools/make_resources/Models.h"
#include "tools/make_resources/Writers.h"

namespace resources {

namespace {

struct ModelRecipe {
  const char* name;
  Mesh (*build)();
  const char* texture;  // the group's own diffuse texture, or null
};

const ModelRecipe kLibrary[] = {
    {"cube", BuildCube, nullptr},         {"plane", BuildPlane, nullptr},
    {"plane2", BuildPlane2, nullptr},     {"grid", BuildGrid, nullptr},
    {"floor", BuildFloor, kFloorTexture}, {"tube", BuildTube, nullptr},
    {"sphere", BuildSphere, nullptr},     {"sphere2", BuildSphere2, nullptr},
    {"cursor", BuildCursor, nullptr},     {"chain", BuildChain, nullptr},
    {"ship", BuildShip, nullptr},         {"elektro", BuildElektro, nullptr},
    {"hammer", BuildHammer, nullptr},     {"torus", BuildTorus, nullptr},
    {"cdbottom", BuildDiscTray, nullptr}, {"cdtop", BuildDiscLid, nullptr},
    {"cddisk", BuildDisc, nullptr},       {"ast1", BuildAsteroid, nullptr},
    {"skydome", BuildSkydome, nullptr},   {"hedra", BuildHedra, nullptr},
    {"hexa", BuildHexa, nullptr},
};

// Copies a mesh into the model as its only part.
bool FillModel(Model* model, const char* name, const Mesh& mesh) {
  if (mesh.VertexCount() >= 65536 || !Model::CreateProceduralPart(model, mesh.VertexCount(), mesh.TriangleCount())) {
    return false;
  }
  ModelPart& part = model->parts[0];
  snprintf(part.name, sizeof part.name, "%.8s", name);
  std::memcpy(part.vertices, mesh.positions.data(), mesh.positions.size() * sizeof(float));
  std::memcpy(part.texCoords, mesh.uvs.data(), mesh.uvs.size() * sizeof(float));
  MaterialGroup& group = part.groups[0];
  std::memcpy(group.indices, mesh.indices.data(), mesh.indices.size() * sizeof(uint16_t));
  const float ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {1, 1, 1, 1}, specular[4] = {0, 0, 0, 1};
  std::memcpy(group.ambient, ambient, sizeof ambient);
  std::memcpy(group.diffuse, diffuse, sizeof diffuse);
  std::memcpy(group.specular, specular, sizeof specular);
  return true;
}

bool WriteModelFile(const std::string& folder, const char* name, const Mesh& mesh, const char* textureName) {
  // The writer names a group's texture by its slot in the engine's texture
  // table; no GL texture is needed for that, only the slot's name.
  Engine* engine = (Engine*)calloc(1, sizeof(Engine));
  if (!engine) return false;
  Model* model = (Model*)calloc(1, sizeof(Model));
  if (!model) {
    free(engine);
    return false;
  }
  model->Init(engine);
  bool ok = FillModel(model, name, mesh);
  if (ok && textureName) {
    TextureSlot& slot = engine->textures[1];
    snprintf(slot.name, sizeof slot.name, "%s", textureName);
    slot.inUse = 1;
    model->parts[0].groups[0].diffuseTexture = 1;
  }
  if (ok) {
    model->ComputeNormals();
    std::string path = folder + "/" + name + ".gfx";
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    ok = model->SaveGfx(buffer.data(), 0);
  }
  if (!ok) std::fprintf(stderr, "make_resources: cannot write the model %s\n", name);
  model->FreeParts();
  free(model);
  free(engine);
  return ok;
}

}  // namespace

bool WriteModels(const std::string& folder) {
  bool ok = true;
  for (const ModelRecipe& recipe : kLibrary) {
    if (!WriteModelFile(folder, recipe.name, recipe.build(), recipe.texture)) ok = false;
  }
  return ok;
}

}  // namespace resources
