#include "game/pedestrians/HumanStride.h"

#include "engine/render/Animator.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Transform.h"

namespace game {

namespace {
// Moving less than this over the ground in a frame is standing (scene units).
constexpr float kStill = 1e-4f;
}  // namespace

void HumanStride::describe(eng::Describe& d) {
  d.field("anim", anim);
}

void HumanStride::onEnable() {
  seen_ = false;
  walking_ = false;
  if (anim) anim->setTrigger("Stand");
}

void HumanStride::update() {
  if (deltaTime() <= 0.f) return;  // a frame without time (paused) says nothing of walking
  const eng::Vec3 p = transform().position();
  const eng::Vec2 step(p.x - last_.x, p.z - last_.z);
  const bool moving = seen_ && glm::length(step) > kStill;
  last_ = p;
  seen_ = true;
  if (moving == walking_) return;
  walking_ = moving;
  if (anim) anim->setTrigger(moving ? "Walk" : "Stand");
}

}  // namespace game
