// The GL names held by the texture table and the pooled objects. Only the
// kinds that make names of their own appear here: every other texture a
// scene uses lives in the table.
#include "engine/Engine.h"

HeldGLNames Engine::CountHeldGLNames() const {
  HeldGLNames held = {0, 0, 0};
  for (const TextureSlot& slot : textures) {
    if (slot.glName != 0) held.textures++;
  }
  for (int i = 0; i < objectCounts[kShadowVolumeCount]; ++i) {
    const ShadowVolume* volume = GetShadowVolume(i);
    if (volume && volume->displayList != 0) held.lists++;
  }
  if (const LightmapBaker* baker = GetLightmapBaker()) {
    if (baker->displayList != 0) held.lists++;
  }
  if (frameCopyFramebuffer != 0) held.buffers++;
  if (const ShadowMap* map = GetShadowMap()) {
    if (map->depthTexture != 0) held.textures++;
    if (map->framebuffer != 0) held.buffers++;
  }
  if (const GlowEffect* glow = GetGlowEffect()) {
    if (glow->framebuffer != 0) held.buffers++;
    if (glow->depthBuffer != 0) held.buffers++;
  }
  if (const GodRaysEffect* rays = GetGodRaysEffect()) {
    if (rays->colorTexture != 0) held.textures++;
    if (rays->framebuffer != 0) held.buffers++;
  }
  return held;
}
