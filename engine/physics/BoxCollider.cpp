/*
 * Describes a box's size after the fields that colliders share.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/scene/Describe.h"

namespace eng {

void BoxCollider::describe(Describe& d) {
  Collider::describe(d);
  d.field("size", size);
}

}  // namespace eng
