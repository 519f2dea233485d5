/*
 * Lists the radius after whatever the base collider describes first.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/scene/Describe.h"

namespace eng {

void SphereCollider::describe(Describe& d) {
  Collider::describe(d);
  d.field("radius", radius);
}

}  // namespace eng
