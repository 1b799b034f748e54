// The stand-in model library: one builder per model the themes load by name.
// Each builds a mesh in model units with the vertex order, counts and shape
// its themes rely on; WriteModels (ModelFiles.cpp) writes them as model cache
// files through the engine's own writer, so their normals are the engine's.
#pragma once
#include "tools/make_resources/Mesh.h"

namespace resources {

// Flat and grid shapes (ModelsFlat.cpp).
Mesh BuildCube();
Mesh BuildPlane();
Mesh BuildPlane2();
Mesh BuildGrid();
Mesh BuildFloor();
Mesh BuildTube();

// Round shapes (ModelsRound.cpp).
Mesh BuildSphere();
Mesh BuildSphere2();
Mesh BuildAsteroid();
Mesh BuildSkydome();
Mesh BuildTorus();
Mesh BuildHedra();
Mesh BuildHexa();

// Props (ModelsProps.cpp).
Mesh BuildCursor();
Mesh BuildChain();
Mesh BuildElektro();
Mesh BuildHammer();

// The ship (ModelsShip.cpp).
Mesh BuildShip();

// The disc player (ModelsDiscPlayer.cpp).
Mesh BuildDiscTray();
Mesh BuildDiscLid();
Mesh BuildDisc();

// Vertex numbers the themes address.
constexpr int kShipExhausts[3] = {42, 57, 75};
constexpr int kChainEndVertices = 100;
constexpr int kChainLinks = 32;
constexpr int kChainLinkVertices = 16;
constexpr int kSphere2Rings = 32;
constexpr int kSphere2RingVertices = 16;
constexpr int kGridSide = 32;

// The texture the floor carries in its own file (every other model leaves
// its texture to the theme).
constexpr const char* kFloorTexture = "floortiles";

}  // namespace resources
