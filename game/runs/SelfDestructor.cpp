/*
 * Turns a player overlap into a crash: scene hooks run first, then the slot stops and reports,
 * then its body reacts.
 */
#include "game/runs/SelfDestructor.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/runs/CarUnit.h"
#include "game/runs/Unit.h"

namespace game {

void SelfDestructor::onTriggerEnter(eng::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  if (!parent || parent->used) return;
  afterHit.invoke();
  const eng::Vec3 p = other.transform().position();
  // Marks the slot as used, so another overlap returns early above.
  parent->SelfHit(p);
  if (parent->current) parent->current->SelfHit(p);
}

void SelfDestructor::describe(eng::Describe& d) {
  d.field("afterHit", afterHit);
  d.field("parent", parent);
}

}  // namespace game
