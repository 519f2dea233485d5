#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace game {

class LevelManager;

/// Keeps a pop-up pool over the point of the level in play that carries `pointName` (the
/// "Bank"), `offset` above it, so the pick-up pop-up rises where the cash is taken. The pool's
/// messages move in the pool's local space, so they follow; the pool moves only when the level
/// in play or its place changes.
class PopupAnchor : public eng::ComponentT<PopupAnchor> {
 public:
  /// Scene-authored; its `current` level is followed.
  LevelManager* lvl = nullptr;
  /// Name of the route point to stand over.
  std::string pointName = "Bank";
  eng::Vec3 offset{0.f, 3.f, 0.f};

  void describe(eng::Describe& d) override;
  void update() override;
};

}  // namespace game
