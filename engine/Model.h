// The model: the engine's renderable mesh.
//
// A Model is a list of parts (ModelPart), each with its vertex arrays and a
// list of material groups (MaterialGroup) that share one material and one set
// of textures. Models live in the engine's model pool; themes address them by
// their pool index. Every array of a part or group is owned by it and
// allocated with malloc.
//
// Code: Model.cpp (life cycle, load dispatch, setters), ModelRender.cpp (the
// two draw passes and the single-channel draw), MaterialPasses.cpp (one
// material group's draw), ModelTransform.cpp (the matrix set-up for drawing),
// ModelGeometry.cpp (transform, bounds, normals, tangent space, culling),
// ModelCacheFile.cpp (the engine's own "gfx" model file), Import3ds.cpp and
// ImportObj.cpp (the two foreign formats, each read once and then cached),
// ModelTextures.cpp (texture channels by name), ModelLabels.cpp (the debug
// overlays), ProceduralPart.cpp (the blank mesh the theme builders fill).
//
// Geometry never touches GL: the model matrix is computed on the CPU with the
// same operations as the GL matrix calls, so tools can build, transform and
// save models without a context. Writing a cache file needs only the
// engine's texture table for the groups' texture names: a tool without a GL
// context may fill a zeroed Engine's textures[slot].name and inUse by hand.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct Engine;
class btCollisionShape;
class btRigidBody;

