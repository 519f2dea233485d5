#pragma once
#include <cstdint>

#include "engine/scene/Component.h"

namespace eng {
class GameObject;
class TextLabel;
class Transform;
}  // namespace eng

namespace game {

class Root;

/// Teaches the first level: a pointing hand and "TAP!" bob over the push button from the
/// level's load until the first runner is sent, and after the first lap a hint (that money
/// calms the crowd) shows for `hintSeconds`. On every play of the first level, retries
/// included; never on another level.
class FirstLevelCoach : public eng::ComponentT<FirstLevelCoach> {
 public:
  /// Scene-authored; gives the status, the level played and (through the trace's counts) the
  /// sends and laps.
  Root* root = nullptr;
  /// The pointer over the push button; active while it teaches.
  eng::GameObject* pointer = nullptr;
  /// Bobbed up and down by `bobHeight` (local y) at `bobRate` a second.
  eng::Transform* bob = nullptr;
  float bobHeight = 0.6f;
  float bobRate = 1.6f;
  /// The hint shown after the first lap; its label's alpha fades in and out.
  eng::GameObject* hint = nullptr;
  eng::TextLabel* hintText = nullptr;
  float hintSeconds = 4.f;

  /// Whether the pointer shows now.
  bool pointing() const { return pointing_; }
  /// Whether the hint shows now.
  bool hinting() const { return hintStart_ >= 0.0; }

  void describe(eng::Describe& d) override;
  void awake() override;
  void update() override;

 private:
  bool wasInLevel_ = false;
  bool firstLevel_ = false;
  bool pointing_ = false;
  bool hinted_ = false;
  std::uint64_t sends_ = 0;
  std::uint64_t laps_ = 0;
  double hintStart_ = -1.0;
  float bobBase_ = 0.f;
};

}  // namespace game
