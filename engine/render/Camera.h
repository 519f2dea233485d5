#pragma once
#include <cmath>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"

namespace eng {

struct Ray {
  Vec3 origin{0.f};
  Vec3 direction{0.f, 0.f, 1.f};  ///< unit length
};

/// A perspective camera looking along its object's +Z.
class Camera : public ComponentT<Camera> {
 public:
  float fieldOfView = 60.f;  ///< vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.f;
  Color background{0.45f, 0.62f, 0.78f, 1.f};

  /// Ray from the camera through a screen point in pixels (origin bottom-left).
  Ray screenPointToRay(Vec2 pixel, Vec2 screen) const {
    const float aspect = screen.x / (screen.y > 0 ? screen.y : 1.f);
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float nx = (pixel.x / screen.x) * 2.f - 1.f;
    const float ny = (pixel.y / screen.y) * 2.f - 1.f;
    const Vec3 local = glm::normalize(Vec3(nx * tanHalf * aspect, ny * tanHalf, 1.f));
    const Transform& t = gameObject().transform();
    Ray r;
    r.origin = t.position();
    r.direction = glm::normalize(t.rotation() * local);
    return r;
  }
  void describe(Describe& d) override {
    d.field("fieldOfView", fieldOfView);
    d.field("nearClip", nearClip);
    d.field("farClip", farClip);
    d.field("background", background);
  }
};

}  // namespace eng
