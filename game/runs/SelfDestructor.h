#pragma once
#include "engine/core/EventHook.h"
#include "engine/scene/Component.h"

namespace game {

class CarUnit;

/// Crashes its slot's runner when an overlap with a collider tagged "Player" begins.
class SelfDestructor : public eng::ComponentT<SelfDestructor> {
 public:
  /// Scene-bound callbacks, invoked when the trigger fires.
  eng::EventHook afterHit;
  /// The slot whose runner the trigger crashes.
  CarUnit* parent = nullptr;

  void describe(eng::Describe& d) override;
  /// A "Player" collider overlapping a slot that has not crashed yet crashes it at the
  /// collider's position.
  void onTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
