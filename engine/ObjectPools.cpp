// The object table: every scene object a theme creates lives in one fixed
// table of pointers, one slot range per kind, with one high-water count per
// range. Add operations take the lowest free slot of their range, so the
// objects of a theme's Init always land in the same slots in creation order
// and its Update can address them by number. The engine owns every object in
// the table; only ClearScene, RemoveDynamicTexture and DestroyGlowEffect free
// them.
#include "engine/Engine.h"

namespace {

// The lowest free slot of a range, -1 when all are taken.
int FindFreeSlot(void* const* objects, int first, int slots) {
  // Scans upward, so a hole left by a removal is filled before the range grows. The result counts
  // from the start of the range, not of the table: with slots 0 and 2 taken it gives 1, whatever
  // first is.
  for (int i = 0; i < slots; ++i) {
    if (!objects[first + i]) return i;
  }
  return -1;
}

// Turns a slot number of one range into a typed pointer. An index outside the range gives null, as
// does an empty slot, so callers need a single test. The cast from void* is unchecked: T has to be
// the kind that is stored in the range starting at first.
template <typename T>
T* GetSlot(void* const* objects, int first, int slots, int index) {
  if (index < 0 || index >= slots) return nullptr;
  return static_cast<T*>(objects[first + index]);
}

// Every pooled object starts as its kind's Init leaves it.
template <typename T>
T* NewObject(Engine* e) {
  // Init overwrites pointers without freeing what they held (MotionPath::Init simply sets keys to
  // null), so it is run here on a fresh object and is no way to reset one in use.
  T* object = new T();
  object->Init(e);
  return object;
}

// Stores a new object in the lowest free slot of its range and raises the
// range's count; -1 when the range is full.
template <typename T>
int AddToRange(Engine* e, int first, int slots, int countIndex) {
  int slot = FindFreeSlot(e->objects, first, slots);
  if (slot < 0) return -1;
  e->objects[first + slot] = NewObject<T>(e);
  // The count is one past the highest slot filled, not the number of objects. With slots 0 to 2
  // taken it is 3; if slot 1 is emptied and filled again, 1 >= 3 fails and it stays 3. Loops up to
  // a count must therefore expect null entries.
  if (slot >= e->objectCounts[countIndex]) e->objectCounts[countIndex] = slot + 1;
  return slot;
}

// The teardown differs by kind (Release, FreeArrays, StopVideo and so on), so it is passed as a
// member function pointer. It has to run before the delete, while the object still exists. Nulling
// the entry afterwards is what marks the slot free for FindFreeSlot and makes a second call on it
// do nothing.
template <typename T, typename Teardown>
void FreeEntry(void** entry, Teardown teardown) {
  T* object = static_cast<T*>(*entry);
  if (!object) return;
  (object->*teardown)();
  delete object;
  *entry = nullptr;
}

}  // namespace

// The getters test the index against the size of the range, not against its count, and return null
// for an empty slot. The engine keeps ownership, so a pointer is good only until its object is
// removed, renewed or cleared.
Model* Engine::GetModel(int i) const { return GetSlot<Model>(objects, kModelFirst, kPoolSlots, i); }
ShadowVolume* Engine::GetShadowVolume(int i) const {
  return GetSlot<ShadowVolume>(objects, kShadowVolumeFirst, kPoolSlots, i);
}
LensFlare* Engine::GetLensFlare(int i) const {
  return GetSlot<LensFlare>(objects, kLensFlareFirst, kPoolSlots, i);
}
CsgPair* Engine::GetCsgPair(int i) const {
  return GetSlot<CsgPair>(objects, kCsgPairFirst, kPoolSlots, i);
}
Light* Engine::GetLight(int i) const { return GetSlot<Light>(objects, kLightFirst, kLightSlots, i); }
RippleEffect* Engine::GetRippleEffect(int i) const {
  return GetSlot<RippleEffect>(objects, kRippleEffectFirst, kPoolSlots, i);
}
WaveSurface* Engine::GetWaveSurface(int i) const {
  return GetSlot<WaveSurface>(objects, kWaveSurfaceFirst, kPoolSlots, i);
}
DynamicTexture* Engine::GetDynamicTexture(int i) const {
  return GetSlot<DynamicTexture>(objects, kDynamicTextureFirst, kPoolSlots, i);
}
ParticleSystem* Engine::GetParticleSystem(int i) const {
  return GetSlot<ParticleSystem>(objects, kParticleSystemFirst, kPoolSlots, i);
}
Animator* Engine::GetAnimator(int i) const {
  return GetSlot<Animator>(objects, kAnimatorFirst, kPoolSlots, i);
}
MotionPath* Engine::GetMotionPath(int i) const {
  return GetSlot<MotionPath>(objects, kMotionPathFirst, kPoolSlots, i);
}
// The single objects have one fixed entry each and no count; a null pointer means that the scene
// has none.
Skybox* Engine::GetSkybox() const { return static_cast<Skybox*>(objects[kSkyboxEntry]); }
FeedbackEffect* Engine::GetFeedbackEffect() const {
  return static_cast<FeedbackEffect*>(objects[kFeedbackEffectEntry]);
}
LightmapGlowEffect* Engine::GetLightmapGlowEffect() const {
  return static_cast<LightmapGlowEffect*>(objects[kLightmapGlowEntry]);
}
GlowEffect* Engine::GetGlowEffect() const { return static_cast<GlowEffect*>(objects[kGlowEffectEntry]); }
LightmapBaker* Engine::GetLightmapBaker() const {
  return static_cast<LightmapBaker*>(objects[kLightmapBakerEntry]);
}
ShadowMap* Engine::GetShadowMap() const { return static_cast<ShadowMap*>(objects[kShadowMapEntry]); }
GodRaysEffect* Engine::GetGodRaysEffect() const {
  return static_cast<GodRaysEffect*>(objects[kGodRaysEntry]);
}

