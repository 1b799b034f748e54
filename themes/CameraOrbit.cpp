// The camera orbit of the themes: the camera circles the origin at the
// distance it has, facing it. The distance is taken from the stored position
// at every call, so an Init that places the camera sets the orbit radius its
// Update then keeps.
#include <cmath>

#include "themes/ThemeFramework.h"

namespace {

void PlaceOnOrbit(Engine* e) {
  const float* p = e->cameraPosition;
  float d = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  e->orbitDistance = d;
  float pitch = (float)(e->orbitPitch * 3.14159265359 / 180);
  float yaw = (float)(e->orbitYaw * 3.14159265359 / 180);
  // Written in the stored (as-applied) form, not through the setters.
  e->cameraPosition[0] = (float)(std::cos((double)yaw) * std::cos((double)pitch)) * d;
  e->cameraPosition[1] = (float)std::sin((double)pitch) * d;
  e->cameraPosition[2] = -((float)(std::sin((double)yaw) * std::cos((double)pitch)) * d);
  e->cameraRotation[0] = -e->orbitPitch;
  e->cameraRotation[1] = 90 - e->orbitYaw;
  e->cameraRotation[2] = 0;
  e->InvalidateAllModels();
}

}  // namespace

void Engine::OrbitCamera(float dYaw, float dPitch) {
  orbitPitch += dPitch;
  orbitYaw += dYaw;
  PlaceOnOrbit(this);
}

void Engine::SetCameraOrbit(float yaw, float pitch) {
  orbitPitch = pitch;
  orbitYaw = yaw + 90;
  PlaceOnOrbit(this);
}
