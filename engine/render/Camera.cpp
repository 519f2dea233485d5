/*
 * Picks the camera to use: the first active and enabled one, in list order or in the order of the
 * scene's components.
 */
#include "engine/render/Camera.h"

#include "engine/scene/Scene.h"

namespace eng {

Camera* firstActiveCamera(std::span<Camera* const> cameras) {
  for (Camera* c : cameras)
    if (c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

Camera* mainCamera(const Scene& scene) {
  for (Component* c : scene.components())
    if (auto* cam = dynamic_cast<Camera*>(c); cam && cam->isActiveAndEnabled()) return cam;
  return nullptr;
}

}  // namespace eng
