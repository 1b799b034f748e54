// Dynamic textures: flip-books, scrolling, render-to-texture views and live
// video on one texture channel of a model. (Still to be written: for now a
// dynamic texture is created with its owner and changes nothing.)
#include "engine/Engine.h"

void DynamicTexture::Init(Engine* owner) { engine = owner; }

void DynamicTexture::Animate() {}

void DynamicTexture::RenderView() {}

void DynamicTexture::RenderCubeMap() {}

void DynamicTexture::StopVideo() {}
