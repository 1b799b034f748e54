// The model: the engine's renderable mesh.
//
// A Model is a list of parts (ModelPart), each with its vertex arrays and a
// list of material groups (MaterialGroup) that share one material and one set
// of textures. Models live in the engine's model pool; themes address them by
// their pool index. Every array of a part or group is owned by it and
// allocated with malloc.
//
// Code: Model.cpp (life cycle, setters, draw), ProceduralPart.cpp (the blank
// mesh the theme builders fill).
#pragma once
#include <cstdint>

struct Engine;
class btCollisionShape;
class btRigidBody;

struct MaterialGroup {
  uint16_t* indices;  // three per triangle
  float* faceNormals;
  int32_t triangleCount;
  float ambient[4];
  float diffuse[4];
  float specular[4];
  float shininess[4];
  int16_t diffuseTexture;
  int16_t bumpTexture;
  int16_t bumpInverseTexture;
  int16_t normalTexture;
  int16_t specularTexture;
  int16_t envTexture;
  int16_t lightmapTexture;
  uint8_t transparent;
  int32_t* lightmapCoords;  // four per triangle corner, or null
  float* cornerTangents;
  float* cornerBinormals;
};

struct ModelPart {
  float* vertices;
  float* texCoords;
  MaterialGroup* groups;
  float* normals;
  float* tangents;
  float* binormals;
  int32_t vertexCount;
  int32_t texCoordCount;
  int32_t groupCount;
  float localBox[8][3];
  float worldBox[8][3];
  int16_t visible;
  int32_t blendMode;
  char name[12];
};

struct Model {
  btCollisionShape* shape;
  btRigidBody* body;
  uint8_t staticTransform;
  float scale[3];
  float position[3];  // z stored negated
  float rotation[3];  // degrees; z stored negated
  float preRotation[3];
  float matrix[16];
  float specularThreshold[4];
  int32_t partCount;
  ModelPart* parts;
  int32_t primitive;
  uint8_t flatColor[4];
  uint8_t enabled;
  Engine* engine;
  int32_t animator;
  uint8_t scaleOn;
  int32_t vertexProgram;
  int32_t fragmentProgram;
  int32_t shaderProgram;
  uint8_t frustumCulling;
  uint8_t depthWrite;
  uint8_t alphaTest;
  uint8_t unlit;
  uint8_t envAdd;
  uint8_t lightmapModulate;
  uint8_t fog;
  uint8_t smooth;
  int16_t visible;
  uint8_t hasAlpha;
  uint8_t wantsTangentSpace;
  uint8_t drawnSeparately;
  int16_t anchor;
  int32_t cubeMap;
  int32_t frontFace;
  float localBox[8][3];
  float worldBox[8][3];
  uint8_t dirty;
  float bumpOffset;
  char name[260];

  void Init(Engine* engine);
  bool Load(const char* name, bool center);
  int Render(int transparentPass);
  int RenderPass(int channel, int kind);
  // Teardown: the rigid body, the programs and every part's arrays.
  void Destroy();
  // Frees every part and group array; the model is left with no parts.
  void FreeParts();

  // The model's matrix set-up on the modelview stack, for whatever draws
  // relative to the model; PopTransform undoes it.
  void PushTransform();
  void PopTransform();

  void SetPosition(float x, float y, float z);
  void SetRotation(float x, float y, float z);
  void UpdateTransform();

  // Texture channels by the resource naming conventions (ModelTextures.cpp).
  void LoadMaterialTextures(int part, int group, const char* textureName);
  void LoadLightmap(int part, int group);
  void SetCubeMap(const char* cubeMapName);
  void LoadDefaultCubeMap();

  void DrawDebugBoxes();
  void DrawVertexLabels();
  void DrawTriangleLabels();

  // Gives the model exactly one new blank part of vertexCount zero vertices
  // and one material group of faceCount zero triangles, white, for the theme
  // mesh builders to fill.
  static bool CreateProceduralPart(Model* model, int vertexCount, int faceCount);
};
