#pragma once
#include "engine/core/EventHook.h"
#include "engine/scene/Component.h"

namespace game {

class CarUnit;

/// Crashes its slot's runner when an overlap with a collider tagged "Player" begins.
class SelfDestructor : public eng::ComponentT<SelfDestructor> {
 public:
  eng::EventHook afterHit;
  CarUnit* parent = nullptr;

  void describe(eng::Describe& d) override;
  void onTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
