#include "game/input/TouchSensor.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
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
    // The first touch when there is one, the mouse otherwise, on every platform: a desktop
    // mouse presses the button as a finger does, and a touch screen still aims with its finger.
    const eng::Vec2 point = in.touchCount() > 0 ? in.touchPosition() : in.mousePosition();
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