int Engine::AddModel(const char* name, bool center) {
  int slot = AddToRange<Model>(this, kModelFirst, kPoolSlots, kModelCount);
  // The model stays in its slot whether or not its file loads: themes count
  // on the slot numbers, and an empty model draws nothing.
  if (slot >= 0) GetModel(slot)->Load(name, center);
  return slot;
}

int Engine::AddLight() { return AddToRange<Light>(this, kLightFirst, kLightSlots, kLightCount); }
int Engine::AddRippleEffect() {
  return AddToRange<RippleEffect>(this, kRippleEffectFirst, kPoolSlots, kRippleEffectCount);
}
int Engine::AddLensFlare() {
  return AddToRange<LensFlare>(this, kLensFlareFirst, kPoolSlots, kLensFlareCount);
}
int Engine::AddDynamicTexture() {
  return AddToRange<DynamicTexture>(this, kDynamicTextureFirst, kPoolSlots, kDynamicTextureCount);
}
int Engine::AddParticleSystem() {
  return AddToRange<ParticleSystem>(this, kParticleSystemFirst, kPoolSlots, kParticleSystemCount);
}
int Engine::AddMotionPath() {
  return AddToRange<MotionPath>(this, kMotionPathFirst, kPoolSlots, kMotionPathCount);
}
// Replaces a path by a newly initialised one under the same number, so numbers held elsewhere stay
// valid while pointers to the old path do not. Keys, target and loop setting are lost: the new
// path is inactive with target -1. The count needs no change because index already lies below it.
int Engine::RenewMotionPath(int index) {
  if (index < 0 || index >= kPoolSlots || index >= objectCounts[kMotionPathCount]) return -1;
  void** entry = &objects[kMotionPathFirst + index];
  FreeEntry<MotionPath>(entry, &MotionPath::Release);
  *entry = NewObject<MotionPath>(this);
  return index;
}
int Engine::AddAnimator() {
  return AddToRange<Animator>(this, kAnimatorFirst, kPoolSlots, kAnimatorCount);
}
int Engine::AddWaveSurface() {
  return AddToRange<WaveSurface>(this, kWaveSurfaceFirst, kPoolSlots, kWaveSurfaceCount);
}

int Engine::AddLightFor(int model) {
  int slot = AddLight();
  if (slot >= 0) GetLight(slot)->followModel = model;
  return slot;
}

int Engine::AddLensFlareFor(int model) {
  int slot = AddLensFlare();
  if (slot >= 0) GetLensFlare(slot)->attachedModel = model;
  return slot;
}

// The model number is checked before a slot is taken, so a refused call leaves the table as it
// was: 255 is accepted, 256 gives -1.
int Engine::AddDynamicTextureFor(int model) {
  if (model < 0 || model > 255) return -1;
  int slot = AddDynamicTexture();
  if (slot >= 0) GetDynamicTexture(slot)->targetModel = model;
  return slot;
}

// Attaching alone draws nothing: DrawAttached loops over the attachments, and a new system has
// none until AddAttachment is called. A negative model leaves the system free-standing.
int Engine::AddParticleSystemFor(int model) {
  int slot = AddParticleSystem();
  if (slot >= 0) GetParticleSystem(slot)->attachedModel = model;
  return slot;
}

// A negative target is the camera, which is also what Init sets; 0 and above number an object.
int Engine::AddMotionPathFor(int target) {
  int slot = AddMotionPath();
  if (slot >= 0) GetMotionPath(slot)->target = target;
  return slot;
}

// The field is 16 bits wide, so the model number has to fit in an int16_t.
int Engine::AddAnimatorFor(int model) {
  int slot = AddAnimator();
  if (slot >= 0) GetAnimator(slot)->model = (int16_t)model;
  return slot;
}

int Engine::AddRippleEffectFor(int model) {
  int slot = AddRippleEffect();
  if (slot >= 0) GetRippleEffect(slot)->Bind(model, 0);
  return slot;
}

int Engine::AddWaveSurfaceFor(int model) {
  int slot = AddWaveSurface();
  if (slot >= 0) GetWaveSurface(slot)->Attach(model, 0);
  return slot;
}

