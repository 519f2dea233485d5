#pragma once
#include <cmath>
#include <span>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"

namespace eng {

class Scene;

struct Ray {
  Vec3 origin{0.f};
  Vec3 direction{0.f, 0.f, 1.f};  ///< unit length
};

/// A perspective camera looking along its object's +Z, with its object's +X to the right of the
/// screen and +Y up. Screen points are in pixels with the origin at the bottom-left.
///
/// One matrix serves both directions: worldToScreenPoint projects through viewProjection() and
/// screenPointToRay unprojects through its inverse. The renderer draws with the same matrix; the
/// only difference is a crash's jolt of the view (ParticleEffect::shake), which moves the picture
/// for a fraction of a second and is deliberately left out of picking: a finger resting on the
/// push button keeps pressing it while the view shakes, and a replay's rays do not depend on what
/// was drawn. Because the camera's right is its local +X
/// while it looks along +Z, the picture is the mirror image of a right-handed view: triangles
/// wound counter-clockwise in world space appear clockwise on screen.
class Camera : public ComponentT<Camera> {
 public:
  float fieldOfView = 60.f;  ///< vertical, degrees
  /// Screens narrower than this (width / height) see as wide as a screen of this shape would:
  /// the vertical field of view grows instead. 0: the field of view is always `fieldOfView`.
  float minAspect = 0.f;
  float nearClip = 0.3f;
  float farClip = 1000.f;
  Color background{0.45f, 0.62f, 0.78f, 1.f};
  /// Distance fog towards `background`: none nearer than fogStart, full at fogEnd (world
  /// units from the camera).
  float fogStart = 35.f;
  float fogEnd = 110.f;

  /// World to eye space (GL convention: the eye looks down -Z).
  Mat4 viewMatrix() const {
    const Transform& t = gameObject().transform();
    const Mat4 world = glm::translate(Mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
    // Local +Z forward becomes eye -Z; +X and +Y stay.
    return glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(world);
  }
  /// Eye to clip space for a screen of this aspect (width / height).
  Mat4 projectionMatrix(float aspect) const {
    aspect = aspect > 0.f ? aspect : 1.f;
    float fov = glm::radians(fieldOfView);
    if (minAspect > 0.f && aspect < minAspect)
      fov = 2.f * std::atan(std::tan(fov * 0.5f) * minAspect / aspect);
    return glm::perspective(fov, aspect, nearClip, farClip);
  }
  /// projectionMatrix(aspect of `screen`) * viewMatrix().
  Mat4 viewProjection(Vec2 screen) const {
    return projectionMatrix(screen.x / (screen.y > 0.f ? screen.y : 1.f)) * viewMatrix();
  }

  /// Pixel position (x, y) of a world point and its depth z in 0..1 (0 at the near plane);
  /// z < 0 or > 1 means the point is outside the depth range (behind the camera: z > 1 or w < 0
  /// gives a point that is not on screen).
  Vec3 worldToScreenPoint(Vec3 world, Vec2 screen) const {
    const Vec4 clip = viewProjection(screen) * Vec4(world, 1.f);
    if (clip.w <= 0.f) return Vec3(-1.f, -1.f, 2.f);
    const Vec3 ndc = Vec3(clip) / clip.w;
    return Vec3((ndc.x * 0.5f + 0.5f) * screen.x, (ndc.y * 0.5f + 0.5f) * screen.y,
                ndc.z * 0.5f + 0.5f);
  }

  /// Ray from the camera's position through a screen point in pixels (origin bottom-left).
  Ray screenPointToRay(Vec2 pixel, Vec2 screen) const {
    const Mat4 inv = glm::inverse(viewProjection(screen));
    const float nx = (pixel.x / (screen.x > 0.f ? screen.x : 1.f)) * 2.f - 1.f;
    const float ny = (pixel.y / (screen.y > 0.f ? screen.y : 1.f)) * 2.f - 1.f;
    const Vec4 nearP = inv * Vec4(nx, ny, -1.f, 1.f);
    const Vec4 farP = inv * Vec4(nx, ny, 1.f, 1.f);
    Ray r;
    r.origin = gameObject().transform().position();
    r.direction = glm::normalize(Vec3(farP) / farP.w - Vec3(nearP) / nearP.w);
    return r;
  }
  void describe(Describe& d) override {
    d.field("fieldOfView", fieldOfView);
    d.field("minAspect", minAspect);
    d.field("nearClip", nearClip);
    d.field("farClip", farClip);
    d.field("background", background);
    d.field("fogStart", fogStart);
    d.field("fogEnd", fogEnd);
  }
};

/// The scene's main camera, the one the renderer draws with and the game aims through: the first
/// active and enabled Camera in creation order; nullptr when there is none. Walks the scene's
/// components: callers that ask every frame keep their own list of cameras and use
/// firstActiveCamera() on it, which applies the same rule.
Camera* mainCamera(const Scene& scene);
/// The first active and enabled camera of `cameras` (listed in creation order), or nullptr.
Camera* firstActiveCamera(std::span<Camera* const> cameras);

}  // namespace eng
