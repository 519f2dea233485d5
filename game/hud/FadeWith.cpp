/*
 * Carries one sprite's fade over to another, scaled to the target's own full alpha.
 */
#include "game/hud/FadeWith.h"

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Describe.h"

namespace game {

void FadeWith::describe(eng::Describe& d) {
  d.field("leader", leader);
  d.field("target", target);
  d.field("leaderFull", leaderFull);
  d.field("alpha", alpha);
}

void FadeWith::update() {
  if (!leader || !target) return;
  // A leader at 0.1 of a full 0.2 gives 0.5; a leaderFull of 0 counts as fully shown, which avoids
  // the division.
  const float shown = leaderFull > 0.f ? eng::clamp01(leader->color.a / leaderFull) : 1.f;
  target->color.a = alpha * shown;
}

}  // namespace game