// At most one exists: a second call returns false and leaves the first untouched. Init takes a
// further argument here, which is why NewObject is not used.
bool Engine::CreateFeedbackEffect() {
  if (objects[kFeedbackEffectEntry]) return false;
  FeedbackEffect* effect = new FeedbackEffect();
  effect->Init(this, 0.5f);
  objects[kFeedbackEffectEntry] = effect;
  return true;
}

bool Engine::CreateGlowEffect() {
  if (objects[kGlowEffectEntry]) return false;
  GlowEffect* effect = new GlowEffect();
  effect->Init(this, 512, 4, 0, 2.0f, 0.3f);
  objects[kGlowEffectEntry] = effect;
  return true;
}

// Returns true even when there was nothing to destroy. The emptied entry lets CreateGlowEffect
// succeed again.
bool Engine::DestroyGlowEffect() {
  GlowEffect* effect = GetGlowEffect();
  if (effect) {
    effect->enabled = 0;
    effect->Release();
    delete effect;
    objects[kGlowEffectEntry] = nullptr;
  }
  return true;
}

// The other textures keep their slots, so their numbers stay valid, and the next AddDynamicTexture
// reuses the lowest hole. An index that names no texture frees nothing.
bool Engine::RemoveDynamicTexture(int index) {
  DynamicTexture* texture = GetDynamicTexture(index);
  if (texture) {
    texture->enabled = 0;
    texture->StopVideo();
    delete texture;
    objects[kDynamicTextureFirst + index] = nullptr;
  }
  // The count is found afresh because the removed slot may have been the highest. With slots 0, 1
  // and 4 taken, removing 4 lowers it from 5 to 2, while removing 1 leaves it at 5.
  int count = 0;
  for (int i = 0; i < kPoolSlots; ++i) {
    if (objects[kDynamicTextureFirst + i]) count = i + 1;
  }
  objectCounts[kDynamicTextureCount] = count;
  return true;
}

bool Engine::ClearScene() {
  FreeEntry<LightmapBaker>(&objects[kLightmapBakerEntry], &LightmapBaker::Release);
  FreeEntry<Skybox>(&objects[kSkyboxEntry], &Skybox::Release);
  FreeEntry<FeedbackEffect>(&objects[kFeedbackEffectEntry], &FeedbackEffect::Release);
  FreeEntry<LightmapGlowEffect>(&objects[kLightmapGlowEntry], &LightmapGlowEffect::Release);
  FreeEntry<GlowEffect>(&objects[kGlowEffectEntry], &GlowEffect::Release);
  FreeEntry<ShadowMap>(&objects[kShadowMapEntry], &ShadowMap::Release);
  FreeEntry<GodRaysEffect>(&objects[kGodRaysEntry], &GodRaysEffect::Release);

  // Every position is visited whatever the counts say, so an object stored
  // behind a stale count is freed too.
  for (int i = 0; i < kPoolSlots; ++i) {
    // Kinds are freed side by side, one slot number at a time: model 0 is gone before the flare in
    // slot 1 is torn down. A teardown therefore cannot count on its model still being there.
    FreeEntry<DynamicTexture>(&objects[kDynamicTextureFirst + i], &DynamicTexture::StopVideo);
    FreeEntry<LensFlare>(&objects[kLensFlareFirst + i], &LensFlare::Release);
    FreeEntry<ParticleSystem>(&objects[kParticleSystemFirst + i], &ParticleSystem::FreeArrays);
    FreeEntry<Animator>(&objects[kAnimatorFirst + i], &Animator::Release);
    FreeEntry<RippleEffect>(&objects[kRippleEffectFirst + i], &RippleEffect::FreeArrays);
    FreeEntry<WaveSurface>(&objects[kWaveSurfaceFirst + i], &WaveSurface::Release);
    FreeEntry<ShadowVolume>(&objects[kShadowVolumeFirst + i], &ShadowVolume::Release);
    FreeEntry<CsgPair>(&objects[kCsgPairFirst + i], &CsgPair::Release);
    FreeEntry<Model>(&objects[kModelFirst + i], &Model::Destroy);
    FreeEntry<MotionPath>(&objects[kMotionPathFirst + i], &MotionPath::Release);
  }
  for (int i = 0; i < kLightSlots; ++i) {
    FreeEntry<Light>(&objects[kLightFirst + i], &Light::Disable);
  }
  // With the entries empty and the counts at 0, the next scene's objects are numbered from 0
  // again.
  for (int k = 0; k < kPoolCountSize; ++k) objectCounts[k] = 0;

  FreeFontTables();
  // Slot 0 is left alone, and setting the number to 0 afterwards keeps a second ClearScene from
  // releasing the same slot again. The cube map below follows the same rule.
  if (fontSlot > 0 && fontSlot < kTextureSlotCount) textures[fontSlot].Release();
  fontSlot = 0;
  if (environmentCubeMap > 0 && environmentCubeMap < kTextureSlotCount) {
    textures[environmentCubeMap].Release();
  }
  environmentCubeMap = 0;
  return true;
}
