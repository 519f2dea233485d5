/*
 * Describes a capsule's radius, height and axis after the fields that colliders share.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/scene/Describe.h"

namespace eng {

void CapsuleCollider::describe(Describe& d) {
  Collider::describe(d);
  d.field("radius", radius);
  d.field("height", height);
  d.field("direction", direction);
}

}  // namespace eng
