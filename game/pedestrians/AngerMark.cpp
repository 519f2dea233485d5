/*
 * Compares the notes its pedestrian has caught with a threshold each frame, switches the sign to
 * match, and bobs a visible sign around the height read in awake().
 */
#include "game/pedestrians/AngerMark.h"

#include <cmath>

#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/pedestrians/HumanUnit.h"

namespace game {

void AngerMark::describe(eng::Describe& d) {
  d.field("unit", unit);
  d.field("mark", mark);
  d.field("paidAt", paidAt);
  d.field("bobHeight", bobHeight);
}

void AngerMark::awake() {
  if (mark) baseY_ = mark->transform().localPosition().y;
}

void AngerMark::update() {
  if (!unit || !mark) return;
  const bool angry = unit->moneyCollected() < paidAt;
  if (mark->activeSelf() != angry) mark->setActive(angry);
  if (!angry) return;
  eng::Vec3 p = mark->transform().localPosition();
  // Offsets from the stored height, not the current one, so the bob cannot drift.
  p.y = baseY_ + bobHeight * std::sin(static_cast<float>(scene().clock().time()) * 7.f);
  mark->transform().setLocalPosition(p);
}

// Hidden here because update() no longer runs to do it.
void AngerMark::onDisable() {
  if (mark) mark->setActive(false);
}

}  // namespace game
