#include "game/input/TouchSensor.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"

namespace game {

namespace {
constexpr float kRayLength = 750.f;
}

void TouchSensor::describe(eng::Describe& d) {
  d.field("OnClickRevokedAction", OnClickRevokedAction);
  d.field("OnClickAction", OnClickAction);
  d.field("sensor", sensor);
  d.field("mask", mask);
}

void TouchSensor::awake() {
  cam = gameObject().getComponent<eng::Camera>();
}

void TouchSensor::update() {
  const eng::Input& in = scene().input();
  if (in.mouseButton(0) || in.touchCount() > 0) {
    TouchStarted = true;
    // Desktop-like platforms aim with the mouse; touch platforms with the first touch. A held
    // mouse button on a touch platform without a touch has no position: nothing is cast.
    bool useMouse = false;
    if (eng::Platform* p = scene().platform()) {
      const auto kind = p->platform();
      useMouse = p->isEditor() || kind == eng::RuntimePlatform::WebGLPlayer ||
                 kind == eng::RuntimePlatform::WindowsPlayer;
    }
    if (!useMouse && in.touchCount() == 0) return;
    const eng::Vec2 point = useMouse ? in.mousePosition() : in.touchPosition();
    if (!cam) return;
    const eng::Ray ray = cam->screenPointToRay(point, in.screenSize());
    eng::PhysicsWorld* world = scene().findSystem<eng::PhysicsWorld>();
    if (!world) return;
    eng::RayHit hit;
    if (world->raycast(ray.origin, ray.direction, kRayLength, static_cast<std::uint32_t>(mask),
                       hit) &&
        hit.collider && &hit.collider->gameObject() == sensor)
      OnClickAction.invoke();
  } else if (TouchStarted) {
    TouchStarted = false;
    OnClickRevokedAction.invoke();
  }
}

}  // namespace game