// A material group's texture channels, as Model::SetTextureChannel and the
// single-channel draw number them; any other number means the diffuse one.
enum MaterialChannel {
  kDiffuseChannel = 0,
  kEnvironmentChannel = 1,
  kLightmapChannel = 2,
  kBumpChannel = 3,
  kNormalChannel = 4,
  kSpecularChannel = 5,
};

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
  // Loads "<resources><name>.gfx", else imports ".3ds", else ".obj" (and
  // caches the import next to it). False leaves an empty model.
  bool Load(const char* name, bool center);
  // 1 drawn, 0 not drawn (disabled or outside the frustum).
  int Render(int transparentPass);
  int RenderPass(int channel, int kind);
  void DrawMaterialGroup(int part, int group);
  // The passes of one group's draw (MaterialPasses.cpp).
  void DrawLightmapPass(int part, int group);
  void DrawEmbossBumpPass(int part, int group);
  void DrawBumpDiffusePass(int part, int group);
  void DrawBumpSpecularPass(int part, int group);
  // The model in its flat colour, untextured, for the 2-D layer: 1 drawn, 0
  // when disabled or the colour's first byte is 0.
  int DrawFlatColor();
  // Teardown: the rigid body, the programs and every part's arrays.
  void Destroy();

  // The rigid body (ModelPhysics.cpp). Shape kinds: 0 plane, 1 box, 2
  // sphere (from the box's half extents times scale), 4 convex hull of every
  // vertex; any other kind makes no body. Mass 0 makes a static body that
  // leaves the model its own transform; otherwise the body drives it.
  void CreateRigidBody(int shapeKind, int mass, float scale);
  // Removes the body from the engine's world and deletes it with its shape.
  void DestroyRigidBody();
  // Puts the body at the model's stored pose; velocities are kept.
  void ResetRigidBody();
  // The body's pose into the model, when the body drives it.
  void SyncFromRigidBody();
  void SetBodyDamping(float linear, float angular);
  void SetBodyRestitution(float r);
  // Impulse (ix, iy, iz) at the body-relative point (rx, ry, rz).
  void ApplyBodyImpulse(float ix, float iy, float iz, float rx, float ry, float rz);
  void SetBodyGravity(float gx, float gy, float gz);
  // Frees every part and group array; the model is left with no parts.
  void FreeParts();

  // The model's matrix set-up on the modelview stack, for whatever draws
  // relative to the model; PopTransform undoes it.
  void PushTransform();
  void PopTransform();

  // Setters; "every group" is every material group of every part.
  void SetEnabled(int on);
  void SetBlendMode(int part, int mode);
  void SetTexture(int slot);
  void SetTextureChannel(int slot, int channel);
  void SetSolid(bool solid);
  void SetScale(int on, float sx, float sy, float sz);
  void SetLighting(int on);
  void SetFrustumCulling(int on);
  void SetLightmapModulate(int on);
  void SetSmoothShading(int on);
  void SetAnchor(int16_t anchor);
  void SetFaceCulling(int mode);
  void SetAlpha(float a);
  void SetDiffuse(float r, float g, float b, float a);
  void SetColor(float r, float g, float b);
  void SetColorAlpha(const float color[4]);
  void SetAmbient(float r, float g, float b);
  void SetSpecular(float r, float g, float b);
  void SetShininess(float s0, float s1, float s2);
  void SetPosition(float x, float y, float z);
  void SetRotation(float x, float y, float z);
  void ScaleVertices(float sx, float sy, float sz);
  void ScaleVerticesUniform(float s);
  void ApplyVertexScale(float sx, float sy, float sz);
  void TranslateVertices(float dx, float dy, float dz);
  void ApplyVertexTranslation(float dx, float dy, float dz);
  void OffsetVertices(float dx, float dy, float dz);
  void WalkGroups();
  void EmptyHook();

  // Geometry (ModelGeometry.cpp).
  void UpdateTransform();
  void ComputeBounds();
  void BoxCenter(float center[3]) const;
  void CenterOnOrigin();
  void ComputeNormals();
  void ComputeCornerTangent(const float previous[3], const float previousUv[2], const float here[3],
                            const float hereUv[2], const float next[3], const float nextUv[2],
                            const float normal[3], float tangent[3], float binormal[3]) const;
  void ComputeTangentSpace(bool force);
  bool BoxInFrustum(const float corners[8][3]) const;
  void Cull();

  // The model cache file (ModelCacheFile.cpp). SaveGfx rewrites the path's
  // last three characters to "gfx" and replaces that file whole, or leaves
  // it as it was; false when it could not be written.
  bool SaveGfx(char* path, int flag);
  // False when the file cannot be read, is refused (flag not 0) or damaged;
  // the model then has no parts.
  bool LoadGfx(const char* path);
  // The same reader over bytes already in memory.
  bool ReadGfx(const uint8_t* data, size_t size);
  void FreeLightmapCoords();

  // Import (Import3ds.cpp, ImportObj.cpp): the model's parts replaced by the
  // file's; normals are left for the caller to compute.
  bool Load3ds(const char* path);
  bool Read3ds(const uint8_t* data, size_t size);
  bool LoadObj(const char* path);
  // The OBJ reader over an open stream (a file or a memory stream).
  bool ReadObj(FILE* file);

  // Texture channels by the resource naming conventions (ModelTextures.cpp).
  void LoadMaterialTextures(int part, int group, const char* textureName);
  void LoadLightmap(int part, int group);
  void SetCubeMap(const char* cubeMapName);
  void LoadDefaultCubeMap();

  // Replaces the model's parts with one ribbon strip (RibbonStrip.cpp): 64
  // vertices in two rows of 32, 5 apart along x from 0, the top row at y 5
  // and the bottom row (vertices 32..63) at y -5, and 62 triangles between
  // them. False when the model is null or out of memory.
  static bool BuildRibbonStrip(Model* model);

  void DrawDebugBoxes();
  void DrawVertexLabels();
  void DrawTriangleLabels();

  // Gives the model exactly one new blank part of vertexCount zero vertices
  // and one material group of faceCount zero triangles, white, for the theme
  // mesh builders to fill.
  static bool CreateProceduralPart(Model* model, int vertexCount, int faceCount);

  // The gauge themes' procedural quads, each filling the model's one part
  // (defined with those themes): a 50 x 50 dial with its corner at the
  // origin; a gauge needle pivoting near its base (variants 0 and 1 thin,
  // others broad); a needle of length 15 pivoting at its end; one of length
  // 30 pivoting at its middle. False when the part could not be made.
  bool BuildGaugeDialMesh();
  bool BuildGaugeNeedleMesh(int variant);
  bool BuildNeedleMesh();
  bool BuildCentredNeedleMesh();

  // The Expander themes' cloud (defined with those themes): one part of
  // 3,072 vertices and 1,024 loose triangles, the jittered corners of the
  // latitude-longitude steps of a ball of radius 50 (jitter 10, or 5 when
  // painted), with a copy of the positions kept in the part's tangent array.
  // False when the model is null or out of memory.
  static bool BuildExpanderCloud(Model* model, int painted);
  // The wave themes' mesh (defined with those themes): one part of 1,024
  // vertices and 1,022 triangles. Shape 0 is a ribbon of two rows of 512,
  // 0.5 apart along x from 128 down, at y 0.5 and -0.5; shape 1 the same
  // rows bent into a ring of radius 35 and 34.5 in the xy plane; shape 2 or
  // more a tube of radius 50 about the y axis, 128 rings of eight from y
  // -128 up, its triangles joining consecutive vertices. The rows of shapes
  // 0 and 1 are vertices 0..511 and 512..1023, the strip left open between
  // their ends. False when the model is null or out of memory.
  static bool BuildWaveMesh(Model* model, int shape);
};

// q = (x, y, z, w) of the rotation that applies roll about z, then pitch
// about x, then yaw about y (radians).
void EulerToQuaternion(float q[4], float yaw, float pitch, float roll);

// The model cache file's 37-byte header: banner length, banner, version, flag.
enum {
  kGfxHeaderSize = 37,
  kGfxVersion = 3,
  // Indices are 16-bit: a part can name at most this many vertices.
  kMaxPartVertices = 65536,
};
// Writes the header of a version-3 file in this machine's byte order; 1 done,
// 0 on a write error.
int WriteGfxHeader(FILE* file, int flag);
// Reads the header from the start of data: *swap when the file's byte order
// is not this machine's, *version. The flag byte, or -1 when data is too short
// to hold a header.
int ReadGfxHeader(const uint8_t* data, size_t size, bool* swap, int* version, size_t* headerSize);

